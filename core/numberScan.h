// Reading a number at the start of a text the way sscanf's "%ld" and "%lf" do (leading white space skipped,
// the longest number taken, the rest ignored), for texts that come from files and peers: unlike sscanf, an
// integer too large for a long saturates instead of being undefined.
#pragma once

// False, with value unchanged, when no number leads the text (a null text included).
bool ScanLong(char const* text, long& value);
bool ScanDouble(char const* text, double& value);

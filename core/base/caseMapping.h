// In-place case conversion of UTF-8 text, used by ClsString's Lower, Upper and case-insensitive comparisons.
// A letter is only ever replaced by one of the same encoded length, so the byte length never changes.
#pragma once

// Bytes that form no well-formed UTF-8 sequence, and letters the tables do not know, stay as they are.
void strlower(char* text);
void strupper(char* text);

// The single code point mappings behind strlower and strupper; a code point without one maps to itself.
unsigned long lowerCodePoint(unsigned long cp);
unsigned long upperCodePoint(unsigned long cp);

// Text cut to the room of its column: a label, a title or a row's name that is wider than its place ends in "…"
// there instead of running under what stands beside it. The tables' titles and text rows use it; loop thread
// only, as the fonts it measures with.
#pragma once

#include "core/base/string2.h"

class ClsDisplayFont;

// The text whole when it is at most width wide in the font; else cut at a character boundary, without the
// blanks before the cut, and ended with "…", the whole at most width wide (only "…" when nothing more fits).
ClsString FittedText(ClsDisplayFont const& font, ClsString const& text, int width);

// Text that wraps: every word (a run up to a blank, a line end or another place a line may break) wider than
// width is fitted as FittedText fits it, so no wrapped line runs past the width. Everything else is kept.
ClsString FittedWords(ClsDisplayFont const& font, ClsString const& text, int width);

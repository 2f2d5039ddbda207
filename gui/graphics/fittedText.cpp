/*
 * Shortens text with "…" so it fits a pixel width in a ClsDisplayFont. FittedText cuts a single
 * string, measuring one character at a time. FittedWords walks wrapping text word by word, using
 * the same break rules as line wrapping, and passes only the words that are too wide to
 * FittedText. Everything between those words is copied unchanged.
 */
#include "gui/graphics/fittedText.h"

#include "core/base/lineBreaks.h"
#include "gui/graphics/displayFont.h"

namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";

bool IsLineEnd(unsigned long c)
{
    return c == '\n' || c == '\r';
}

} // namespace

ClsString FittedText(ClsDisplayFont const& font, ClsString const& text, int width)
{
    if (font.Width(text) <= width)
        return text;
    ClsString const ellipsis(kEllipsis);
    // The ellipsis is paid for first. For example, width 50 with "…" 10 wide leaves room 40;
    // characters 12 wide each fit three (36), and the fourth (48) stops the walk.
    int const room = width - font.Width(ellipsis);
    unsigned long end = 0;
    int used = 0;
    for (unsigned long pos = 0; pos < text.Length();) {
        used += font.Width(text.NextCodePoint(pos));
        if (used > room)
            break;
        // pos has already moved past the character, so end is the byte just after the last
        // character that fit. It stays 0 when none fits, which leaves only "…".
        end = pos;
    }
    ClsString fitted = text.Left(end);
    fitted.Trim(false);
    fitted += ellipsis;
    return fitted;
}

ClsString FittedWords(ClsDisplayFont const& font, ClsString const& text, int width)
{
    // Most texts hold no word that long: they are given back as they are, without a copy being built.
    ClsString fitted;
    bool cut = false;
    unsigned long const length = text.Length();
    // A word that is too wide first flushes the untouched bytes from kept up to its start, then
    // adds its fitted form. kept then jumps to the word's end.
    unsigned long kept = 0; // bytes up to here are in fitted already, or wait to be copied as they are
    unsigned long pos = 0;
    while (pos < length) {
        unsigned long const start = pos;
        unsigned long previous = text.NextCodePoint(pos);
        // Blanks and line ends are skipped one at a time; a word starts at the first other
        // character.
        if (IsSpaceOrTab(previous) || IsLineEnd(previous))
            continue;
        int run = font.Width(previous);
        unsigned long end = pos;
        while (end < length) {
            unsigned long next = end;
            unsigned long const c = text.NextCodePoint(next);
            // The test for a word's end matches the one ClsFont uses when it wraps, so a fitted
            // word can stand alone on a line.
            if (IsSpaceOrTab(c) || IsLineEnd(c) || MayBreakBetween(previous, c))
                break;
            run += font.Width(c);
            previous = c;
            end = next;
        }
        pos = end;
        if (run <= width)
            continue;
        fitted += ClsString(static_cast<char const*>(text) + kept, start - kept);
        fitted += FittedText(font, ClsString(static_cast<char const*>(text) + start, end - start), width);
        kept = end;
        cut = true;
    }
    if (!cut)
        return text;
    fitted += ClsString(static_cast<char const*>(text) + kept, length - kept);
    return fitted;
}

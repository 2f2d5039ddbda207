/*
 * Holds the text model behind a field: the code points, the selection, undo and redo, caret moves,
 * counted clicks and the debounce of change reports. Every edit ends in two primitives:
 * RemoveString and AddString change m_text, shift the anchor and caret, and notify the listener.
 * ReplaceSelection, DeleteCharacter and Cut wrap them in an EditRecord that Record pushes onto
 * m_undo, which also clears m_redo. Step replays a record in either direction and moves it to the
 * other list. Caret moves go through PlaceCaret, and vertical ones read positions off the layout
 * walks in editTextLayout.cpp.
 */
#include "gui/widgets/editText.h"

#include "core/base/directories.h"
#include "core/system/time2.h"
#include "gui/views/view.h"

#include <algorithm>

namespace {

constexpr unsigned long kLineFeedCode = 10;
constexpr unsigned long kReturnCode = 13;
// Clicks further apart than this start over at one.
constexpr unsigned long long kMultiClickMs = 499;

} // namespace

int ClsEditText::s_text_size = 16;
int ClsEditText::s_gap = 10;
int ClsEditText::s_corner = 5;
float ClsEditText::s_background_contrast = 0.25f;
float ClsEditText::s_hint_contrast = 0.3f;
ClsColour ClsEditText::s_selection_colour(colourRGB { 192, 192, 192 });

// Only ASCII counts as letters or digits: any other code point, an accented letter included, is
// class 0.
int codePointType(unsigned long codePoint)
{
    if ((codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 'A' && codePoint <= 'Z') || codePoint == '_')
        return 1;
    if (codePoint >= '0' && codePoint <= '9')
        return 2;
    if (codePoint == '-' || codePoint == '.')
        return 3;
    return 0;
}

// Class 0 runs also join, so a run of spaces selects as one word. For "3.14" starting at '3'
// (class 2), '.' passes as class 3 and '1' matches 2; for a run that began at '-', meeting 'a'
// turns type into 1.
bool isTypeSame(int& type, int t)
{
    if (type == 3) {
        type = t;
        return true;
    }
    return t == type || t == 3;
}

bool ClsEditText::Init()
{
    m_font.Init(g_directoryResource + ClsView::s_font_name, s_text_size);
    return true;
}

void ClsEditText::SetText(ClsString const& text)
{
    m_text.RemoveAll();
    unsigned long pos = 0;
    while (pos < text.Length())
        m_text.Add(text.NextCodePoint(pos));
    unsigned long const length = m_text.GetCount();
    // A caret at 10 in text cut to 4 code points lands at 4; shorter positions stay as they were.
    m_nAnchor = m_nAnchor < length ? m_nAnchor : length;
    m_nCaret = m_nCaret < length ? m_nCaret : length;
    m_bAtLineEnd = false;
    m_nRememberedX = -1;
    m_nScrollX = 0;
    m_nScrollY = 0;
    MarkChanged();
}

ClsRect ClsEditText::KeepCaretInSight()
{
    int const width = LayoutWidth();
    int const height = LayoutHeight();
    // A field no wider than both margins (20 or less with s_gap 10), or one with no height, has no
    // room to scroll into.
    if (width <= 2 * s_gap || height <= 0)
        return ClsRect();
    int x, y;
    GetCaretPosition(m_nCaret, x, y);
    int const scrollX = m_nScrollX;
    int const scrollY = m_nScrollY;
    // Single line: with width 200, s_gap 10 and caret x 230, the scroll grows by 40 so the caret
    // sits at 190, the right margin.
    if (!m_bMultiline) {
        if (x > width - s_gap)
            m_nScrollX += x - (width - s_gap);
        else if (x < s_gap)
            m_nScrollX = std::max(0, m_nScrollX - (s_gap - x));
    } else {
        int const bottom = y + LineHeight();
        // The bottom margin may hold the last line: fields are sized to their lines, not to the margin.
        if (bottom > height && y > s_gap)
            m_nScrollY += std::min(bottom - height, y - s_gap);
        else if (y < s_gap)
            m_nScrollY = std::max(0, m_nScrollY - (s_gap - y));
    }
    if (m_nScrollX != scrollX || m_nScrollY != scrollY)
        MarkChanged();
    // FitScroll may take back part of the scroll just added, so the caret shift below is computed
    // after it, against the final scroll.
    FitScroll();
    // Where the caret went as the text scrolled, without laying the text out again.
    x -= m_nScrollX - scrollX;
    y -= m_nScrollY - scrollY;
    if (!m_bMultiline)
        return ClsRect(x, 0, x + 1, height);
    return ClsRect(x, std::max(0, y - s_gap), x + 1, std::min(height, y + LineHeight() + s_gap));
}

void ClsEditText::FitScroll()
{
    if (m_nScrollX == 0 && m_nScrollY == 0)
        return;
    int x, y;
    // The caret position at the text's length is where the text ends.
    GetCaretPosition(m_text.GetCount(), x, y);
    // Room left after the text's end: the scroll gives that much back, so a field that grew, or whose text got
    // shorter, shows no blank where text could be.
    int const spare = m_bMultiline ? LayoutHeight() - (y + LineHeight()) : LayoutWidth() - s_gap - x;
    // With width 200, scroll 50 and the text ending at x 120, spare is 200 - 10 - 120 = 70, so the
    // scroll drops to max(0, 50 - 70) = 0.
    if (spare <= 0)
        return;
    int& scroll = m_bMultiline ? m_nScrollY : m_nScrollX;
    scroll = std::max(0, scroll - spare);
    MarkChanged();
}

void ClsEditText::SetHint(ClsString const& hint)
{
    m_hint = hint;
    MarkChanged();
}

bool ClsEditText::SetFlag(bool& flag, bool value)
{
    // MarkChanged runs only on a real change; the result is true either way.
    if (flag != value) {
        flag = value;
        MarkChanged();
    }
    return true;
}

ClsString ClsEditText::GetText() const
{
    ClsString text;
    for (unsigned long codePoint : m_text)
        text.AddCodePoint(codePoint);
    return text;
}

bool ClsEditText::IsLineBreak(unsigned long i) const
{
    unsigned long const c = At(i);
    // At returns 0 past the end, so no position past the text counts as a break; a carriage return
    // and a line feed each count on their own.
    return i < m_text.GetCount() && (c == kLineFeedCode || c == kReturnCode);
}

void ClsEditText::NotifyTextChanged()
{
    // Without a change time the listener hears at once. Otherwise the timer restarts on each
    // change, so with 300 ms and keys 100 ms apart there is one report, 300 ms after the last key.
    if (m_nChangeTime < 1) {
        if (ClsEditViewTarget* target = Target())
            target->OnTextChanged();
        return;
    }
    StopChangeTimer();
    StartChangeTimer(m_nChangeTime);
}

void ClsEditText::SetChangeTime(int ms)
{
    m_nChangeTime = ms;
    if (ms == 0) {
        // Reporting comes before stopping because ReportPendingChange reads whether the timer
        // runs; stopping first would drop the waiting change.
        ReportPendingChange();
        StopChangeTimer();
    }
}

bool ClsEditText::ChangeTimerTick()
{
    StopChangeTimer();
    if (ClsEditViewTarget* target = Target())
        return target->OnTextChanged();
    return true;
}

void ClsEditText::ReportPendingChange()
{
    if (!IsChangeTimerRunning())
        return;
    if (ClsEditViewTarget* target = Target())
        target->OnTextChanged();
}

void ClsEditText::NotifySelection(unsigned long anchorBefore)
{
    // Only the anchor is compared: a move of the caret alone, as in an extending move or a drag,
    // reports nothing.
    if (m_nAnchor == anchorBefore)
        return;
    if (ClsEditViewTarget* target = Target())
        target->OnSelectionChanged();
}

bool ClsEditText::PlaceCaret(unsigned long pos, bool extend)
{
    // Whether the caret moved is judged on the caret alone, even when the anchor follows it.
    bool const moved = pos != m_nCaret;
    m_nCaret = pos;
    if (!extend)
        m_nAnchor = m_nCaret;
    return moved;
}

void ClsEditText::SetSelection(unsigned long anchor, unsigned long caret)
{
    // Neither end is clamped to the text and nothing is redrawn or reported; callers keep both
    // ends within the length.
    m_nAnchor = anchor;
    m_nCaret = caret;
}

void ClsEditText::GetString(StringEdit& edit) const
{
    // With no selection this gives empty text at the caret, which later removes nothing.
    GetString(SelectionStart(), SelectionEnd() - SelectionStart(), edit);
}

void ClsEditText::GetString(unsigned long pos, unsigned long n, StringEdit& edit) const
{
    edit.position = pos;
    edit.text = ClsString();
    for (unsigned long i = pos; i < pos + n && i < m_text.GetCount(); i++)
        edit.text.AddCodePoint(m_text[i]);
}

namespace {

unsigned long CodePointCount(ClsString const& text)
{
    unsigned long count = 0;
    // Counts code points, not string units, since RemoveString removes one array entry per code
    // point.
    for (unsigned long pos = 0; pos < text.Length(); count++)
        text.NextCodePoint(pos);
    return count;
}

// A position behind removed code points moves down with the text; one inside them lands at their start.
void MoveForRemoval(unsigned long& position, unsigned long start, unsigned long n)
{
    // Removing 2 code points at 3: a position of 7 becomes 5, 4 becomes 3, and 3 stays.
    if (position > start + n)
        position -= n;
    else if (position > start)
        position = start;
}

} // namespace

void ClsEditText::RemoveString(StringEdit const& edit)
{
    unsigned long const anchorBefore = m_nAnchor;
    m_bAtLineEnd = false;
    m_nRememberedX = -1;
    unsigned long const length = m_text.GetCount();
    // kSelectionStart is resolved against the selection as it is at this call, not when the record
    // was made.
    unsigned long start = edit.position == kSelectionStart ? SelectionStart() : edit.position;
    start = start < length ? start : length;
    // An undo record from before a shorter SetText may name more than is left: only what exists goes.
    unsigned long n = CodePointCount(edit.text);
    // start is already clamped, so length - start cannot wrap. With length 5, start 3 and 4 code
    // points named, n is 2.
    n = n < length - start ? n : length - start;
    for (unsigned long i = 0; i < n; i++)
        m_text.RemoveAt(start);
    MoveForRemoval(m_nAnchor, start, n);
    MoveForRemoval(m_nCaret, start, n);
    NotifyTextChanged();
    NotifySelection(anchorBefore);
}

void ClsEditText::AddString(StringEdit const& edit)
{
    unsigned long const anchorBefore = m_nAnchor;
    m_bAtLineEnd = false;
    m_nRememberedX = -1;
    unsigned long pos = edit.position == kSelectionStart ? SelectionStart() : edit.position;
    pos = pos < m_text.GetCount() ? pos : m_text.GetCount();
    unsigned long n = 0;
    for (unsigned long byte = 0; byte < edit.text.Length(); n++)
        m_text.InsertAt(pos + n, edit.text.NextCodePoint(byte));
    // Ends at or after the insertion point move past the new text: a caret at 2 before "ab"
    // inserted at 2 ends at 4.
    if (m_nAnchor >= pos)
        m_nAnchor += n;
    if (m_nCaret >= pos)
        m_nCaret += n;
    NotifyTextChanged();
    NotifySelection(anchorBefore);
}

void ClsEditText::Record(EditRecord const& record)
{
    // A new edit makes the redo list stale, so it is emptied.
    m_undo.AddHead(record);
    m_redo.RemoveAll();
}

void ClsEditText::ReplaceSelection(ClsString const& text)
{
    EditRecord record;
    record.added.text = text;
    // The selection must be read before RemoveString collapses it; the insertion then goes where
    // the removed text began.
    GetString(record.removed);
    record.added.position = record.removed.position;
    RemoveString(record.removed);
    AddString(record.added);
    Record(record);
    NotifyTextChanged();
    MarkChanged();
}

bool ClsEditText::DeleteCharacter(bool forward)
{
    EditRecord record;
    // Without a selection the anchor equals the caret. Backwards in "abc" with the caret at 2
    // removes "b" at 1.
    if (HasSelection())
        GetString(record.removed);
    else if (forward && m_nAnchor < m_text.GetCount())
        GetString(m_nAnchor, 1, record.removed);
    else if (!forward && m_nAnchor > 0 && m_nAnchor <= m_text.GetCount())
        GetString(m_nAnchor - 1, 1, record.removed);
    else
        return false;
    RemoveString(record.removed);
    // The added text stays empty, so undoing removes nothing and puts the deleted text back.
    record.added.position = record.removed.position;
    Record(record);
    NotifyTextChanged();
    return true;
}

bool ClsEditText::MoveLeft(bool extend)
{
    // Without extend, a selection collapses onto its near end and the caret does not step further.
    if (!extend && HasSelection())
        return PlaceCaret(SelectionStart(), false);
    return PlaceCaret(m_nCaret > 0 ? m_nCaret - 1 : 0, extend);
}

bool ClsEditText::MoveRight(bool extend)
{
    if (!extend && HasSelection())
        return PlaceCaret(SelectionEnd(), false);
    return PlaceCaret(m_nCaret < m_text.GetCount() ? m_nCaret + 1 : m_text.GetCount(), extend);
}

bool ClsEditText::MoveVertically(bool down, bool extend)
{
    // A single line has no line above or below, so Up and Down go to its ends.
    if (!m_bMultiline)
        return PlaceCaret(down ? m_text.GetCount() : 0, extend);
    unsigned long pos = m_nCaret;
    if (!m_bWordWrap) {
        if (FindColumnPosition(down, pos))
            return PlaceCaret(pos, extend);
        return false;
    }
    int x, y;
    GetCaretPosition(m_nCaret, x, y);
    // The x is set on the first of a run of vertical moves and kept until another action resets
    // it, so passing a short line does not lose the column.
    if (m_nRememberedX == -1)
        m_nRememberedX = x;
    int originX, originY;
    Origin(originX, originY);
    // The first line: a field scrolled down has lines above its margin too.
    if (!down && y <= originY)
        return false;
    // FindCaretPosition needs a line whose top is exactly y, so it fails below the last line.
    if (FindCaretPosition(m_nRememberedX, down ? y + LineHeight() : y - LineHeight(), pos))
        return PlaceCaret(pos, extend);
    return false;
}

bool ClsEditText::MovePage(bool down, int pageHeight, bool extend)
{
    if (!m_bMultiline)
        return false;
    int const lineHeight = LineHeight();
    // A page of 400 with lines of 20 moves 19 lines; a zero line height falls back to one line.
    int const lines = lineHeight > 0 ? std::max(1, pageHeight / lineHeight - 1) : 1;
    int moved = 0;
    while (moved < lines && MoveVertically(down, extend))
        moved++;
    // When no line could be passed, the caret goes to the text's start or end instead.
    return moved > 0 || PlaceCaret(down ? m_text.GetCount() : 0, extend);
}

bool ClsEditText::MoveHome(bool wholeText, bool extend)
{
    unsigned long pos = 0;
    if (m_bMultiline && !wholeText)
        for (pos = m_nCaret; pos > 0 && !IsLineBreak(pos - 1);)
            pos--;
    return PlaceCaret(pos, extend);
}

bool ClsEditText::MoveEnd(bool wholeText, bool extend)
{
    unsigned long pos = m_text.GetCount();
    if (m_bMultiline && !wholeText)
        for (pos = m_nCaret; pos < m_text.GetCount() && !IsLineBreak(pos);)
            pos++;
    return PlaceCaret(pos, extend);
}

bool ClsEditText::Cut(ClsString& text)
{
    if (m_bPassword)
        return false;
    unsigned long const anchorBefore = m_nAnchor;
    m_nRememberedX = -1;
    EditRecord record;
    // The added half is empty and resolved at replay time, so redoing the cut removes the
    // selection as it then stands.
    record.added.position = kSelectionStart;
    GetString(record.removed);
    RemoveString(record.removed);
    Record(record);
    text = record.removed.text;
    NotifyTextChanged();
    m_bAtLineEnd = false;
    MarkChanged();
    NotifySelection(anchorBefore);
    return true;
}

bool ClsEditText::Copy(ClsString& text) const
{
    if (m_bPassword)
        return false;
    StringEdit selected;
    GetString(selected);
    text = selected.text;
    return true;
}

bool ClsEditText::Paste(ClsString const& text)
{
    unsigned long const anchorBefore = m_nAnchor;
    m_nRememberedX = -1;
    ReplaceSelection(text);
    NotifySelection(anchorBefore);
    return true;
}

bool ClsEditText::Undo()
{
    return Step(m_undo, m_redo, true);
}

bool ClsEditText::Redo()
{
    return Step(m_redo, m_undo, false);
}

bool ClsEditText::Step(ClsList<EditRecord>& from, ClsList<EditRecord>& to, bool undo)
{
    if (from.IsEmpty())
        return false;
    unsigned long const anchorBefore = m_nAnchor;
    m_nRememberedX = -1;
    EditRecord const record = from.RemoveHead();
    // Undoing typed "x" over "ab" at 3 (added {3, "x"}, removed {3, "ab"}) removes one code point
    // at 3 and inserts "ab" there; redoing does the reverse.
    RemoveString(undo ? record.added : record.removed);
    AddString(undo ? record.removed : record.added);
    NotifyTextChanged();
    m_bAtLineEnd = false;
    MarkChanged();
    to.AddHead(record);
    NotifySelection(anchorBefore);
    return true;
}

bool ClsEditText::SelectAll()
{
    unsigned long const anchorBefore = m_nAnchor;
    m_nRememberedX = -1;
    if (!m_text.IsEmpty()) {
        SetSelection(0, m_text.GetCount());
        m_bAtLineEnd = false;
        MarkChanged();
    }
    NotifySelection(anchorBefore);
    return true;
}

bool ClsEditText::ClickAt(int x, int y)
{
    m_nRememberedX = -1;
    unsigned long const anchorBefore = m_nAnchor;
    unsigned long pos = 0;
    if (FindPosition(x, y, pos)) {
        unsigned long long const now = ClsTime::GetMilliseconds();
        // After one click the selection is collapsed at the hit, so a second counts only on that
        // same position; a third counts anywhere inside the word the second selected. A fifth
        // click starts over at one.
        bool const single
            = pos < m_nAnchor || pos > m_nCaret || now - m_nLastClickTime > kMultiClickMs || m_nClickCount >= 4;
        m_nClickCount = single ? 1 : m_nClickCount + 1;
        m_nLastClickTime = now;
        // The selection first collapses on the hit, since SelectWord and SelectLine grow it
        // outwards from there.
        SetSelection(pos, pos);
        if (m_nClickCount == 2)
            SelectWord(pos);
        else if (m_nClickCount == 3)
            SelectLine();
        else if (m_nClickCount == 4)
            SetSelection(0, m_text.GetCount());
        MarkChanged();
    }
    NotifySelection(anchorBefore);
    return true;
}

void ClsEditText::SelectWord(unsigned long pos)
{
    // Past the end the type is 0, so a click after the text selects trailing class 0 characters.
    int const type = pos < m_text.GetCount() ? codePointType(m_text[pos]) : 0;
    int back = type;
    // The backward walk stops at a line start. Clicking 'k' in "well-known foo": '-' joins class 1
    // as class 3, so the anchor reaches 'w' and the caret stops before the space.
    while (m_nAnchor > 0 && !IsLineBreak(m_nAnchor - 1) && isTypeSame(back, codePointType(m_text[m_nAnchor - 1])))
        m_nAnchor--;
    int forward = type;
    while (m_nCaret < m_text.GetCount() && isTypeSame(forward, codePointType(m_text[m_nCaret]))) {
        // A line break joins a class 0 run but ends it, so the selection takes at most one break.
        bool const lineBreak = IsLineBreak(m_nCaret);
        m_nCaret++;
        if (lineBreak)
            break;
    }
}

void ClsEditText::SelectLine()
{
    while (m_nAnchor > 0 && !IsLineBreak(m_nAnchor - 1))
        m_nAnchor--;
    while (m_nCaret < m_text.GetCount() && !IsLineBreak(m_nCaret))
        m_nCaret++;
    // The line's own break is included, so deleting the selection removes the whole line.
    if (m_nCaret < m_text.GetCount())
        m_nCaret++;
}

bool ClsEditText::DragTo(int x, int y)
{
    // The anchor stays where the press put it, so no selection report is needed.
    if (!m_bCanEdit)
        return false;
    m_nRememberedX = -1;
    unsigned long pos = 0;
    if (FindPosition(x, y, pos)) {
        m_nCaret = pos;
        MarkChanged();
    }
    return true;
}

/*
 * Turns mouse, key, command and context-menu input into calls on ClsEditText's editing, caret and
 * selection operations, then redraws, scrolls the caret into sight and tells the listener. OnKey
 * wraps HandleKey. It takes the anchor and caret before the key, lets HandleKey move or edit, and
 * compares afterwards to decide on redrawing and scrolling. OnCommand dispatches Cut, Copy, Paste,
 * Undo, Redo and Select All in the same way and hands the others to ClsFocusView. The context menu
 * routes its choice back through OnCommand, moving text between the field and ClsClipboard.
 * Change-timer ticks arrive through OnMessage and go to ChangeTimerTick.
 */
#include "gui/widgets/editView.h"

#include "gui/views/platformServices.h"
#include "gui/widgets/focusRing.h"
#include "gui/widgets/popupMenuView.h"

#include <algorithm>

namespace {

// The menu item ids: OnContextAction switches on the id the menu reports in m_nChosenId, so these
// must stay the ones passed to AddItem.
enum eContextItem : int { contextCut = 0, contextCopy = 1, contextPaste = 2 };

} // namespace

// The timer exists from construction, so the timer methods below use m_pTimer without a check;
// SetTimer may replace it.
ClsEditView::ClsEditView()
    : m_pTimer(ClsViewTimer::MakeLoopTimer())
{
}

bool ClsEditView::IsDraggable(int, int)
{
    return CanEdit();
}

// Only the rows VisibleRows reports are drawn; the focus ring is added after the text, and its
// corner is 0 unless rounded corners are on.
bool ClsEditView::OnDraw(ClsViewDraw& node)
{
    bool const focused = HasFocus();
    int top, bottom;
    VisibleRows(top, bottom);
    DrawText(node, focused, top, bottom);
    if (focused)
        AddFocusRing(node, int(GetWidth().FinalValue()), int(GetHeight().FinalValue()), s_main_colour,
            s_use_rounded_corners ? s_corner : 0);
    return false;
}

bool ClsEditView::OnResize(int, int)
{
    FitScroll();
    return false;
}

// Pointer entering or leaving asks for a redraw only in an editable field; the event counts as
// handled either way.
bool ClsEditView::OnHot()
{
    if (CanEdit())
        SetChanged(true);
    return true;
}

bool ClsEditView::OnCool()
{
    if (CanEdit())
        SetChanged(true);
    return true;
}

bool ClsEditView::IsClickable(int, int)
{
    return CanEdit();
}

// A click sets a new column, so the column remembered by earlier Up/Down moves is dropped before
// the caret moves.
bool ClsEditView::OnClick(int x, int y)
{
    if (!CanEdit())
        return false;
    ForgetRememberedX();
    SetFocus();
    return ClickAt(x, y);
}

bool ClsEditView::OnDrag(int x, int y, int, int)
{
    return DragTo(x, y);
}

bool ClsEditView::OnRelease(int, int, float, float)
{
    return true;
}

bool ClsEditView::OnContext(int x, int y)
{
    SetFocus();
    unsigned long pos = 0;
    // A right-click inside the selection, ends included, keeps it so Cut and Copy act on it. With
    // a selection of 4 to 9, a click at 6 keeps it and a click at 12 collapses it to 12 and tells
    // the listener. A point FindPosition cannot place keeps the selection.
    if (FindPosition(x, y, pos) && (pos < SelectionStart() || pos > SelectionEnd())) {
        SetSelection(pos, pos);
        SetChanged(true);
        if (ClsEditViewTarget* target = Target())
            target->OnSelectionChanged();
    }
    return ShowContextMenu(x, y);
}

bool ClsEditView::ShowContextMenu(int x, int y)
{
    ClsPointer<ClsPopupMenuView> const menu = ClsPopupMenuView::Create();
    ClsViewCallback const action = ViewCallback(&ClsEditView::OnContextAction);
    // Password fields never offer Cut or Copy; Copy is offered in read-only fields, while Cut and
    // Paste also need CanEdit.
    bool const copyable = !IsPassword() && HasSelection();
    menu->AddItem(contextCut, "Cut", GetThis(), action, CanEdit() && copyable);
    menu->AddItem(contextCopy, "Copy", GetThis(), action, copyable);
    menu->AddItem(contextPaste, "Paste", GetThis(), action, CanEdit() && ClsClipboard::HasText());
    return menu->Show(GetThis(), x, y);
}

bool ClsEditView::OnContextAction(ClsPointer<ClsView> sender)
{
    ClsPointer<ClsPopupMenuView> const menu(sender);
    if (!menu)
        return false;
    SetFocus();
    ClsString text;
    switch (menu->m_nChosenId) {
    case contextCut:
        // Copied first, so a clipboard that refuses leaves the text where it was.
        if (!OnCommand(commandCopy, text) || text.IsEmpty() || !ClsClipboard::SetText(text))
            return false;
        // Emptied again so that Cut starts from an empty string rather than the copied text.
        text = ClsString();
        return OnCommand(commandCut, text);
    case contextCopy:
        // An empty selection copies nothing and counts as refused.
        return OnCommand(commandCopy, text) && !text.IsEmpty() && ClsClipboard::SetText(text);
    case contextPaste:
        return ClsClipboard::GetText(text) && !text.IsEmpty() && OnCommand(commandPaste, text);
    default:
        return false;
    }
}

bool ClsEditView::OnSetCursor(int, int, eCursor& cursor)
{
    if (!CanEdit())
        return false;
    cursor = cursorIBeam;
    return true;
}

bool ClsEditView::OnLoseFocus()
{
    ReportPendingChange();
    return true;
}

void ClsEditView::KeepCaretShown()
{
    ClsRect const caret = KeepCaretInSight();
    // A field that just gave up the focus (Escape, Return in a line) leaves the list where the operator put it.
    if (!caret.IsEmpty() && HasFocus())
        ScrollIntoView(caret);
}

int ClsEditView::VisibleHeight() const
{
    int height = LayoutHeight();
    // Each ancestor may only cut the height: a field 400 tall in a table 250 tall inside a window
    // 600 tall gives 250.
    for (ClsPointer<ClsView> view = GetParent(); view; view = view->GetParent())
        height = std::min(height, int(view->GetHeight().FinalValue()));
    return height;
}

bool ClsEditView::OnString(ClsString const& text)
{
    ReplaceSelection(text);
    KeepCaretShown();
    return true;
}

bool ClsEditView::HandleKey(eKey key, bool shift, bool control, bool& edited)
{
    switch (key) {
    case keyTab:
        // A single-line field leaves Tab to the focus chain.
        if (!IsMultiline())
            return false;
        ReplaceSelection("\t");
        edited = true;
        return true;
    case keyReturn:
        edited = true;
        if (IsMultiline()) {
            ReplaceSelection("\n");
            return true;
        }
        ClearFocus();
        // Inside a form, false sends Return on through ClsFocusView::OnKey instead of ending it
        // here.
        return !m_bInForm;
    case keyDelete:
    case keyForwardDelete:
        // Edited only when a character was actually removed.
        edited = DeleteCharacter(key == keyForwardDelete);
        return true;
    case keyLeft:
        MoveLeft(shift);
        return true;
    case keyRight:
        MoveRight(shift);
        return true;
    case keyUp:
    case keyDown:
        MoveVertically(key == keyDown, shift);
        return true;
    case keyPageUp:
    case keyPageDown:
        if (!IsMultiline())
            return false;
        MovePage(key == keyPageDown, VisibleHeight(), shift);
        return true;
    case keyEnd:
        // Control, or a single line, goes to the end of the whole text rather than of the row.
        MoveEnd(control || !IsMultiline(), shift);
        return true;
    case keyHome:
        MoveHome(control || !IsMultiline(), shift);
        return true;
    case keyEscape:
        if (!HasFocus())
            return false;
        ClearFocus();
        edited = true;
        return !m_bInForm;
    default:
        return false;
    }
}

bool ClsEditView::OnKey(eKey key, bool shift, bool control)
{
    // Only vertical moves keep aiming at the column they started from.
    if (key != keyUp && key != keyDown && key != keyPageUp && key != keyPageDown)
        ForgetRememberedX();
    // Taken before the key so the effect can be judged after it.
    unsigned long const anchorBefore = GetAnchor();
    unsigned long const caretBefore = GetCaret();
    bool edited = false;
    bool const handled = HandleKey(key, shift, control, edited);
    NotifySelection(anchorBefore);
    // For example, Left with the caret already at the start leaves the caret where it was and
    // edited false, so nothing is redrawn or reported.
    if (edited || GetCaret() != caretBefore) {
        ClearAtLineEnd();
        KeepCaretShown();
        SetChanged(true);
    }
    return handled ? true : ClsFocusView::OnKey(key, shift, control);
}

bool ClsEditView::OnCommand(eCommand command, ClsString& text)
{
    ForgetRememberedX();
    bool handled = false;
    switch (command) {
    case commandCut:
        handled = Cut(text);
        break;
    case commandCopy:
        handled = Copy(text);
        break;
    case commandPaste:
        handled = Paste(text);
        break;
    case commandUndo:
        handled = Undo();
        break;
    case commandRedo:
        handled = Redo();
        break;
    case commandSelectAll:
        handled = SelectAll();
        break;
    }
    // Only a handled command scrolls; unhandled ones go on to ClsFocusView untouched.
    if (handled)
        KeepCaretShown();
    return handled ? true : ClsFocusView::OnCommand(command, text);
}

bool ClsEditView::OnMessage(int, void*)
{
    // Every message is taken as the timer's tick; id and data are not looked at.
    return ChangeTimerTick();
}

void ClsEditView::StartChangeTimer(int intervalMs)
{
    // Without a loop to tick on, the change is told at once rather than never.
    if (!m_pTimer->Start(this, 0, intervalMs))
        ChangeTimerTick();
}

void ClsEditView::StopChangeTimer()
{
    m_pTimer->Stop();
}

bool ClsEditView::IsChangeTimerRunning() const
{
    return m_pTimer->IsRunning();
}

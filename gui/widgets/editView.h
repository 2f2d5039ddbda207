// ClsEditView: the text field of the widget set: single-line fields of the sign-in, feedback and settings
// screens, the text rows of tables and the slide editor's multi-line, word-wrapped lyric editor. What it knows
// of its text, selection, undo lists and layout is ClsEditText's; the view adds the keyboard focus, the keys and
// clipboard commands, the mouse, the change timer and the Cut/Copy/Paste context menu. A single line scrolls sideways
// and a multi-line field downwards to keep the caret in sight; what falls outside it is clipped. Everything runs on the
// loop thread; the change timer's thread only posts.
#pragma once

#include "core/system/messageloop.h"
#include "gui/views/focusView.h"
#include "gui/views/viewTimer.h"
#include "gui/widgets/editText.h"

#include <memory>

class ClsEditView : public ClsFocusView, public ClsMessageTarget, public ClsEditText {
public:
    ClsEditView();
    // Neither the listener nor anything else hears of it; a tick still queued is dropped with the timer.
    ~ClsEditView() override = default;

    bool Free() { return true; }
    // The change timer: a ClsTimer on the application's loop unless a test gives another.
    void SetTimer(std::unique_ptr<ClsViewTimer> timer) { m_pTimer = std::move(timer); }

    // A field of a form (formKeys.h): Return in a single line and Escape give up the focus and go on to the form,
    // which confirms or cancels, instead of ending there.
    void SetInForm(bool inForm) { m_bInForm = inForm; }

    // Shows the Cut/Copy/Paste menu at (x, y) of the field; the menu's answer.
    bool ShowContextMenu(int x, int y);
    // The menu's callback: carries out the chosen item through the clipboard. False when the sender is not a
    // popup menu, or when the clipboard or the field refused.
    bool OnContextAction(ClsPointer<ClsView> sender);

    bool IsDraggable(int x, int y) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool OnHot() override;
    bool OnCool() override;
    bool IsClickable(int x, int y) override;
    // Takes the focus and counts the click (see ClsEditText::ClickAt); false when the field cannot be edited.
    bool OnClick(int x, int y) override;
    bool OnDrag(int x, int y, int dx, int dy) override;
    bool OnRelease(int x, int y, float vx, float vy) override;
    // Takes the focus, moves the caret to the point unless it lies inside the selection, and shows the menu;
    // also for fields that cannot be edited.
    bool OnContext(int x, int y) override;
    bool OnSetCursor(int x, int y, eCursor& cursor) override;
    // Reports a change still waiting for the timer.
    bool OnLoseFocus() override;
    // Replaces the selection with the text as it comes, line breaks included, whether or not the field can be
    // edited. True.
    bool OnString(ClsString const& text) override;
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnCommand(eCommand command, ClsString& text) override;
    // The change timer's tick.
    bool OnMessage(int id, void* data) override;

protected:
    int LayoutWidth() const override { return (int)GetWidth().FinalValue(); }
    int LayoutHeight() const override { return (int)GetHeight().FinalValue(); }
    void MarkChanged() override { SetChanged(true); }
    // A timer that cannot run (no application) has the change reported at once.
    void StartChangeTimer(int intervalMs) override;
    void StopChangeTimer() override;
    bool IsChangeTimerRunning() const override;

private:
    // Inside the field, and then in the views around it: a multi-line field as tall as its text, in a
    // scrolling table, would otherwise grow past the table's bottom with the caret.
    void KeepCaretShown();
    // What shows of the field: its height, cut by every view around it (a field as tall as its text shows only
    // as much as the scrolling table it stands in).
    int VisibleHeight() const;
    // The field's own keys: false for those it leaves to the focus chain. Notes whether the text changed or
    // the focus went.
    bool HandleKey(eKey key, bool shift, bool control, bool& edited);

    std::unique_ptr<ClsViewTimer> m_pTimer;
    bool m_bInForm = false;
};

// ClsMessageView: the one message box of the application, a title, a message (optionally a link) and an OK
// button, pushed as a modal onto the default modal host. It never blocks: Show returns at once and OK, Return
// or Escape dismisses the box later, on the loop thread. A caller that wants to hear of OK gives the button its
// own callback and dismisses the box itself with Free.
#pragma once

#include "gui/graphics/displayFont.h"
#include "gui/views/focusView.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/view.h"
#include "gui/widgets/buttonView.h"

class ClsMessageView : public ClsView, public ClsKeyboardTarget {
public:
    ClsMessageView();
    ~ClsMessageView() override;

    // Formats the message (at most 1023 bytes, never cutting a character) and shows it with the title,
    // replacing the text of a box already up. Outside text goes through "%s". An empty message shows nothing,
    // and nothing is shown without a default modal host. True.
    static bool Show(char const* title, char const* format, ...) __attribute__((format(printf, 2, 3)));
    // Takes the box down and lets go of it, after the loop message under way, so a button or key handler
    // that frees the box returns into a live one. True.
    static bool Free();
    // The OK button calls this instead of dismissing the box.
    static bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback);
    // The message shown works as a link to the URL; an empty one turns the link off. Show drops the link.
    static bool SetUrl(ClsString const& url);
    // Once the message shown is read (OK, Return or Escape), the field or button has the keys again, while the
    // form that holds it is still up (has a parent): while the box was up the form took no keys, and a form's
    // failed attempt ends in a message after which the operator types on where they were. The form is held
    // weakly (unowned for a form held by value, which must outlive the box's answer); the field is the form's.
    // Show forgets both.
    static bool ReturnFocusTo(ClsPointer<ClsView> form, ClsFocusView* field);
    static bool isShown();

    // OK's own handler: takes the box down and keeps it for the next Show. True.
    bool OnOK(ClsPointer<ClsView> sender);

    bool OnDraw(ClsViewDraw& node) override;
    bool IsClickable(int x, int y) override;
    // Opens the link, when there is one and the press missed the button; whether it opened.
    bool OnClick(int x, int y) override;
    bool OnSetCursor(int x, int y, eCursor& cursor) override;
    // Return and Escape press OK.
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnString(ClsString const& text) override;
    bool OnCommand(eCommand command, ClsString& text) override;

    ClsButtonView& GetOKButton() { return m_ok; }
    ClsString const& GetTitle() const { return m_title.GetText(); }
    ClsString const& GetMessage() const { return m_message.GetText(); }

    static int s_width_min;
    static int s_width_max;
    static int s_margin;
    static int s_gap;
    static int s_text_size;
    static int s_button_width;
    static int s_button_height;

    static ClsPointer<ClsMessageView> s_pSingleton;

private:
    // Takes the box off its parent's modals and off the responders; it stays allocated.
    void Dismiss();
    void Layout();
    bool OverLink(int x, int y) const;

    ClsFontString m_title;
    ClsFontString m_message;
    ClsString m_url;
    ClsDisplayFont m_titleFont;
    ClsDisplayFont m_messageFont;
    ClsButtonView m_ok; // a member: its own pointer owns nothing
    ClsPointer<ClsView> m_pReturnForm; // holds no reference
    ClsFocusView* m_pReturnField = nullptr; // the form's, not owned
};

// The formatted text cut to fit maxBytes (the terminator included) at a character boundary.
ClsString FormatMessageText(size_t maxBytes, char const* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));

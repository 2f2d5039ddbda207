// ClsQuestionView: a titled question with any number of buttons, each answering through its own callback,
// pushed as a modal onto the default modal host. Return presses the default button (or the only one), Escape
// the one titled "Cancel". The caller makes it as a shared view, fills it and shows it; a button hides it
// before its callback runs, and the modal list's pointer keeps it alive while shown.
#pragma once

#include "core/base/array.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/view.h"
#include "gui/widgets/buttonView.h"

class ClsQuestionView : public ClsView, public ClsKeyboardTarget {
public:
    ClsQuestionView();
    ~ClsQuestionView() override;

    bool SetTitle(ClsString const& title);
    bool SetMessage(ClsString const& message);
    // The widest the title and message may make the box before they wrap.
    bool SetWidth(int width);
    // The message's alignment as the wrapped text node takes it.
    bool SetAlignment(int alignment);
    // A button whose callback gets the question itself as sender. A title "Cancel" in any case makes it the
    // button Escape presses.
    bool AddButton(ClsString const& title, ClsPointer<ClsView> target, ClsViewCallback callback, bool isDefault);
    // Pushes it onto the default modal host, which takes keys from then on; nothing without a host. True.
    bool Show();
    // Takes this question down, whatever modal is above it. True.
    bool Hide();
    // A button's handler: hides the question, then calls the button's callback. False for a sender that is
    // none of its buttons.
    bool OnButton(ClsPointer<ClsView> sender);

    bool OnDraw(ClsViewDraw& node) override;
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnString(ClsString const& text) override;
    bool OnCommand(eCommand command, ClsString& text) override;

    size_t GetButtonCount() const { return m_buttons.GetCount(); }
    ClsString const& GetTitle() const { return m_title.GetText(); }
    ClsString const& GetMessage() const { return m_message.GetText(); }
    ClsPointer<ClsButtonView> GetButton(size_t index) const { return m_buttons[index].button; }
    bool IsDefaultButton(size_t index) const { return m_buttons[index].isDefault; }

    static int s_width;
    static int s_margin;
    static int s_gap;
    static int s_text_size;
    static int s_button_width;
    static int s_button_height;
    static int s_button_gap;

    struct Entry {
        ClsPointer<ClsButtonView> button;
        ClsWidgetCallback callback;
        bool isDefault = false;
        bool isCancel = false;
    };

private:
    void UpdateUI();
    // Presses the first entry the test picks; false when none does.
    template <typename Pick> bool PressFirst(Pick pick);

    ClsFontString m_title;
    ClsFontString m_message;
    ClsDisplayFont m_titleFont;
    ClsDisplayFont m_messageFont;
    int m_nWidth;
    int m_nAlignment = 0;
    ClsArray<Entry> m_buttons;
};

template <> struct ClsRelocatable<ClsQuestionView::Entry> : std::true_type {
};

// ClsQuestionView: a titled question with any number of buttons, each answering through its own callback,
// pushed as a modal onto the default modal host. Its buttons take the keyboard focus as every desktop's do: Tab
// moves the ring, Return presses the focused button, Escape the answer that changes nothing (or the only
// button). The caller says what each answer does; a question with an answer that destroys something opens
// with the focus on the one that keeps it. The caller makes it as a shared view, fills it and shows it; a
// button hides it before its callback runs, and the modal list's pointer keeps it alive while shown.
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
    // What pressing a button does, which the keys go by.
    enum eAnswer : int {
        answerActs = 0, // does what the question offers
        answerKeeps = 1, // changes nothing: Escape presses the first such
        answerDestroys = 2, // deletes or loses something: the focus opens on the first answer that keeps
    };
    // A button whose callback gets the question itself as sender; buttons follow each other in the Tab order
    // as they were added. A default button is drawn in the main colour.
    bool AddButton(
        ClsString const& title, ClsPointer<ClsView> target, ClsViewCallback callback, bool isDefault, eAnswer answer);
    // As above, a title "Cancel" in any case keeping and any other acting.
    bool AddButton(ClsString const& title, ClsPointer<ClsView> target, ClsViewCallback callback, bool isDefault);
    // Pushes it onto the default modal host, which takes keys from then on, and gives the opening button the
    // focus; nothing without a host. True.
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
    // The button Return presses: the focused one, else the one the focus opens on; null without buttons.
    ClsButtonView* GetReturnButton() const;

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
        eAnswer answer = answerActs;
    };

private:
    void UpdateUI();
    // The first entry the test picks, or null.
    template <typename Pick> Entry const* First(Pick pick) const;
    // The first that keeps when an answer destroys, else the default, else the first; null without buttons.
    Entry const* OpeningEntry() const;
    // The focused button's entry, else the opening one.
    Entry const* ReturnEntry() const;
    bool Press(Entry const* entry);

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

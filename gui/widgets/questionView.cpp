/*
 * Builds a modal question. AddButton makes one button per answer, points its callback at OnButton,
 * chains it into the Tab order and lays out the box again. Show pushes the view onto the default
 * modal host and registers it for keys. Every press, whether from a button or from Return or
 * Escape through Press, ends in OnButton, which hides the question and then calls that answer's
 * own callback with the question as sender. OpeningEntry and ReturnEntry choose where the focus
 * opens and what Return presses; both go through First, which scans buttons in the order they were
 * added.
 */
#include "gui/widgets/questionView.h"

#include "core/base/directories.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/releaseLater.h"

#include <algorithm>

int ClsQuestionView::s_width = 300;
int ClsQuestionView::s_margin = 15;
int ClsQuestionView::s_gap = 20;
int ClsQuestionView::s_text_size = 16;
int ClsQuestionView::s_button_width = 100;
int ClsQuestionView::s_button_height = 40;
int ClsQuestionView::s_button_gap = 10;

namespace {

void SetAtOnce(ClsView& view, int x, int y)
{
    view.SetPosition(x, y, 0, animationEaseOut, 1.2);
}

float Hue(ClsColour const& colour)
{
    float h, s, b;
    colour.getHSB(h, s, b);
    return h;
}

} // namespace

ClsQuestionView::ClsQuestionView()
    : m_nWidth(s_width)
{
    m_titleFont.Init(g_directoryResource + s_bold_font_name, s_text_size);
    m_messageFont.Init(g_directoryResource + s_font_name, s_text_size);
    m_title.setFont(m_titleFont);
    m_message.setFont(m_messageFont);
}

ClsQuestionView::~ClsQuestionView()
{
    // Existing is used so that a destructor never creates a keyboard manager. Removing the
    // question means the manager keeps no pointer to a destroyed view.
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
}

bool ClsQuestionView::SetTitle(ClsString const& title)
{
    // The setters lay the box out again only when the value really changes.
    if (title != m_title.GetText()) {
        m_title = title;
        UpdateUI();
    }
    return true;
}

bool ClsQuestionView::SetMessage(ClsString const& message)
{
    if (message != m_message.GetText()) {
        m_message = message;
        UpdateUI();
    }
    return true;
}

bool ClsQuestionView::SetWidth(int width)
{
    if (width != m_nWidth) {
        m_nWidth = width;
        UpdateUI();
    }
    return true;
}

bool ClsQuestionView::SetAlignment(int alignment)
{
    if (alignment != m_nAlignment) {
        // Alignment does not change the size, so a redraw is enough.
        m_nAlignment = alignment;
        SetChanged(true);
    }
    return true;
}

bool ClsQuestionView::AddButton(
    ClsString const& title, ClsPointer<ClsView> target, ClsViewCallback callback, bool isDefault)
{
    // Compare with true ignores case, so "Cancel" or "CANCEL" both keep.
    return AddButton(title, target, callback, isDefault, title.Compare("cancel", true) == 0 ? answerKeeps : answerActs);
}

bool ClsQuestionView::AddButton(
    ClsString const& title, ClsPointer<ClsView> target, ClsViewCallback callback, bool isDefault, eAnswer answer)
{
    ClsPointer<ClsButtonView> button(new ClsButtonView);
    button->Init();
    button->SetTitle(title);
    // At least s_button_width wide, and wider when the title needs it.
    button->SetSize(std::max(s_button_width, button->MinWidth()), s_button_height, 0, animationEaseOut, 1.2);
    if (isDefault) {
        button->SetColour(s_main_colour);
        button->SetTextColour(s_text_colour);
    } else {
        // A non-default button gets a light fill (brightness 0.7) and dark text (0.3), both with
        // zero saturation.
        float const hue = Hue(s_text_colour);
        button->SetColour(ClsColour(hue, 0.0f, 0.7f));
        button->SetTextColour(ClsColour(hue, 0.0f, 0.3f));
    }
    Entry entry;
    entry.button = button;
    entry.callback.Set(target, callback);
    entry.isDefault = isDefault;
    entry.answer = answer;
    // Every button reports to OnButton, which finds the entry and calls its real callback.
    button->SetCallback(GetThis(), ViewCallback(&ClsQuestionView::OnButton));
    // Links the previous button to this one, so Tab follows the order of adding.
    if (!m_buttons.IsEmpty())
        m_buttons[m_buttons.GetCount() - 1].button->SetNext(ClsPointer<ClsFocusView>(button));
    AddChild(button);
    m_buttons.Add(entry);
    UpdateUI();
    return true;
}

void ClsQuestionView::UpdateUI()
{
    // The content width is the widest of the title, the message (each capped at m_nWidth) and the
    // row of buttons with its gaps. Example: two 100 buttons and a gap of 10 make 210; a 400
    // message capped at 300 gives content 300 and a box width of 330.
    int const titleWidth = std::min(m_title.Width(), m_nWidth);
    int const messageWidth = std::min(m_message.Width(), m_nWidth);
    int buttonsWidth = 0;
    for (Entry const& entry : m_buttons)
        buttonsWidth += int(entry.button->GetWidth().FinalValue());
    if (m_buttons.GetCount() > 1)
        buttonsWidth += int(m_buttons.GetCount() - 1) * s_button_gap;
    int const content = std::max({ buttonsWidth, messageWidth, titleWidth });
    int const width = content + 2 * s_margin;
    // The height is the title and message wrapped at the content width, one button row, two
    // margins and two gaps.
    int const height = m_titleFont.HeightWrapped(m_title.GetText(), content)
        + m_messageFont.HeightWrapped(m_message.GetText(), content) + s_button_height + 2 * (s_margin + s_gap);
    SetSize(width, height, 0, animationEaseOut, 1.2);
    // The button row is centred along the bottom margin. Example: width 330 and row 210 put the
    // buttons at x 60 and 170.
    int x = (width - buttonsWidth) / 2;
    for (Entry const& entry : m_buttons) {
        SetAtOnce(*entry.button, x, height - (s_margin + s_button_height));
        x += int(entry.button->GetWidth().FinalValue()) + s_button_gap;
    }
    SetChanged(true);
}

bool ClsQuestionView::Show()
{
    // A question already up is not pushed again.
    if (!GetParent() && s_pDefaultModal)
        s_pDefaultModal->PushModal(GetThis());
    // Without a host nothing is shown and no key registration happens, yet the result is still
    // true.
    if (!GetParent())
        return true;
    ClsKeyboardManager::GetSingleton()->AddResponder(this, false);
    if (Entry const* opening = OpeningEntry())
        opening->button->SetFocus();
    return true;
}

bool ClsQuestionView::Hide()
{
    // Removes this view from its parent's modals even when another modal sits above it.
    if (ClsPointer<ClsView> const parent = GetParent()) {
        parent->RemoveModal(GetThis());
        parent->SetChanged(true);
    }
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
    return true;
}

bool ClsQuestionView::OnButton(ClsPointer<ClsView> sender)
{
    Entry const* pressed = nullptr;
    // Buttons are matched by pointer identity against the sender.
    for (Entry const& entry : m_buttons)
        if (entry.button.Get() == sender.Get())
            pressed = &entry;
    if (!pressed)
        return false;
    // The modal list may hold the last reference: the question and the button under the press stay until
    // the loop message ends.
    ClsPointer<ClsView> const self = GetThis().Counted();
    ReleaseAfterMessage(self);
    // The callback is copied out of the entry before Hide runs.
    ClsWidgetCallback const callback = pressed->callback;
    Hide();
    // The question, not the button, is the sender.
    callback.Call(self);
    return true;
}

template <typename Pick> ClsQuestionView::Entry const* ClsQuestionView::First(Pick pick) const
{
    for (Entry const& entry : m_buttons)
        if (pick(entry))
            return &entry;
    return nullptr;
}

ClsQuestionView::Entry const* ClsQuestionView::OpeningEntry() const
{
    // When an answer destroys and another keeps, the first that keeps is chosen. Example: Delete
    // (destroys) and Cancel (default, keeps) open on Cancel. Otherwise the default is chosen, else
    // the first button.
    Entry const* keeps = First([](Entry const& entry) { return entry.answer == answerKeeps; });
    if (keeps && First([](Entry const& entry) { return entry.answer == answerDestroys; }))
        return keeps;
    if (Entry const* fallback = First([](Entry const& entry) { return entry.isDefault; }))
        return fallback;
    return m_buttons.IsEmpty() ? nullptr : &m_buttons[0];
}

ClsQuestionView::Entry const* ClsQuestionView::ReturnEntry() const
{
    // The focused button wins, so Return follows Tab.
    Entry const* const focused = First([](Entry const& entry) { return entry.button->HasFocus(); });
    return focused ? focused : OpeningEntry();
}

ClsButtonView* ClsQuestionView::GetReturnButton() const
{
    Entry const* const entry = ReturnEntry();
    return entry ? entry->button.Get() : nullptr;
}

bool ClsQuestionView::Press(Entry const* entry)
{
    return entry && OnButton(entry->button);
}

bool ClsQuestionView::OnKey(eKey key, bool, bool)
{
    // A focused button takes Return itself: it reaches the question when the focus went elsewhere.
    if (key == keyReturn)
        return Press(ReturnEntry());
    if (key == keyEscape) {
        bool const single = m_buttons.GetCount() == 1;
        // Escape presses the first answer that keeps. A lone button matches whatever its answer,
        // so a single OK closes on Escape. With several buttons and none that keeps, Press gets
        // null and the key is not taken.
        return Press(First([single](Entry const& entry) { return entry.answer == answerKeeps || single; }));
    }
    return false;
}

bool ClsQuestionView::OnString(ClsString const&)
{
    // Typed text is not consumed by the question.
    return false;
}

bool ClsQuestionView::OnCommand(eCommand, ClsString&)
{
    return false;
}

bool ClsQuestionView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    ClsAnimatedValue const opaque = AtOnce(255);
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, s_modal_background_colour, opaque));
    int const textWidth = width - 2 * s_margin;
    // Alignment 3 is left as the wrapped text node reads it.
    node.Add(new ClsFontWrappedDraw(
        m_titleFont, m_title.GetText(), s_margin, s_margin, s_main_colour, opaque, 0, textWidth, 3));
    // The message starts one text size plus a gap below the title's top.
    node.Add(new ClsFontWrappedDraw(m_messageFont, m_message.GetText(), s_margin, s_text_size + s_margin + s_gap,
        s_text_colour, opaque, 0, textWidth, m_nAlignment));
    return false;
}

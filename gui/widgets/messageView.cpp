/*
 * Shows one shared, lazily created message box as a modal with a title, a wrapped message and an
 * OK button. Show formats the text and creates the box if needed. When the box is not up, Show
 * pushes it on the default modal parent and adds it as a keyboard responder. Show then clears the
 * previous message's link and return focus, and lays the box out again when its text changed or it
 * was just pushed. SetCallback, SetUrl and ReturnFocusTo act on the current box, so they belong
 * after Show. By default OK, and Return or Escape through it, runs OnOK; Free dismisses and drops
 * the box.
 */
#include "gui/widgets/messageView.h"

#include "core/base/directories.h"
#include "core/base/trace.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/platformServices.h"
#include "gui/views/releaseLater.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

int ClsMessageView::s_width_min = 300;
int ClsMessageView::s_width_max = 600;
int ClsMessageView::s_margin = 15;
int ClsMessageView::s_gap = 20;
int ClsMessageView::s_text_size = 16;
int ClsMessageView::s_button_width = 100;
int ClsMessageView::s_button_height = 40;
ClsPointer<ClsMessageView> ClsMessageView::s_pSingleton;

namespace {

constexpr size_t kMessageBytes = 1024;
// The text alignment ClsFontWrappedDraw reads as left.
constexpr int kAlignLeft = 3;

// The length of text without a character the cut at length left incomplete.
size_t CompleteLength(char const* text, size_t length)
{
    size_t start = length;
    // Steps back over trailing UTF-8 continuation bytes, which have the form 10xxxxxx.
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    // Continuation bytes reach back to the start, so there is no lead byte to judge and the length
    // stands.
    if (start == 0)
        return length;
    unsigned char const lead = static_cast<unsigned char>(text[start - 1]);
    size_t const needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A lead byte of 0xE2 followed by one continuation byte counts 2 bytes present against 3
    // needed, so both are dropped and the text ends before them.
    return length - (start - 1) < needed ? start - 1 : length;
}

} // namespace

ClsString FormatMessageText(size_t maxBytes, char const* format, va_list arguments)
{
    std::vector<char> buffer(maxBytes);
    // vsnprintf returns the length it would have written; a negative result gives the empty
    // string, which Show treats as nothing to show.
    int const written = vsnprintf(buffer.data(), maxBytes, format, arguments);
    if (written < 0)
        return ClsString();
    // With 1024 bytes and 1500 wanted, 1023 are kept, then shortened to a whole character.
    size_t length = std::min(size_t(written), maxBytes - 1);
    if (size_t(written) >= maxBytes)
        length = CompleteLength(buffer.data(), length);
    return ClsString(buffer.data(), (unsigned long)length);
}

ClsMessageView::ClsMessageView()
{
    m_titleFont.Init(g_directoryResource + s_bold_font_name, s_text_size);
    m_messageFont.Init(g_directoryResource + s_font_name, s_text_size);
    m_title.setFont(m_titleFont);
    m_message.setFont(m_messageFont);
    m_ok.Init();
    m_ok.SetTitle("OK");
    m_ok.SetSize(s_button_width, s_button_height, 0, animationEaseOut, 1.2);
    m_ok.SetColour(s_main_colour);
    AddChild(ClsPointer<ClsView>::NotOwning(&m_ok));
}

ClsMessageView::~ClsMessageView()
{
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
}

bool ClsMessageView::Show(char const* title, char const* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ClsString const message = FormatMessageText(kMessageBytes, format, arguments);
    va_end(arguments);
    Trace("ClsMessageView::Show(\"%s\")\n", (char const*)message);
    // An empty message shows nothing and still reports success.
    if (message.IsEmpty())
        return true;
    if (!s_pSingleton) {
        s_pSingleton = ClsPointer<ClsMessageView>(new ClsMessageView);
        s_pSingleton->m_ok.SetCallback(s_pSingleton, ViewCallback(&ClsMessageView::OnOK));
    }
    ClsMessageView& box = *s_pSingleton;
    bool pushed = false;
    // Pushed only when not already up and a default modal exists; without one the box's fields are
    // set but nothing shows.
    if (!box.GetParent() && s_pDefaultModal) {
        pushed = s_pDefaultModal->PushModal(s_pSingleton);
        ClsKeyboardManager::GetSingleton()->AddResponder(&box, false);
    }
    box.m_title = ClsString(title ? title : "");
    // A link belongs to the message it was set for: a later message must not open an earlier one's page, nor
    // hand the keys to an earlier form.
    box.m_url = ClsString();
    box.m_pReturnForm.Free();
    box.m_pReturnField = nullptr;
    // A box pushed again with the text it had would otherwise stay unlaid: a 0 × 0 modal that swallows input.
    if (message != box.m_message.GetText() || pushed) {
        box.m_message = message;
        if (box.GetParent()) {
            box.Layout();
            box.SetChanged(true);
        }
    }
    return true;
}

void ClsMessageView::Layout()
{
    ClsPointer<ClsView> const parent = GetParent();
    // Expects a parent; Show calls this only when the box has one.
    int const parentWidth = int(parent->GetWidth().FinalValue());
    int const parentHeight = int(parent->GetHeight().FinalValue());
    // A message 800 wide in a parent 1000 wide gives min(830, 970) = 830, then clamped into 300 to
    // 600, so 600.
    int width = std::min(m_message.Width() + 2 * s_margin, parentWidth - 2 * s_margin);
    width = std::max(std::min(width, s_width_max), s_width_min);
    // Wrapped text height plus 16 for the title, 40 for the button and 2 × (20 + 15) for gaps and
    // margins: text + 126.
    int const height = m_messageFont.HeightWrapped(m_message.GetText(), width - 2 * s_margin) + s_text_size
        + s_button_height + 2 * (s_gap + s_margin);
    SetSize(width, height, 0, animationEaseOut, 1.2);
    SetPosition((parentWidth - width) / 2, (parentHeight - height) / 2, 0, animationEaseOut, 1.2);
    m_ok.SetPosition((width - s_button_width) / 2, height - (s_margin + s_button_height), 0, animationEaseOut, 1.2);
}

bool ClsMessageView::Free()
{
    if (!s_pSingleton)
        return true;
    ReleaseAfterMessage(s_pSingleton);
    // The local pointer holds the box while Dismiss runs after the static one is dropped.
    ClsPointer<ClsMessageView> const box = s_pSingleton;
    s_pSingleton.Free();
    box->Dismiss();
    return true;
}

bool ClsMessageView::SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    if (!s_pSingleton)
        return false;
    return s_pSingleton->m_ok.SetCallback(target, callback);
}

bool ClsMessageView::SetUrl(ClsString const& url)
{
    if (!s_pSingleton)
        return false;
    s_pSingleton->m_url = url;
    return true;
}

bool ClsMessageView::ReturnFocusTo(ClsPointer<ClsView> form, ClsFocusView* field)
{
    if (!s_pSingleton)
        return false;
    s_pSingleton->m_pReturnForm = form.Weak();
    s_pSingleton->m_pReturnField = field;
    return true;
}

bool ClsMessageView::isShown()
{
    return s_pSingleton && s_pSingleton->GetParent();
}

void ClsMessageView::Dismiss()
{
    if (ClsPointer<ClsView> const parent = GetParent()) {
        parent->RemoveModal(GetThis());
        parent->SetChanged(true);
    }
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
}

bool ClsMessageView::OnOK(ClsPointer<ClsView>)
{
    Dismiss();
    // Read before the members are cleared, so the box holds no return target after this OK.
    ClsPointer<ClsView> const form = m_pReturnForm;
    ClsFocusView* const field = m_pReturnField;
    m_pReturnForm.Free();
    m_pReturnField = nullptr;
    // Focus goes back only while the form is still up and a field was given.
    if (form && form->GetParent() && field)
        field->SetFocus();
    return true;
}

bool ClsMessageView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    ClsAnimatedValue const opaque = AtOnce(255);
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, s_background_colour, opaque));
    node.Add(new ClsFontDraw(
        m_titleFont, m_title.GetText(), AtOnce((width - m_title.Width()) / 2), s_margin, s_main_colour, opaque, 0, 0));
    // The message starts below the title: 16 + 15 + 20 = 51.
    node.Add(new ClsFontWrappedDraw(m_messageFont, m_message.GetText(), s_margin, s_text_size + s_margin + s_gap,
        s_text_colour, opaque, 0, width - 2 * s_margin, kAlignLeft));
    return false;
}

bool ClsMessageView::OverLink(int x, int y) const
{
    if (m_url.IsEmpty())
        return false;
    int const left = int(m_ok.GetX().FinalValue());
    int const top = int(m_ok.GetY().FinalValue());
    // The OK button's own rectangle is left out, so pressing OK never opens the link.
    bool const overButton = x >= left && x < left + int(m_ok.GetWidth().FinalValue()) && y >= top
        && y < top + int(m_ok.GetHeight().FinalValue());
    return !overButton;
}

bool ClsMessageView::IsClickable(int x, int y)
{
    return OverLink(x, y);
}

bool ClsMessageView::OnClick(int x, int y)
{
    return OverLink(x, y) && openURL(m_url);
}

bool ClsMessageView::OnSetCursor(int x, int y, eCursor& cursor)
{
    if (!OverLink(x, y))
        return false;
    cursor = cursorPointingHand;
    return true;
}

bool ClsMessageView::OnKey(eKey key, bool, bool)
{
    if (key != keyReturn && key != keyEscape)
        return false;
    // Return and Escape both press OK, so either one closes the box through the button's callback.
    return m_ok.Activate();
}

bool ClsMessageView::OnString(ClsString const&)
{
    // Typed text and commands are not taken, so they go on to the other responders.
    return false;
}

bool ClsMessageView::OnCommand(eCommand, ClsString&)
{
    return false;
}

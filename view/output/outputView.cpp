#include "view/output/outputView.h"

#include "app/corePlayer.h"
#include "app/settingsTable.h"
#include "core/base/trace.h"
#include "data/utilities.h"
#include "gui/views/atOnce.h"
#include "gui/views/platformServices.h"

#include <algorithm>
#include <vector>

namespace {

template <typename Child> ClsPointer<ClsView> AsView(ClsPointer<Child> const& child)
{
    return ClsPointer<ClsView>(child);
}

bool SamePages(ClsList<ClsString> const& a, ClsList<ClsString> const& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (auto *x = a.GetHead(), *y = b.GetHead(); x; x = x->next, y = y->next) {
        if (!(x->data == y->data))
            return false;
    }
    return true;
}

// Every output view made and not yet destroyed: the previews show pictures in the output window's proportions,
// and hear from it when its size changes.
std::vector<ClsOutputView*>& OutputViews()
{
    static std::vector<ClsOutputView*> s_views;
    return s_views;
}

} // namespace

bool (*ClsOutputView::s_pIsUsingWireless)() = isUsingWireless;
ClsMessageLoop* ClsOutputView::s_pMessageLoop = nullptr;

ClsOutputView::~ClsOutputView()
{
    Free();
    std::erase(OutputViews(), this);
}

bool ClsOutputView::Init(bool external)
{
    m_bExternal = external;
    if (std::find(OutputViews().begin(), OutputViews().end(), this) == OutputViews().end())
        OutputViews().push_back(this);
    if (external) {
        setSmoothChanges(setting::smoothChanges.Get());
    }
    ClsCorePlayer::GetSingleton()->AddDisplay(this);
    ClsDisplayManager::GetSingleton()->AddDisplay(this);
    return true;
}

// The player goes with the first output view to go; the others find none, so none stays registered with it.
// After the application's exit the broadcaster is gone too, and a view destroyed then has nothing to leave.
bool ClsOutputView::Free()
{
    ClsCorePlayer::Free();
    for (auto const& child : m_backgrounds)
        child->Free();
    for (auto const& child : m_texts)
        child->Free();
    for (auto const& child : m_nextTexts)
        child->Free();
    for (auto const& child : m_ccliTexts)
        child->Free();
    m_probe.Free();
    m_bProbeLoaded = false;
    if (ClsDisplayManager* broadcaster = ClsDisplayManager::GetSingleton())
        broadcaster->RemoveDisplay(this);
    return true;
}

bool ClsOutputView::setShowText(bool show)
{
    if (show == m_bShowText)
        return true;
    m_bShowText = show;
    double const alpha = show ? 1.0 : 0.0;
    if (!m_texts.IsEmpty())
        m_texts.GetTail()->data->SetAlpha(alpha, m_nTransitionTime, animationLinear, kEaseBase);
    if (!m_nextTexts.IsEmpty())
        m_nextTexts.GetTail()->data->SetAlpha(alpha, m_nTransitionTime, animationLinear, kEaseBase);
    SetChanged(true);
    return true;
}

bool ClsOutputView::setShowChords(bool show)
{
    if (show == m_bShowChords)
        return true;
    m_bShowChords = show;
    // The chord line changes the layout.
    MeasureTextSize();
    if (!m_texts.IsEmpty()) {
        FadeOut(m_texts.GetTail()->data);
        // Nothing shown, nothing to show again: an empty child would never be told to leave.
        if (m_strText.HasContent())
            FadeIn(m_texts, NewTextChild());
        StartTimer();
    }
    SetChanged(true);
    return true;
}

bool ClsOutputView::setSmoothChanges(long value)
{
    bool const smooth = value == 2 || (value == 1 && !s_pIsUsingWireless());
    m_nTransitionTime = smooth ? kSmoothTransitionMs : 0;
    return true;
}

bool ClsOutputView::setBrightness(double brightness)
{
    if (brightness == m_dBrightness)
        return true;
    m_dBrightness = brightness;
    for (auto const& child : m_backgrounds)
        child->SetBrightness(brightness);
    return true;
}

ClsOutputView::Area ClsOutputView::TextArea(int width, int height) const
{
    // A preview shows a picture or video in the output window's frame, black beside it; the texts stand where
    // the window has them, inside that frame.
    ClsBackgroundView::Placed frame { 0, 0, width, height };
    if (!m_backgrounds.IsEmpty())
        frame = m_backgrounds.GetTail()->data->ShownFrame(width, height);
    Area area;
    area.left = int(float(frame.width) * m_fMarginLeft);
    int const right = int(float(frame.width) * m_fMarginRight);
    area.top = int(float(frame.height) * m_fMarginTop);
    int const bottom = int(float(frame.height) * m_fMarginBottom);
    area.width = frame.width - (area.left + right);
    area.height = frame.height - (area.top + bottom);
    area.left += frame.x;
    area.top += frame.y;
    return area;
}

ClsOutputView::Area ClsOutputView::CurrentArea() const
{
    return TextArea(Width(), Height());
}

ClsOutputView::Rect ClsOutputView::TextRect(Area const& area) const
{
    int bottom = area.top + area.height - m_nNextLineHeight;
    // The credit block reaches three lines above the next-text line: while a credit shows, the text ends where
    // the credit starts, so no page at any size is drawn over it.
    if (m_strCcliText.HasContent() && !m_ccliTexts.IsEmpty()) {
        Rect const credit = CcliRect(area);
        bottom = std::min(bottom, credit.y + credit.height - m_ccliTexts.GetTail()->data->DrawnHeight());
    }
    return { area.left, area.top, area.width, std::max(0, bottom - area.top) };
}

ClsOutputView::Rect ClsOutputView::NextTextRect(Area const& area) const
{
    return { area.left + m_nNextIndent, area.top + area.height - m_nNextLineHeight, area.width - m_nNextIndent,
        m_nNextLineHeight };
}

ClsOutputView::Rect ClsOutputView::CcliRect(Area const& area) const
{
    return { area.left, area.top + area.height - 4 * m_nNextLineHeight, 4 * m_nNextIndent, 4 * m_nNextLineHeight };
}

namespace {

template <typename Rect> void Place(ClsView& view, Rect const& rect)
{
    PlaceAtOnce(view, rect.x, rect.y, rect.width, rect.height);
}

} // namespace

void ClsOutputView::ScreenSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (m_bExternal)
        return;
    for (ClsOutputView const* view : OutputViews()) {
        if (view->m_bExternal) {
            width = view->Width();
            height = view->Height();
            return;
        }
    }
}

void ClsOutputView::FitBackgroundsToScreen()
{
    Area const before = CurrentArea();
    int width, height;
    ScreenSize(width, height);
    for (auto const& child : m_backgrounds)
        child->SetScreenSize(width, height);
    LayOutAgainWhenMoved(before);
}

void ClsOutputView::LayOutAgainWhenMoved(Area const& before)
{
    if (!(CurrentArea() == before))
        OnResize(Width(), Height());
}

bool ClsOutputView::OnResize(int width, int height)
{
    if (m_bExternal) {
        for (ClsOutputView* view : OutputViews())
            view->FitBackgroundsToScreen();
    }
    Area const area = TextArea(width, height);
    m_nNextIndent = area.width / 5;
    m_nNextTextSize = area.width / ClsTextView::kWidthPerSmallestSize;
    m_nNextLineHeight = int(m_nNextTextSize * 1.5);
    for (auto const& child : m_backgrounds)
        PlaceAtOnce(*child, 0, 0, width, height);
    for (auto const& child : m_nextTexts) {
        Place(*child, NextTextRect(area));
        child->SetTextSize(m_nNextTextSize);
    }
    // Before the texts: where the credit now starts decides where they end.
    for (auto const& child : m_ccliTexts) {
        Place(*child, CcliRect(area));
        child->SetTextSize(m_nNextTextSize);
    }
    for (auto const& child : m_texts)
        Place(*child, TextRect(area));
    MeasureTextSize();
    for (auto const& child : m_texts) {
        child->setTextSize(m_nTextSize);
        child->setText(m_strText, true);
    }
    SetChanged(true);
    return true;
}

bool ClsOutputView::OnSetCursor(int, int, eCursor& cursor)
{
    cursor = m_bExternal ? cursorHidden : cursorArrow;
    return true;
}

void ClsOutputView::MeasureTextSize()
{
    if (!m_bProbeLoaded || !(m_strProbeFont == m_strFont)) {
        m_bProbeLoaded = m_probe.setFont(m_strFont);
        m_strProbeFont = m_strFont;
    }
    Rect const rect = TextRect(CurrentArea());
    m_probe.SetSize(rect.width, rect.height, 0, animationEaseOut, kEaseBase);
    m_probe.setChords(m_bShowChords);
    m_probe.setKey(m_nPitch - m_nCapo, m_bSharp);
    // From the base sizes, as a probe made afresh starts.
    m_probe.setTextSize(ClsTextView::kMainFontSize);
    m_probe.setTextSize(m_pages, float(m_dTextScale));
    m_probe.getTextSize(m_nTextSize);
    // Back at the base sizes the probe keeps the fonts every new text child starts from open, so a song
    // start does not open and close the font files.
    m_probe.setTextSize(ClsTextView::kMainFontSize);
}

ClsPointer<ClsTextViewEx> ClsOutputView::NewTextChild()
{
    ClsPointer<ClsTextViewEx> child(new ClsTextViewEx);
    child->Init(m_strFont);
    Place(*child, TextRect(CurrentArea()));
    child->setColour(m_foreground);
    child->setAlign(m_nAlign);
    child->setChords(m_bShowChords);
    child->setKey(m_nPitch - m_nCapo, m_bSharp);
    if (m_nTextSize != 0) {
        child->setTextSize(m_nTextSize);
    } else {
        child->setTextSize(m_pages, float(m_dTextScale));
        child->getTextSize(m_nTextSize);
    }
    child->setText(m_strText, true);
    return child;
}

ClsPointer<ClsNextTextViewEx> ClsOutputView::NewNextTextChild(bool firstLineOnly, ClsString const& text)
{
    ClsPointer<ClsNextTextViewEx> child(new ClsNextTextViewEx);
    child->Init(firstLineOnly, m_strFont, m_nNextTextSize);
    Area const area = CurrentArea();
    Place(*child, firstLineOnly ? NextTextRect(area) : CcliRect(area));
    child->SetText(text);
    child->SetColour(m_foreground);
    return child;
}

template <typename Child> void ClsOutputView::FadeOut(ClsPointer<Child> const& child)
{
    child->SetAlpha(0.0, m_nTransitionTime, animationLinear, kEaseBase);
    child->m_bLeaving = true;
}

template <typename Child>
void ClsOutputView::FadeIn(ClsList<ClsPointer<Child>>& children, ClsPointer<Child> const& child)
{
    child->SetAlpha(0.0, 0, animationEaseOut, kEaseBase);
    child->SetAlpha(m_bShowText ? 1.0 : 0.0, m_nTransitionTime, animationLinear, kEaseBase);
    child->m_bLeaving = false;
    AddChild(AsView(child));
    children.AddTail(child);
}

template <typename Child, typename Make>
void ClsOutputView::Replace(ClsString& field, ClsString const& text, ClsList<ClsPointer<Child>>& children, Make make)
{
    if (text == field)
        return;
    if (field.HasContent() && !children.IsEmpty())
        FadeOut(children.GetTail()->data);
    field = text;
    if (text.HasContent())
        FadeIn(children, make());
    StartTimer();
    SetChanged(true);
}

void ClsOutputView::StartTimer()
{
    if (m_timer.IsRunning() || !s_pMessageLoop)
        return;
    if (!m_timer.Start(s_pMessageLoop, this, 0, nullptr, kRemovalTickMs))
        Trace("Error: The output view's removal timer did not start\n");
}

void ClsOutputView::setTextSize(ClsList<ClsString> const& pages)
{
    m_pages = pages;
    MeasureTextSize();
}

void ClsOutputView::textChanged(ClsString const& text)
{
    Replace(m_strText, text, m_texts, [this] { return NewTextChild(); });
}

void ClsOutputView::nextTextChanged(ClsString const& text)
{
    Replace(m_strNextText, text, m_nextTexts, [this, &text] { return NewNextTextChild(true, text); });
}

void ClsOutputView::ccliChanged(ClsString const& text)
{
    Rect const before = TextRect(CurrentArea());
    Replace(m_strCcliText, text, m_ccliTexts, [this, &text] { return NewNextTextChild(false, text); });
    if (!(TextRect(CurrentArea()) == before))
        FitTextAgain();
}

void ClsOutputView::FitTextAgain()
{
    MeasureTextSize();
    // A text fading out keeps the place it had: it is on its way.
    if (m_strText.IsEmpty() || m_texts.IsEmpty())
        return;
    ClsTextViewEx& current = *m_texts.GetTail()->data;
    Place(current, TextRect(CurrentArea()));
    current.setTextSize(m_nTextSize);
    current.setText(m_strText, true);
}

void ClsOutputView::backgroundChanged(ClsString const& name, colourRGB const& from, colourRGB const& to)
{
    Area const before = CurrentArea();
    ClsPointer<ClsView> old;
    if (!m_backgrounds.IsEmpty()) {
        ClsPointer<ClsBackgroundViewEx> const& last = m_backgrounds.GetTail()->data;
        FadeOut(last);
        old = AsView(last);
    } else {
        // Beneath the texts already shown, not over them.
        for (ClsPointer<ClsView> const& entry : GetChildren()) {
            if (entry) {
                old = entry;
                break;
            }
        }
    }
    ClsPointer<ClsBackgroundViewEx> child(new ClsBackgroundViewEx);
    child->Init();
    PlaceAtOnce(*child, 0, 0, Width(), Height());
    int screenWidth, screenHeight;
    ScreenSize(screenWidth, screenHeight);
    child->SetScreenSize(screenWidth, screenHeight);
    if (name.HasContent())
        child->SetImageOrVideo(name);
    else
        child->SetGradFill(from, to);
    child->SetBrightness(m_dBrightness);
    child->m_bLeaving = false;
    AddChild(AsView(child), old);
    m_backgrounds.AddTail(child);
    LayOutAgainWhenMoved(before);
    SetChanged(true);
    StartTimer();
}

void ClsOutputView::foregroundChanged(colourRGB const& colour, ClsString const& font, long align, float size)
{
    ClsColour const foreground(colour);
    if (!(foreground == m_foreground) || align != m_nAlign) {
        m_foreground = foreground;
        m_nAlign = align;
        if (!m_texts.IsEmpty()) {
            ClsTextViewEx& current = *m_texts.GetTail()->data;
            current.setColour(m_foreground);
            current.setAlign(m_nAlign);
        }
        SetChanged(true);
    }
    if (font == m_strFont && double(size) == m_dTextScale)
        return;
    m_strFont = font;
    m_dTextScale = size;
    if (!m_texts.IsEmpty()) {
        MeasureTextSize();
        ClsTextViewEx& current = *m_texts.GetTail()->data;
        current.HoldChanges();
        current.setFont(m_strFont);
        current.setTextSize(m_nTextSize);
        current.setText(m_strText, true);
        current.ReleaseChanges();
    }
    SetChanged(true);
}

void ClsOutputView::marginsChanged(float left, float right, float top, float bottom)
{
    if (left == m_fMarginLeft && right == m_fMarginRight && top == m_fMarginTop && bottom == m_fMarginBottom)
        return;
    m_fMarginLeft = left;
    m_fMarginRight = right;
    m_fMarginTop = top;
    m_fMarginBottom = bottom;
    OnResize(Width(), Height());
}

void ClsOutputView::keyChanged(ClsString const& key, int pitch, int capo)
{
    // The key as it sounds, transposed in its own spelling, decides how the chords are spelt.
    bool const sharp = keyToSharp(codeToChord(chordToCode(key), pitch + capo, keyToSharp(key)));
    if (pitch == m_nPitch && capo == m_nCapo && sharp == m_bSharp)
        return;
    m_nPitch = pitch;
    m_nCapo = capo;
    m_bSharp = sharp;
    if (!m_texts.IsEmpty())
        m_texts.GetTail()->data->setKey(m_nPitch - m_nCapo, m_bSharp);
    SetChanged(true);
}

void ClsOutputView::slideChanged(ClsPointer<ClsSlide> slide, int page)
{
    ClsCorePlayer* player = ClsCorePlayer::GetSingleton();
    // While the running order is live the congregation's screen shows its item alone: an editor's drafts, and
    // the end of them, stay on the operator's previews.
    if (m_bExternal && player && player->isLive())
        return;
    // The draft is over: the view shows again what the player has every output show, the live item included,
    // rather than a blank the output window does not show.
    if (!slide && player) {
        player->Resend(*this);
        return;
    }
    long const align = slide ? slide->align : setting::align.Get();
    if (align != m_nAlign) {
        m_nAlign = align;
        if (!m_texts.IsEmpty())
            m_texts.GetTail()->data->setAlign(m_nAlign);
    }
    if (!slide) {
        if (!m_pages.IsEmpty())
            setTextSize(ClsList<ClsString>());
        if (m_strText.HasContent())
            textChanged(ClsString());
        return;
    }
    ClsList<ClsString> const& pages = slide->GetPages();
    if (!SamePages(pages, m_pages))
        setTextSize(pages);
    ClsString const text = slide->GetPage(page);
    if (!(text == m_strText))
        textChanged(text);
}

namespace {

// Whether a child whose fade has ended goes: a background once faded out, a text once told to leave.
bool Departs(ClsBackgroundViewEx const& child)
{
    return child.GetAlpha().FinalValue() == 0.0;
}
template <typename Child> bool Departs(Child const& child)
{
    return child.m_bLeaving;
}

} // namespace

template <typename Child> bool ClsOutputView::RemoveFaded(ClsList<ClsPointer<Child>>& children)
{
    bool busy = false;
    for (auto* node = children.GetHead(); node;) {
        auto* next = node->next;
        Child const& child = *node->data;
        if (!child.GetAlpha().IsFinished()) {
            // The fade advances as the tree is drawn again.
            SetChanged(true);
            busy = true;
        } else if (Departs(child)) {
            RemoveChild(AsView(node->data));
            children.Remove(node);
        }
        node = next;
    }
    return busy;
}

bool ClsOutputView::OnMessage(int, void*)
{
    bool busy = RemoveFaded(m_backgrounds);
    busy = RemoveFaded(m_texts) || busy;
    busy = RemoveFaded(m_nextTexts) || busy;
    busy = RemoveFaded(m_ccliTexts) || busy;
    if (!busy)
        m_timer.Stop();
    return true;
}

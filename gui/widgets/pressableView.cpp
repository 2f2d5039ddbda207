#include "gui/widgets/pressableView.h"

#include "gui/graphics/shapeDraw.h"
#include "gui/views/atOnce.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/buttonView.h"

template <typename Base>
ClsPressableView<Base>::ClsPressableView(int hoverLevel)
    : m_hotLevel(AtOnce(0))
    , m_nHoverLevel(hoverLevel)
{
}

template <typename Base> bool ClsPressableView<Base>::OnHot()
{
    if (IsEnabled())
        Highlight();
    return true;
}

template <typename Base> bool ClsPressableView<Base>::OnCool()
{
    // A view taken off the screen drops its highlight at once: a fade would still be running where it shows
    // next.
    if (!this->IsShown()) {
        m_hotLevel = 0.0;
        this->SetChanged(true);
    } else if (FadeOut(m_hotLevel)) {
        this->SetChanged(true);
    }
    return true;
}

template <typename Base> bool ClsPressableView<Base>::OnShow(bool shown)
{
    if (!shown && m_hotLevel.FinalValue() != 0) {
        m_hotLevel = 0.0;
        this->SetChanged(true);
    }
    return Base::OnShow(shown);
}

template <typename Base> bool ClsPressableView<Base>::IsClickable(int, int)
{
    return IsEnabled();
}

template <typename Base> bool ClsPressableView<Base>::OnClick(int, int)
{
    return Press();
}

template <typename Base>
bool ClsPressableView<Base>::ChangeCallback(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    if (!m_callback.Set(target, callback))
        return false;
    if (!callback)
        FadeOut(m_hotLevel);
    this->SetChanged(true);
    return true;
}

template <typename Base> void ClsPressableView<Base>::Highlight()
{
    FadeTo(m_hotLevel, m_nHoverLevel);
    this->SetChanged(true);
}

template <typename Base> void ClsPressableView<Base>::Flash()
{
    m_hotLevel = 0.0;
    // Lit again only under the pointer: a press by the keyboard left the highlight on with nothing over the
    // view to take it off, and a form or screen showing the view next drew it lit.
    if (hasPointer() && this->IsHot())
        FadeTo(m_hotLevel, m_nHoverLevel);
    this->SetChanged(true);
}

template <typename Base> bool ClsPressableView<Base>::Press()
{
    if (!IsEnabled())
        return true;
    Flash();
    return CallBack();
}

template <typename Base> bool ClsPressableView<Base>::CallBack() const
{
    return m_callback.Call(this->GetThis().Counted());
}

template <typename Base> ClsAnimatedValue const& ClsPressableView<Base>::CurrentHotLevel()
{
    m_hotLevel.DoAnimation();
    return m_hotLevel;
}

template <typename Base> bool ClsPressableView<Base>::AddHighlight(ClsViewDraw& node, int corner)
{
    ClsAnimatedValue const& level = CurrentHotLevel();
    node.Add(new ClsRoundedRectDraw(AtOnce(0), AtOnce(0), this->GetWidth(), this->GetHeight(),
        ClsButtonView::s_default_text_colour(), level, WidgetCorner(corner), 0));
    return !level.IsFinished();
}

template class ClsPressableView<ClsView>;
template class ClsPressableView<ClsFocusView>;

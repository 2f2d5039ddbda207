#include "view/operator/live/emptyView.h"

#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/atOnce.h"

namespace {

constexpr int kLogoWidth = 180;
// A signed-in operator's block: the logo and one button row below it.
constexpr int kSignedInOffset = -60;
constexpr int kButtonRoom = 80;

} // namespace

ClsEmptyView::~ClsEmptyView()
{
    RemoveAllChilds();
}

bool ClsEmptyView::Init()
{
    m_logo.Init(true);
    if (!m_logo.GetParent())
        AddChild(ClsPointer<ClsView>::NotOwning(&m_logo));
    return true;
}

bool ClsEmptyView::Free()
{
    return m_logo.Free();
}

bool ClsEmptyView::OnDraw(ClsViewDraw& node)
{
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(GetWidth().FinalValue()), int(GetHeight().FinalValue()),
        s_background_colour, AtOnce(255)));
    return true;
}

bool ClsEmptyView::OnResize(int width, int height)
{
    int const logoHeight = m_logo.GetHeightFromWidth(kLogoWidth);
    int const top = (kSignedInOffset + height - logoHeight - kButtonRoom) / 2;
    PlaceAtOnce(m_logo, (width - kLogoWidth) / 2, top, kLogoWidth, logoHeight);
    return true;
}

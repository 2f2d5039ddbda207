/*
 * Lays out the output window's root: the output view shrunk about the centre by the zoom, the logo
 * inside its lower-left corner, and black bars in the margin left over. OnResize and OnDraw
 * compute the same centred rectangle from the zoom, so the bars frame the output. Init must run
 * before layout, since it attaches both members as unowned children.
 */
#include "view/output/externalView.h"

#include "app/settingsTable.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/atOnce.h"

#include <cmath>

namespace {

} // namespace

ClsExternalView* ClsExternalView::s_pSingleton = nullptr;

ClsExternalView::ClsExternalView()
{
    s_pSingleton = this;
}

ClsExternalView::~ClsExternalView()
{
    if (s_pSingleton == this)
        s_pSingleton = nullptr;
    // The children are members: the tree's unowned links to them must not outlive them.
    RemoveAllChilds();
}

bool ClsExternalView::Init()
{
    m_output.Init(true);
    m_logo.Init(false);
    AddChild(ClsPointer<ClsView>::NotOwning(&m_output));
    AddChild(ClsPointer<ClsView>::NotOwning(&m_logo));
    double const zoom = setting::zoom.Get();
    // Anything outside 0 to 1, a not-a-number included, keeps the default 1.
    if (zoom >= 0.0 && zoom <= 1.0)
        m_dZoom = zoom;
    return true;
}

bool ClsExternalView::ShowLogo(bool show)
{
    m_logo.SetAlpha(show ? 1.0 : 0.0, kLogoFadeMs, animationEaseOut, kEaseBase);
    return true;
}

bool ClsExternalView::setZoom(double zoom)
{
    if (std::isnan(zoom) || zoom < 0.0 || zoom > 1.0 || zoom == m_dZoom)
        return false;
    m_dZoom = zoom;
    // The zoom changes the layout without the size changing, so it is laid out again at the
    // current final size.
    OnResize(int(GetWidth().FinalValue()), int(GetHeight().FinalValue()));
    SetChanged(true);
    return true;
}

bool ClsExternalView::OnResize(int width, int height)
{
    // For example, a width of 1920 at zoom 0.9 gives 1728, centred at x = 96.
    int const zoomedWidth = int(width * m_dZoom);
    int const zoomedHeight = int(height * m_dZoom);
    int const x = (width - zoomedWidth) / 2;
    int const y = (height - zoomedHeight) / 2;
    PlaceAtOnce(m_output, x, y, zoomedWidth, zoomedHeight);
    int const logoHeight = m_logo.GetHeightFromWidth(kLogoWidth);
    // The logo's bottom sits kLogoInset above the output's bottom.
    PlaceAtOnce(m_logo, x + kLogoInset, y + zoomedHeight - logoHeight - kLogoInset, kLogoWidth, logoHeight);
    return true;
}

bool ClsExternalView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    int const zoomedWidth = int(width * m_dZoom);
    int const zoomedHeight = int(height * m_dZoom);
    // At zoom 1 there is no margin and nothing is drawn.
    if (width <= zoomedWidth && height <= zoomedHeight)
        return true;
    int const barX = (width - zoomedWidth) / 2;
    int const barY = (height - zoomedHeight) / 2;
    ClsColour const black(colourRGB { 0, 0, 0 });
    auto bar = [&](int left, int top, int right, int bottom) {
        node.Add(new ClsRectDraw(AtOnce(left), top, AtOnce(right), bottom, black, AtOnce(255)));
    };
    // The top and bottom bars span the full width; the side bars fill only the band between them.
    bar(0, 0, width, barY);
    bar(0, barY, barX, height - barY);
    bar(width - barX, barY, width, height - barY);
    bar(0, height - barY, width, height);
    return true;
}

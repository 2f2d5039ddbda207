#include "view/output/logoView.h"

#include "core/base/directories.h"
#include "gui/graphics/displayPng.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"

#include <mutex>

namespace {

ClsRect PictureArea(ClsSurface const& picture)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    picture.Get(pixels, x1, y1, x2, y2, scale, stride);
    return picture.GetSize() == 0 ? ClsRect() : ClsRect(x1, y1, x2, y2);
}

// Every logo view shows the same picture, two of them before the windows' first frames: it is read once for the
// resources folder in use and copied.
bool ReadLogo(ClsSurface& logo)
{
    static std::mutex s_lock;
    static ClsString s_path;
    static ClsSurface s_read;
    ClsString const path = g_directoryResource + "logo.png";
    std::lock_guard<std::mutex> hold(s_lock);
    if (s_read.GetSize() == 0 || path != s_path) {
        ClsDisplayPng reader;
        if (!reader.OpenFile(path, s_read)) {
            s_read.Free();
            return false;
        }
        s_path = path;
    }
    return logo.AllocLike(s_read) && logo.CopyFrom(s_read);
}

} // namespace

bool ClsLogoView::Init(bool)
{
    // A failed read may leave a zeroed buffer: no picture at all is what the sizes and the drawing expect.
    if (!ReadLogo(m_logo))
        m_logo.Free();
    m_scaled.Free();
    return true;
}

int ClsLogoView::LogoWidth() const
{
    return PictureArea(m_logo).Width();
}

int ClsLogoView::LogoHeight() const
{
    return PictureArea(m_logo).Height();
}

int ClsLogoView::GetHeightFromWidth(int width) const
{
    int const logoWidth = LogoWidth();
    if (logoWidth == 0)
        return 0;
    return int(float(width) * float(LogoHeight()) / float(logoWidth));
}

int ClsLogoView::GetWidthFromHeight(int height) const
{
    int const logoHeight = LogoHeight();
    if (logoHeight == 0)
        return 0;
    return int(float(height) * float(LogoWidth()) / float(logoHeight));
}

bool ClsLogoView::OnResize(int, int)
{
    m_scaled.Free();
    SetChanged(true);
    return true;
}

bool ClsLogoView::OnDraw(ClsViewDraw& node)
{
    if (m_scaled.GetSize() == 0)
        m_scaled.ScaleFrom(m_logo, int(GetWidth().FinalValue()), int(GetHeight().FinalValue()), scale());
    if (m_scaled.GetSize() != 0)
        node.Add(new ClsSurfaceDraw(m_scaled, 0, 0, false));
    return true;
}

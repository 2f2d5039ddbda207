/*
 * Draws one slide background, dimmed by a brightness overlay. It can be a gradient, a coloured
 * tile with a centred label, or a picture or looping video shared through a ClsBackgroundHelper.
 * Each setter first calls SetNone, which undoes the previous kind; it gives back the helper, and
 * deletes it when no view still shows that name. A picture is scaled into a private surface
 * whenever the size, scale or helper's picture changes. The video renderer is sized and started or
 * stopped with the view's visibility. Pictures and videos keep the screen's proportions, with
 * black bars around them.
 */
#include "view/output/backgroundView.h"

#include "core/base/centredFit.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/graphics/videoDraw.h"
#include "gui/views/atOnce.h"

namespace {

ClsColour const g_black(colourRGB { 0, 0, 0 });

} // namespace

ClsBackgroundView::~ClsBackgroundView()
{
    // Gives the helper back, so the shared map never keeps a helper listing a destroyed view.
    SetNone();
}

bool ClsBackgroundView::SetNone()
{
    // Releases only what the current kind holds.
    switch (m_nKind) {
    case kindGradient:
        m_colourFrom = colourRGB {};
        m_colourTo = colourRGB {};
        break;
    case kindPicture:
        m_picture.Free();
        LetHelperGo();
        break;
    case kindVideo:
        // Stopped only when shown, matching OnShow, which starts it only then.
        if (IsShown())
            m_renderer->Stop();
        m_renderer->Destroy();
        // Trees drawn before keep the old renderer, now empty; this view starts afresh.
        m_renderer = std::make_shared<ClsVideoRenderer>();
        LetHelperGo();
        break;
    case kindTile:
        m_label = ClsString();
        m_label.setFont(ClsPointer<ClsDisplayFont>());
        m_font.Free();
        break;
    case kindNone:
        break;
    }
    m_nKind = kindNone;
    return true;
}

// The first view of a name creates its helper and starts the load or download. Later views join
// that helper, which may still be downloading.
void ClsBackgroundView::TakeHelper(ClsString const& name, bool video)
{
    m_strName = name;
    auto& map = ClsBackgroundHelper::ImageMap();
    ClsBackgroundHelper** found = map.Lookup(name);
    if (found) {
        m_pHelper = *found;
    } else {
        m_pHelper = new ClsBackgroundHelper;
        map.SetAt(name, m_pHelper);
        if (video)
            m_pHelper->SetVideo(name, true);
        else
            m_pHelper->SetImage(name, true);
    }
    // Registered in both cases, so the helper tells this view when the file arrives.
    m_pHelper->AddTarget(this);
}

void ClsBackgroundView::LetHelperGo()
{
    if (m_pHelper) {
        m_pHelper->RemoveTarget(this);
        // The last view to leave removes the helper from the map and deletes it, abandoning any
        // download under way.
        if (!m_pHelper->HasTargets()) {
            auto& map = ClsBackgroundHelper::ImageMap();
            ClsBackgroundHelper** found = map.Lookup(m_strName);
            // If the map holds a different helper under the name, nothing is deleted and Assert
            // reports it.
            if (found && *found == m_pHelper) {
                map.RemoveKey(m_strName);
                delete m_pHelper;
            } else {
                Assert("found", __FILE__, __LINE__);
            }
        }
        m_pHelper = nullptr;
    }
    m_strName.Free();
}

bool ClsBackgroundView::SetGradFill(colourRGB from, colourRGB to)
{
    SetNone();
    m_nKind = kindGradient;
    m_colourFrom = from;
    m_colourTo = to;
    SetChanged(true);
    return true;
}

bool ClsBackgroundView::SetImageOrVideo(ClsString const& name, bool flag)
{
    // Any name containing ".webm" anywhere counts as a video; all others go to SetImage.
    if (name.Find(".webm") != ClsString::NotFound)
        return SetVideo(name, flag);
    SetImage(name, flag);
    return false;
}

bool ClsBackgroundView::SetImage(ClsString const& name, bool)
{
    SetNone();
    m_nKind = kindPicture;
    TakeHelper(name, false);
    // A picture a shared helper already holds is scaled now; otherwise OnBackgroundChange scales
    // it when it arrives.
    if (m_pHelper->GetSurface().GetSize() != 0) {
        ScalePicture(Width(), Height());
        SetChanged(true);
    }
    return true;
}

bool ClsBackgroundView::SetVideo(ClsString const& name, bool)
{
    SetNone();
    m_nKind = kindVideo;
    TakeHelper(name, true);
    // The renderer reads from the helper's decoder, shared with every view of the same name.
    m_renderer->Init(m_pHelper->GetDecoder());
    // A view already shown starts at once, so it needs its size now rather than at the next show.
    SizeRenderer(Width(), Height());
    if (IsShown())
        m_renderer->Start();
    return true;
}

bool ClsBackgroundView::SetFolder(colourRGB colour, ClsString const& text, int size)
{
    SetNone();
    m_nKind = kindTile;
    m_colourFrom = colour;
    m_label = text;
    // Without the font the label gets no font and the view is not marked changed.
    m_font.Init(g_directoryResource + ClsView::s_font_name, size);
    if (m_font.IsInitialized()) {
        m_label.setFont(m_font);
        SetChanged(true);
    }
    return true;
}

bool ClsBackgroundView::SetBrightness(double brightness)
{
    if (brightness != m_dBrightness) {
        m_dBrightness = brightness;
        SetChanged(true);
    }
    return true;
}

bool ClsBackgroundView::SetScreenSize(int width, int height)
{
    // An unchanged screen size does no work.
    if (width == m_nScreenWidth && height == m_nScreenHeight)
        return true;
    m_nScreenWidth = width;
    m_nScreenHeight = height;
    // The frame of a picture or video depends on the screen's proportions, so it is redone.
    OnResize(Width(), Height());
    SetChanged(true);
    return true;
}

ClsBackgroundView::Placed ClsBackgroundView::Frame(int width, int height) const
{
    // The largest rectangle in the screen's proportions that fits inside the view, centred; the
    // rest shows as black bars.
    return CentredFit(width, height, m_nScreenWidth, m_nScreenHeight, fitInside);
}

ClsBackgroundView::Placed ClsBackgroundView::ShownFrame(int width, int height) const
{
    // Gradients and tiles fill the whole view.
    if (m_nKind == kindPicture || m_nKind == kindVideo)
        return Frame(width, height);
    return Placed { 0, 0, width, height };
}

void ClsBackgroundView::ScalePicture(int width, int height)
{
    // Without a helper there is no source picture.
    if (!m_pHelper)
        return;
    Placed const frame = Frame(width, height);
    unsigned char* pixels;
    int x1, y1, x2, y2, pictureScale;
    unsigned long stride;
    // x2 and y2 serve as the source's width and height in the cover fit.
    m_pHelper->GetSurface().Get(pixels, x1, y1, x2, y2, pictureScale, stride);
    // Covering the frame in the picture's own proportions: a picture is cut, never stretched.
    Placed const cover = CentredFit(frame.width, frame.height, x2, y2, fitCover);
    // When the source already has the frame's proportions, one scale goes straight to the frame
    // size.
    if (cover.width == frame.width && cover.height == frame.height) {
        m_picture.ScaleFrom(m_pHelper->GetSurface(), frame.width, frame.height, scale());
        return;
    }
    // Scaled whole, then cut to the frame, so each frame drawn copies only what shows.
    ClsSurface scaled;
    if (!scaled.ScaleFrom(m_pHelper->GetSurface(), cover.width, cover.height, scale()))
        return;
    int scaledScale;
    scaled.Get(pixels, x1, y1, x2, y2, scaledScale, stride);
    ClsSurface shown;
    // A view onto the scaled pixels, shifted by the cover's offset, so the copy takes only the
    // part inside the frame.
    shown.Set(pixels, -cover.x, -cover.y, frame.width - cover.x, frame.height - cover.y, scaledScale, stride);
    // A failed allocation leaves m_picture empty, which OnDraw shows as black.
    if (m_picture.Alloc(frame.width, frame.height, scale(), 0))
        m_picture.CopyFrom(shown);
}

void ClsBackgroundView::SizeRenderer(int width, int height)
{
    Placed const frame = Frame(width, height);
    // The renderer works in device pixels, so the frame is multiplied by the view's scale.
    m_renderer->Resize(frame.width * scale(), frame.height * scale());
}

bool ClsBackgroundView::OnShow(bool shown)
{
    // Only videos react to visibility; pictures stay scaled.
    if (m_nKind != kindVideo)
        return true;
    if (shown) {
        // Sized before starting, since the view may have changed size while hidden.
        SizeRenderer(Width(), Height());
        m_renderer->Start();
    } else {
        m_renderer->Stop();
    }
    return true;
}

bool ClsBackgroundView::OnResize(int width, int height)
{
    if (m_nKind == kindVideo)
        SizeRenderer(width, height);
    else if (m_nKind == kindPicture)
        ScalePicture(width, height);
    return true;
}

bool ClsBackgroundView::OnRescale()
{
    // A new scale changes the device size, so it is handled as a resize at the same logical size.
    return OnResize(Width(), Height());
}

bool ClsBackgroundView::OnBackgroundChange()
{
    // A video whose decoder opened late starts now if shown; a picture that has arrived is scaled
    // to this view.
    if (m_nKind == kindVideo && IsShown())
        m_renderer->Start();
    else if (m_nKind == kindPicture)
        ScalePicture(Width(), Height());
    SetChanged(true);
    return true;
}

bool ClsBackgroundView::OnDraw(ClsViewDraw& node)
{
    int const width = Width();
    int const height = Height();
    // At brightness 0 the content is skipped and only the black overlay is drawn.
    if (m_dBrightness > 0) {
        switch (m_nKind) {
        case kindGradient:
            node.Add(new ClsGradientFillDraw(height, ClsColour(m_colourFrom), ClsColour(m_colourTo), 255));
            break;
        case kindPicture: {
            Placed const frame = Frame(width, height);
            // Black goes behind a picture that is missing or narrower than the view.
            if (m_picture.GetSize() == 0 || frame.width != width || frame.height != height)
                node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, g_black, AtOnce(255)));
            if (m_picture.GetSize() != 0)
                node.Add(new ClsSurfaceDraw(m_picture, frame.x, frame.y, true));
            break;
        }
        case kindVideo: {
            Placed const frame = Frame(width, height);
            if (frame.width != width || frame.height != height)
                node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, g_black, AtOnce(255)));
            node.Add(new ClsVideoDraw(m_renderer, frame.x, frame.y, nullptr));
            break;
        }
        case kindTile:
            node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, ClsColour(m_colourFrom), AtOnce(255)));
            // The label is centred by its own width and the font's height.
            node.Add(new ClsFontDraw(m_font, m_label.GetText(), AtOnce((width - m_label.Width()) / 2),
                (height - m_font.Height()) / 2, ClsColour(colourRGB { 255, 255, 255 }), AtOnce(255), 0, 0));
            break;
        case kindNone:
            break;
        }
    }
    // The overlay's opacity is the missing brightness: 0.75 gives int(0.25 × 255) = 63, and 1.0 or
    // more draws no overlay.
    if (m_dBrightness < 1.0)
        node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, g_black, AtOnce(int((1 - m_dBrightness) * 255))));
    return true;
}

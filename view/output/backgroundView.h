// ClsBackgroundView: fills its rectangle with one background, darkened by a brightness factor: a vertical
// two-colour gradient, a picture, a looping video, or a coloured tile with a centred label. Pictures and
// videos are named relative to the support folder's "visual/" and loaded through the ClsBackgroundHelper
// shared by every view of that name; each view keeps its own copy of the picture at the size it shows it, so
// drawing never scales. A picture or video covers the screen in its own proportions, cut where it runs over,
// never stretched. The output view makes one per background change; the background chooser and the settings
// screens use it for thumbnails and previews. Loop thread only.
#pragma once

#include "core/base/centredFit.h"
#include "core/base/colourPacking.h"
#include "core/base/string2.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/surface.h"
#include "gui/video/videoDecoder.h"
#include "gui/views/view.h"
#include "view/output/backgroundHelper.h"

class ClsBackgroundView : public ClsView, public ClsBackgroundHelperTarget {
public:
    enum eKind : int { kindNone = 0, kindGradient = 1, kindPicture = 2, kindVideo = 3, kindTile = 4 };

    ClsBackgroundView() = default;
    // Drops the content first, so a destroyed view always lets its helper go.
    ~ClsBackgroundView() override;

    bool Init() { return true; }
    bool Free() { return SetNone(); }
    // Drops the current content and lets its helper go. True.
    bool SetNone();
    bool SetGradFill(colourRGB from, colourRGB to);
    // A name holding ".webm" anywhere (exactly so written) is a video, any other a picture. True for a video.
    bool SetImageOrVideo(ClsString const& name, bool flag = false);
    // Shows the picture of that name, at once when its helper has it, else once it arrives. True.
    bool SetImage(ClsString const& name, bool flag = false);
    // Plays the video of that name while the view is shown. True.
    bool SetVideo(ClsString const& name, bool flag = false);
    // A tile of the colour with the text centred in white, in the interface font at size. True.
    bool SetFolder(colourRGB colour, ClsString const& text, int size);
    // 1 full, 0 black; a change marks the view changed. True.
    bool SetBrightness(double brightness);
    // The size of the screen the background is shown on. A view of another shape than the screen, the
    // operator's preview, shows the screen's whole frame, as large as fits and centred, with black beside it.
    // 0 x 0, as at first: the frame is the view itself. True.
    bool SetScreenSize(int width, int height);

    eKind GetKind() const { return m_nKind; }
    double GetBrightness() const { return m_dBrightness; }
    ClsString const& GetName() const { return m_strName; }
    // The gradient's top and bottom, the tile's colour in the first.
    colourRGB const& GetColourFrom() const { return m_colourFrom; }
    colourRGB const& GetColourTo() const { return m_colourTo; }
    ClsSurface const& GetPicture() const { return m_picture; }
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }
    ClsBackgroundHelper* GetHelper() const { return m_pHelper; }
    ClsVideoRendererHandle const& GetRenderer() const { return m_renderer; }

    // Video: starts the renderer when shown, stops it when hidden.
    bool OnShow(bool shown) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool OnRescale() override;
    bool OnBackgroundChange() override;

    // A rectangle in the view's coordinates.
    using Placed = ClsPlacedRect;

    // Where a view of the size shows the screen: the frame for a picture or video, the view itself for what
    // fills it all (a gradient, a tile, nothing).
    Placed ShownFrame(int width, int height) const;

private:
    // The screen's frame in a view of the size: the view itself, or the screen's proportions fitted inside.
    Placed Frame(int width, int height) const;
    // Finds or makes the helper of the name, which loads it on creation, and joins its targets.
    void TakeHelper(ClsString const& name, bool video);
    void LetHelperGo();
    // The helper's picture covering the frame in its own proportions, centred and cut to the frame: a picture
    // of another shape than the screen is cut, never stretched.
    void ScalePicture(int width, int height);
    void SizeRenderer(int width, int height);
    int Width() const { return int(GetWidth().FinalValue()); }
    int Height() const { return int(GetHeight().FinalValue()); }

    eKind m_nKind = kindNone;
    colourRGB m_colourFrom {}; // the gradient's top, the tile's colour
    colourRGB m_colourTo {}; // the gradient's bottom
    ClsString m_strName; // the picture or video, and the helper's key in the image map
    ClsFontString m_label; // measured in m_font
    double m_dBrightness = 1.0;
    ClsBackgroundHelper* m_pHelper = nullptr; // shared through the image map, not owned
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    ClsSurface m_picture; // the helper's picture at the frame's size, as it covers the frame
    // Shared with the video nodes of the trees drawn from this view, so a render thread still drawing an
    // older tree never reads a renderer this view let go of.
    ClsVideoRendererHandle m_renderer = std::make_shared<ClsVideoRenderer>();
    ClsDisplayFont m_font; // the tile's label font
};

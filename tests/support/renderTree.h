// RenderTree: draws a view tree the way a display does, on the test thread. It makes the root node of
// w × h (alpha 1, at 0, 0, nothing animated), lets the root view fill it, and draws the tree into a guarded
// TestSurface with the clip given (the whole area by default), keeping the dirty rectangle and the next-frame
// time of that frame. DrawAgain draws the same tree once more, clipped to the last dirty area, as the render
// thread does after the fake clock moved. A second constructor takes a hand-built node tree.
//
// The render thread's fonts are freed when it goes, as a render thread frees them when its loop ends.
#pragma once

#include "gui/draw.h"
#include "gui/textDraw.h"
#include "gui/view.h"
#include "tests/support/testSurface.h"

#include <memory>
#include <optional>

class RenderTree {
public:
    RenderTree(
        ClsView& root, int width, int height, int scale = 1, std::optional<ClsRect> clip = std::nullopt, Rgba fill = {})
        : RenderTree(BuildFrom(root, width, height), width, height, scale, clip, fill)
    {
    }
    RenderTree(std::unique_ptr<ClsDraw> tree, int width, int height, int scale = 1,
        std::optional<ClsRect> clip = std::nullopt, Rgba fill = {})
        : surface(width, height, scale, fill)
        , m_tree(std::move(tree))
    {
        Draw(clip.value_or(ClsRect(0, 0, width, height)));
    }
    ~RenderTree() { ClsFontDrawCache::Free(); }
    RenderTree(RenderTree const&) = delete;
    RenderTree& operator=(RenderTree const&) = delete;

    // The next frame of the same tree, over the area the last one reported.
    void DrawAgain() { Draw(dirty); }
    // By value: the clip is often the last dirty area, which drawing starts afresh.
    void Draw(ClsRect clip)
    {
        surface.Remember();
        dirty.Clear();
        nextMs = 0;
        m_tree->Draw(surface.Surface(), 255, clip, dirty, nextMs);
    }
    ClsDraw& Tree() { return *m_tree; }

    // The root node a display makes for a window of that size, filled by the root view.
    static std::unique_ptr<ClsDraw> BuildFrom(ClsView& root, int width, int height)
    {
        ClsAnimatedValue opaque;
        opaque = 1;
        ClsAnimatedValue w;
        w = width;
        ClsAnimatedValue h;
        h = height;
        auto node = std::make_unique<ClsViewDraw>(opaque, ClsAnimatedValue(), ClsAnimatedValue(), w, h);
        root.Draw(*node);
        return node;
    }

    TestSurface surface;
    ClsRect dirty;
    int nextMs = 0;

private:
    std::unique_ptr<ClsDraw> m_tree;
};

// TreeFrames: the render thread's work on one draw tree, without a display: the root node a display makes for
// a window (alpha 1 at 0, 0, w × h, nothing animated) filled by the root view, then frame after frame drawn
// into a surface with the clip given, keeping each frame's dirty area and next-frame time. Tests draw through
// RenderTree (renderTree.h), which adds a guarded surface; the benchmarks draw through this directly.
#pragma once

#include "gui/graphics/draw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/view.h"

#include <memory>

class TreeFrames {
public:
    explicit TreeFrames(std::unique_ptr<ClsDraw> tree)
        : m_tree(std::move(tree))
    {
    }
    // The calling thread's fonts go with the frames, as a render thread's go when its loop ends.
    ~TreeFrames() { ClsFontDrawCache::Free(); }
    TreeFrames(TreeFrames const&) = delete;
    TreeFrames& operator=(TreeFrames const&) = delete;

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

    // One frame over the clip, taken by value: it is often the last dirty area, which drawing starts afresh.
    void Draw(ClsSurface const& surface, ClsRect clip)
    {
        dirty.Clear();
        nextMs = 0;
        m_tree->Draw(surface, 255, clip, dirty, nextMs);
    }
    // The next frame, over the area the last one reported.
    void DrawAgain(ClsSurface const& surface) { Draw(surface, dirty); }
    ClsDraw& Tree() { return *m_tree; }

    ClsRect dirty;
    int nextMs = 0;

private:
    std::unique_ptr<ClsDraw> m_tree;
};

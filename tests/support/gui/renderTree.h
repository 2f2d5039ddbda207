// RenderTree: draws a view tree the way a display does, on the test thread, into a guarded TestSurface. It
// builds the root node of w × h and lets the root view fill it (or takes a hand-built node tree), draws the
// first frame with the clip given (the whole area by default) and keeps that frame's dirty rectangle and
// next-frame time. DrawAgain draws the same tree once more, clipped to the last dirty area, as the render
// thread does after the fake clock moved. The thread's fonts go when it does.
#pragma once

#include "tests/support/gui/testSurface.h"
#include "tests/support/gui/treeFrames.h"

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
        , m_frames(std::move(tree))
    {
        Draw(clip.value_or(ClsRect(0, 0, width, height)));
    }

    static std::unique_ptr<ClsDraw> BuildFrom(ClsView& root, int width, int height)
    {
        return TreeFrames::BuildFrom(root, width, height);
    }

    void DrawAgain() { Draw(dirty); }
    void Draw(ClsRect clip)
    {
        surface.Remember();
        m_frames.Draw(surface.Surface(), clip);
        dirty = m_frames.dirty;
        nextMs = m_frames.nextMs;
    }
    ClsDraw& Tree() { return m_frames.Tree(); }

    TestSurface surface;
    ClsRect dirty;
    int nextMs = 0;

private:
    TreeFrames m_frames;
};

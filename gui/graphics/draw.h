// The draw tree: what the view tree describes itself as on every change, and what a display's render thread
// rasterises as often as its animations need without touching a view again. ClsDraw is the base of every
// node; ClsViewDraw is the container that stands for one view and clips, moves and fades its children. The
// leaf kinds live in shapeDraw.h, colourWheel.h, textDraw.h and videoDraw.h.
//
// A tree is built on the loop thread, handed to a display and from then on drawn by that display's render
// thread alone. So a node holds copies only (numbers, colours, strings, pictures, animated values with their
// queued animations): nothing counted by ClsPointer and nothing of the view tree.
//
// Every Draw reports two things up the tree. The next-frame time (nextMs): 0 no further frame, −1 at once,
// n > 0 after n ms; answers merge to the smallest non-zero one (MergeFrameDelay). And the dirty rectangle:
// what will change in the next frame, in the parent's coordinates. The clip goes down in each node's own
// coordinates; where it misses a node, the node's children get an inverted rectangle and draw nothing.
#pragma once

#include "core/base/list.h"
#include "gui/graphics/animatedValue.h"
#include "gui/graphics/rect.h"
#include "gui/graphics/surface.h"

class ClsDrawPrint;

// Merges a node's delay into the next-frame time: a time of 0 takes the delay, any other the smaller of the
// two, so −1 beats every positive delay. A delay of 0 asks for nothing and changes nothing.
void MergeFrameDelay(int& nextMs, int delay);

class ClsDraw {
public:
    ClsDraw() = default;
    virtual ~ClsDraw() = default;
    ClsDraw(ClsDraw const&) = delete;
    ClsDraw& operator=(ClsDraw const&) = delete;

    // The node's bounds; the base has none and answers false.
    virtual bool Size(int& x, int& y, int& width, int& height);
    // The simple form, for nodes that draw without looking at the clip: alpha is the parent's opacity,
    // 0-255. The base reports the misuse: every leaf overrides one of the two forms.
    virtual bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs);
    // The full form; the base calls the simple one and leaves clip and dirty alone.
    virtual bool Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs);

    // Mixes into print every value the node's pixels depend on, for a display to tell whether a new tree
    // draws the same here (drawDamage.h); false when the node cannot say, which the base answers.
    virtual bool Fingerprint(ClsDrawPrint& print) const;

    int GetFrameDelay() const { return m_nFrameDelay; }
    // For a node that may animate more slowly than the display's pace (a bar growing over minutes): a
    // positive delay in ms between its frames.
    void SetFrameDelay(int ms) { m_nFrameDelay = ms; }

protected:
    // Merged into nextMs while the node animates: −1 (draw again at once), the video node its frame time.
    int m_nFrameDelay = -1;
};

// Advances every animated value and colour given; true when any of them was animating. Every one advances,
// whatever the others said.
template <typename... Values> bool AdvanceAnimations(Values&... values)
{
    return (static_cast<int>(values.DoAnimation()) | ... | 0) != 0;
}

class ClsViewDraw : public ClsDraw {
public:
    ClsViewDraw(ClsAnimatedValue const& alpha, ClsAnimatedValue const& x, ClsAnimatedValue const& y,
        ClsAnimatedValue const& width, ClsAnimatedValue const& height);
    // Deletes every child.
    ~ClsViewDraw() override;

    // Appends a child and takes ownership of it. True.
    bool Add(ClsDraw* child);
    ClsList<ClsDraw*> const& GetChildren() const { return m_children; }

    // The rounded current position and size. True.
    bool Size(int& x, int& y, int& width, int& height) override;
    // Its own values, not its children's.
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    // Advances its values, reports its own motion as dirty (old and new bounds together), and draws the
    // children into a sub-surface at its position, faded by its alpha. A dirty area a child reports is
    // limited to this node's bounds; a child that asks for another frame without saying where makes the
    // whole visible part of this node dirty.
    bool Draw(
        ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs) override;

private:
    ClsAnimatedValue m_alpha; // 0-1
    ClsAnimatedValue m_x; // origin in the parent's coordinates
    ClsAnimatedValue m_y;
    ClsAnimatedValue m_width;
    ClsAnimatedValue m_height;
    ClsList<ClsDraw*> m_children; // owned, drawing order
};

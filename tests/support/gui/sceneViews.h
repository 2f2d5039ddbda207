// What tests and benchmarks build draw-tree scenes from: values set at once or moving, colours from bytes,
// and a view whose content is a function of the view and its node.
#pragma once

#include "gui/graphics/animatedValue.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/draw.h"
#include "gui/views/view.h"

#include <functional>

inline ClsColour Rgb(unsigned char r, unsigned char g, unsigned char b)
{
    return ClsColour(colourRGB { r, g, b });
}

// A value set at once, with nothing to animate.
inline ClsAnimatedValue Fixed(double value)
{
    ClsAnimatedValue fixed;
    fixed = value;
    return fixed;
}

// From one value to another, linearly over ms from now.
inline ClsAnimatedValue Moving(double from, double to, int ms)
{
    ClsAnimatedValue moving = Fixed(from);
    moving.AddAnimation(to, ms, animationLinear, 1.2);
    return moving;
}

class SceneView : public ClsView {
public:
    using Content = std::function<void(SceneView&, ClsViewDraw&)>;
    explicit SceneView(Content content = {})
        : m_content(std::move(content))
    {
    }
    bool OnDraw(ClsViewDraw& node) override
    {
        if (m_content)
            m_content(*this, node);
        return true;
    }
    int Width() const { return (int)GetWidth().FinalValue(); }
    int Height() const { return (int)GetHeight().FinalValue(); }

    // A value the content animates on its own, such as a text's opacity.
    ClsAnimatedValue fade = Fixed(255);

private:
    Content m_content;
};

// A scene view placed and sized at once.
inline ClsPointer<SceneView> MakeSceneView(int x, int y, int width, int height, SceneView::Content content = {})
{
    ClsPointer<SceneView> view(new SceneView(std::move(content)));
    view->SetPosition(x, y, 0, animationEaseOut, 1.2);
    view->SetSize(width, height, 0, animationEaseOut, 1.2);
    return view;
}

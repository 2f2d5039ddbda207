// InputProbe: a view for the tests of input routing and of the views built on it. It writes each pointer hook
// it hears into a shared log as "name Hook x,y" (with the drag offset, the velocity or the wheel delta where the
// hook has one), answers as its flags say, and runs an optional action inside OnClick, OnDrag and OnRelease,
// for tests of views that change the tree from their own hooks.
#pragma once

#include "gui/views/view.h"

#include <functional>
#include <string>
#include <vector>

class InputProbe : public ClsView {
public:
    using Log = std::vector<std::string>;

    InputProbe(std::string name, Log& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }

    bool IsDraggable(int, int) override { return draggable; }
    bool IsClickable(int, int) override { return clickable; }
    bool OnHot() override { return Note("OnHot"); }
    bool OnCool() override { return Note("OnCool"); }
    bool OnMouseDown(int x, int y) override { return Note("OnMouseDown", x, y) && takesDown; }
    bool OnMouseMove(int x, int y) override { return Note("OnMouseMove", x, y) && takesMove; }
    bool OnMouseUp(int x, int y) override { return Note("OnMouseUp", x, y) && takesUp; }
    bool OnClick(int x, int y) override
    {
        Note("OnClick", x, y);
        if (onClick)
            onClick();
        return true;
    }
    bool OnDrag(int x, int y, int dx, int dy) override
    {
        // Appended piece by piece: g++ 12 at -O3 takes " " + a temporary for an overlapping copy (-Wrestrict).
        std::string motion(" ");
        motion += std::to_string(dx);
        motion += ',';
        motion += std::to_string(dy);
        Note("OnDrag", x, y, motion);
        if (onDrag)
            onDrag();
        return true;
    }
    bool OnRelease(int x, int y, float vx, float vy) override
    {
        Note("OnRelease", x, y, " " + Number(vx) + "," + Number(vy));
        if (onRelease)
            onRelease();
        return true;
    }
    bool OnScroll(int delta) override
    {
        m_log.push_back(m_name + " OnScroll " + std::to_string(delta));
        return takesScroll;
    }
    bool OnContext(int x, int y) override { return Note("OnContext", x, y) && takesContext; }
    bool OnSetCursor(int x, int y, eCursor& shape) override
    {
        Note("OnSetCursor", x, y);
        shape = cursor;
        return claimsCursor;
    }

    // Sized at once, placed at once, for building trees in one line each.
    InputProbe& Frame(int x, int y, int width, int height)
    {
        SetPosition(x, y, 0, animationEaseOut, 1.2);
        SetSize(width, height, 0, animationEaseOut, 1.2);
        return *this;
    }

    bool draggable = false;
    bool clickable = false;
    bool takesDown = false;
    bool takesMove = false;
    bool takesUp = false;
    bool takesScroll = false;
    bool takesContext = false;
    bool claimsCursor = false;
    eCursor cursor = cursorArrow;
    std::function<void()> onClick, onDrag, onRelease;

private:
    static std::string Number(float value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }
    bool Note(std::string const& hook, int x = 0, int y = 0, std::string const& more = "")
    {
        m_log.push_back(m_name + " " + hook
            + (hook == "OnHot" || hook == "OnCool" ? "" : " " + std::to_string(x) + "," + std::to_string(y)) + more);
        return true;
    }

    std::string m_name;
    Log& m_log;
};

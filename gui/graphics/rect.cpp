/*
 * Implements ClsRect's corner access and set operations; the constructor orders each axis so the
 * later min/max arithmetic can rely on x1 <= x2 and y1 <= y2.
 */
#include "gui/graphics/rect.h"

#include <algorithm>

ClsRect::ClsRect(int xa, int ya, int xb, int yb)
    : m_x1(std::min(xa, xb))
    , m_y1(std::min(ya, yb))
    , m_x2(std::max(xa, xb))
    , m_y2(std::max(ya, yb))
{
}

void ClsRect::TopLeft(int& x, int& y) const
{
    x = m_x1;
    y = m_y1;
}

void ClsRect::BottomRight(int& x, int& y) const
{
    x = m_x2;
    y = m_y2;
}

bool ClsRect::Intersects(ClsRect const& other) const
{
    // Example: (0,0,10,10) and (10,0,20,10) share only x = 10 and still count as intersecting.
    return m_x1 <= other.m_x2 && other.m_x1 <= m_x2 && m_y1 <= other.m_y2 && other.m_y1 <= m_y2;
}

bool ClsRect::Contains(ClsRect const& other) const
{
    return m_x1 <= other.m_x1 && m_x2 >= other.m_x2 && m_y1 <= other.m_y1 && m_y2 >= other.m_y2;
}

void ClsRect::Union(ClsRect const& other)
{
    if (other.IsEmpty())
        return;
    // Copying instead of taking min/max keeps an empty default (0,0,0,0) from stretching the union
    // out to the origin.
    if (IsEmpty()) {
        *this = other;
        return;
    }
    m_x1 = std::min(m_x1, other.m_x1);
    m_y1 = std::min(m_y1, other.m_y1);
    m_x2 = std::max(m_x2, other.m_x2);
    m_y2 = std::max(m_y2, other.m_y2);
}

bool ClsRect::Intersection(ClsRect const& other)
{
    if (!Intersects(other)) {
        Clear();
        return false;
    }
    // Max of the left and top edges and min of the right and bottom edges give the overlap;
    // (0,0,10,10) with (5,5,20,20) becomes (5,5,10,10).
    m_x1 = std::max(m_x1, other.m_x1);
    m_y1 = std::max(m_y1, other.m_y1);
    m_x2 = std::min(m_x2, other.m_x2);
    m_y2 = std::min(m_y2, other.m_y2);
    return true;
}

void ClsRect::Translate(int dx, int dy)
{
    m_x1 += dx;
    m_x2 += dx;
    m_y1 += dy;
    m_y2 += dy;
}

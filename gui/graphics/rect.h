// ClsRect and ClsPoint: integer geometry in logical units (points). The draw tree keeps its clip and dirty
// areas in rectangles; polylines and polygons are arrays of points.
#pragma once

// Right and bottom edges are exclusive. Built from two corners, a rectangle is always normalised
// (m_x1 <= m_x2, m_y1 <= m_y2); the fields are public, so code that writes them directly may break that.
class ClsRect {
public:
    ClsRect() = default;
    // Any two opposite corners, in any order.
    ClsRect(int xa, int ya, int xb, int yb);

    bool operator==(ClsRect const&) const = default;

    // Zero width or zero height; the test is equality, so a rectangle inverted by hand is not empty.
    bool IsEmpty() const { return m_x2 == m_x1 || m_y2 == m_y1; }
    int Width() const { return m_x2 - m_x1; }
    int Height() const { return m_y2 - m_y1; }
    void Clear() { *this = ClsRect(); }
    void TopLeft(int& x, int& y) const;
    void BottomRight(int& x, int& y) const;

    // Edges are inclusive here: rectangles that only share an edge intersect.
    bool Intersects(ClsRect const& other) const;
    bool Contains(ClsRect const& other) const;
    // An empty rectangle never widens a union, wherever it lies.
    void Union(ClsRect const& other);
    // Shrinks to the overlap (possibly of zero width or height when the two only touch). Without any overlap
    // the rectangle becomes (0, 0, 0, 0) and the result is false.
    bool Intersection(ClsRect const& other);
    void Translate(int dx, int dy);

    int m_x1 = 0;
    int m_y1 = 0;
    int m_x2 = 0;
    int m_y2 = 0;
};

struct ClsPoint {
    int x = 0;
    int y = 0;
    bool operator==(ClsPoint const&) const = default;
};

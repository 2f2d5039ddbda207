// Where a new draw tree differs from the last: the views whose own drawing or place changed, old and new
// place both; everything when the trees' shapes differ or nothing can be said.
#include "gui/graphics/drawDamage.h"
#include "gui/graphics/shapeDraw.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/sceneViews.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A picture-like node that cannot say what it draws.
class UnsaidDraw : public ClsDraw {
public:
    using ClsDraw::Draw;
    bool Draw(ClsSurface const&, unsigned char, int&) override { return true; }
};

struct DamageRow {
    int y = 0;
    unsigned char shade = 60;
    ClsAnimatedValue alpha = Fixed(1);
    bool opaque = false;
};

// A 100 × 100 window over a background, three 20-unit rows from the top, each a filled rectangle.
std::unique_ptr<ClsViewDraw> RowsWindow(std::vector<DamageRow> const& rows)
{
    auto root = std::make_unique<ClsViewDraw>(Fixed(1), Fixed(0), Fixed(0), Fixed(100), Fixed(100));
    root->Add(new ClsRectDraw(Fixed(0), 0, Fixed(100), 100, Rgb(20, 20, 20), Fixed(255)));
    for (DamageRow const& row : rows) {
        auto* view = new ClsViewDraw(row.alpha, Fixed(0), Fixed(row.y), Fixed(100), Fixed(20));
        view->Add(new ClsRectDraw(Fixed(0), 0, Fixed(100), 20, Rgb(row.shade, row.shade, row.shade), Fixed(255)));
        if (row.opaque)
            view->Add(new UnsaidDraw);
        root->Add(view);
    }
    return root;
}

class DrawDamageTest : public FakeClockTest { };

TEST_F(DrawDamageTest, OnlyViewsThatDrawDifferentlyOrElsewhereAreDrawnAgain)
{
    std::vector<DamageRow> const before { DamageRow { 0 }, DamageRow { 20 }, DamageRow { 40 } };
    ClsRect const window(0, 0, 100, 100);
    struct {
        char const* what;
        std::function<void(std::vector<DamageRow>&)> change;
        ClsRect damage;
    } const cases[] = {
        { "nothing changed", [](std::vector<DamageRow>&) {}, ClsRect() },
        { "one row restyled", [](std::vector<DamageRow>& rows) { rows[1].shade = 200; }, ClsRect(0, 20, 100, 40) },
        { "two rows restyled", [](std::vector<DamageRow>& rows) { rows[0].shade = rows[2].shade = 200; },
            ClsRect(0, 0, 100, 60) },
        { "a row moved down", [](std::vector<DamageRow>& rows) { rows[2].y = 70; }, ClsRect(0, 40, 100, 90) },
        { "a row moved out of the window", [](std::vector<DamageRow>& rows) { rows[2].y = 150; },
            ClsRect(0, 40, 100, 60) },
        { "a row faded", [](std::vector<DamageRow>& rows) { rows[1].alpha = Fixed(0.5); }, ClsRect(0, 20, 100, 40) },
        { "a row still fading", [](std::vector<DamageRow>& rows) { rows[1].alpha = Moving(1, 0, 300); },
            ClsRect(0, 20, 100, 40) },
        { "a row that cannot say what it draws", [](std::vector<DamageRow>& rows) { rows[0].opaque = true; },
            ClsRect(0, 0, 100, 20) },
        { "a row more", [](std::vector<DamageRow>& rows) { rows.push_back(DamageRow { 60 }); }, window },
    };
    for (auto const& c : cases) {
        std::vector<DamageRow> after = before;
        c.change(after);
        EXPECT_EQ(TreeDamage(OutlineTree(*RowsWindow(before)), OutlineTree(*RowsWindow(after)), window), c.damage)
            << c.what;
    }
}

TEST_F(DrawDamageTest, WhatCannotBeSaidIsDrawnAgainEveryTime)
{
    ClsRect const window(0, 0, 100, 100);
    std::vector<DamageRow> rows { DamageRow { 0 }, DamageRow { 20 } };
    rows[1].opaque = true;
    EXPECT_EQ(
        TreeDamage(OutlineTree(*RowsWindow(rows)), OutlineTree(*RowsWindow(rows)), window), ClsRect(0, 20, 100, 40));
    // The root itself: its own leaves are under everything.
    auto root = RowsWindow({});
    root->Add(new UnsaidDraw);
    EXPECT_EQ(TreeDamage(OutlineTree(*root), OutlineTree(*root), window), window);
    // Nothing outlined before: no frame to keep.
    EXPECT_EQ(TreeDamage({}, OutlineTree(*RowsWindow(rows)), window), window);
}

} // namespace

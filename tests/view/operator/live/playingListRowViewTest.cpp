// The playing list's rows: the first line of a page as the row's text, the thumbnail of a slide's row, the bar
// that keeps its share of the row through a resize, and the label's place at the right.
#include "view/operator/live/playingListRowView.h"

#include "tests/support/gui/renderTree.h"
#include "tests/view/viewFixture.h"
#include "view/operator/slideDisplayView.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class PlayingListRowViewTest : public ViewFixture {
protected:
    // The slide is built in memory and never stored.
    static ClsPointer<ClsSlide> Slide(char const* text)
    {
        ClsPointer<ClsSlide> slide(new ClsSlide);
        slide->SetText(text);
        return slide;
    }
    // The song's lyrics live in a slide object attached to the song.
    static ClsPointer<ClsSong> Song(char const* lyrics)
    {
        ClsPointer<ClsSong> song(new ClsSong);
        song->slide = Slide(lyrics);
        return song;
    }
    static ClsSlideDisplayView* Thumbnail(ClsPlayingListRowView& row)
    {
        // Returns the first child that is a slide display, or null when the row has none.
        for (ClsPointer<ClsView> const& child : row.GetChildren()) {
            if (auto* thumbnail = dynamic_cast<ClsSlideDisplayView*>(child.Get()))
                return thumbnail;
        }
        return nullptr;
    }
    // The rightmost column that the label changes in a row of that width.
    static int LabelRightEdge(int width)
    {
        // Each drawing builds a new row for the same song, so that the label is the only
        // difference between the two pictures.
        auto draw = [width](char const* label) {
            ClsPointer<ClsPlayingListRowView> row(new ClsPlayingListRowView(Song("Grace"), ClsPointer<ClsSlide>(), 0));
            row->SetWidth(width);
            row->SetExtraText(label);
            return std::make_unique<RenderTree>(*row, width, 50);
        };
        std::unique_ptr<RenderTree> const with = draw("Next");
        std::unique_ptr<RenderTree> const without = draw("");
        // Stays -1 when the label changes no pixel.
        int right = -1;
        for (int x = 0; x < width; x++) {
            for (int y = 0; y < 50; y++) {
                // Every row of a column is checked, so the result is the rightmost column that
                // differs anywhere in the row's 50-pixel height.
                if (!(with->surface.At(x, y) == without->surface.At(x, y)))
                    right = x;
            }
        }
        return right;
    }
};

TEST_F(PlayingListRowViewTest, TheRowShowsThePagesFirstLineWithoutChordsOrOuterBlanks)
{
    struct Case {
        char const* page;
        char const* text;
    };
    // Bracketed chords are dropped and outer spaces and tabs are trimmed. A carriage return ends
    // the line like a newline, and a blank first line gives an empty text.
    Case const cases[] = {
        { "[G]Amazing grace  \nhow sweet", "Amazing grace" },
        { "\nhow sweet", "" },
        { " \t\nhow sweet", "" },
        { "That saved\ra wretch\nlike me", "That saved" },
        { "\t I once [D]was lost ", "I once was lost" },
    };
    for (Case const& c : cases) {
        // The static helper and the row built from the same page have to agree.
        EXPECT_EQ(std::string(ClsPlayingListRowView::FirstLine(c.page)), c.text) << c.page;
        // No slide and page 0: the row takes its text from the song's own lyrics.
        ClsPlayingListRowView lyric(Song(c.page), ClsPointer<ClsSlide>(), 0);
        EXPECT_EQ(std::string(lyric.GetText()), c.text) << c.page;
    }
    ClsPointer<ClsSong> song = Song("Verse one\n\nChorus line\nsecond");
    // Page 1 is the part after the blank line, so the row reads the second page's first line.
    ClsPlayingListRowView second(song, song->slide, 1);
    EXPECT_EQ(std::string(second.GetText()), "Chorus line") << "the page asked for, of the song's lyrics";
    EXPECT_TRUE(second.Song() == song);
    EXPECT_EQ(second.Page(), 1);
    // A default-built row is a pause, with no text, song or slide.
    ClsPlayingListRowView pause;
    EXPECT_EQ(std::string(pause.GetText()), "");
    EXPECT_FALSE(pause.Song());
    EXPECT_FALSE(pause.Slide());
}

TEST_F(PlayingListRowViewTest, ASlidesRowHasAThumbnailOfItsPageAndALyricRowNone)
{
    ClsPointer<ClsSlide> slide = Slide("Welcome\n\nNotices");
    // This constructor takes a slide alone and page 1, so both the thumbnail and the text come
    // from the second page.
    ClsPointer<ClsPlayingListRowView> row(new ClsPlayingListRowView(slide, 1));
    row->SetWidth(400);
    ClsSlideDisplayView* thumbnail = Thumbnail(*row);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(int(thumbnail->GetWidth().FinalValue()), 50);
    EXPECT_EQ(int(thumbnail->GetHeight().FinalValue()), 32);
    EXPECT_EQ(thumbnail->GetPage(), 1);
    // In a 400-wide row the thumbnail sits past x 300.
    EXPECT_GT(int(thumbnail->GetX().FinalValue()), 300) << "at the right end";
    EXPECT_EQ(std::string(row->GetText()), "Notices");

    ClsPointer<ClsSong> song = Song("Grace");
    ClsPlayingListRowView lyric(song, song->slide, 0);
    EXPECT_EQ(Thumbnail(lyric), nullptr);
}

TEST_F(PlayingListRowViewTest, TheBarKeepsItsShareThroughAResizeAndReachesTheFullWidthAtTheEnd)
{
    ClsPointer<ClsSong> song = Song("Grace");
    ClsPointer<ClsPlayingListRowView> row(new ClsPlayingListRowView(song, song->slide, 0));
    row->SetWidth(400);
    // The bar starts at 0.4 of the row and grows to the full width over 3000 ms: 0.4 × 400 = 160.
    row->SetProgress(0.4, 3000, 1.0);
    // A copy of the animated value, which is read again after the resize.
    ClsAnimatedValue bar = row->GetProgress();
    EXPECT_EQ(bar.CurrentValue(), 160);
    {
        RenderTree render(*row, 400, 50);
        EXPECT_EQ(render.nextMs, 100) << "a growing bar is drawn ten times a second";
    }

    // Resizing keeps the share and not the pixels: 0.4 × 200 = 80.
    row->SetWidth(200);
    bar = row->GetProgress();
    EXPECT_EQ(bar.CurrentValue(), 80);
    // The fake clock moves first, then DoAnimation brings the copy up to it: 80 + (200 - 80) ×
    // 1500 / 3000 = 140.
    m_clock.Advance(1500);
    bar.DoAnimation();
    EXPECT_EQ(bar.CurrentValue(), 140) << "halfway from 80 to 200";
    m_clock.Advance(1500);
    bar.DoAnimation();
    EXPECT_EQ(bar.CurrentValue(), 200);

    // With a zero duration the bar sits at 0 and has already finished, so nothing is left to
    // redraw.
    row->SetProgress(0.0, 0, 1.0);
    EXPECT_EQ(row->GetProgress().CurrentValue(), 0);
    EXPECT_TRUE(row->GetProgress().IsFinished());
}

TEST_F(PlayingListRowViewTest, TheLabelEndsThirtyPixelsBeforeTheRightEdgeWhateverTheWidth)
{
    int const narrow = LabelRightEdge(300);
    int const wide = LabelRightEdge(500);
    // The label ends left of the gap, but by at most 4 pixels.
    EXPECT_LT(narrow, 300 - ClsPlayingListRowView::kLabelRightGap);
    EXPECT_GT(narrow, 300 - ClsPlayingListRowView::kLabelRightGap - 4) << "the glyphs' own margin at most";
    // Widening the row by 200 moves the label by exactly 200, so it is placed from the right edge
    // and not from the left.
    EXPECT_EQ(wide - narrow, 200);
}

TEST_F(PlayingListRowViewTest, ASongsFirstRowWrapsItsTextShortOfTheNextLabel)
{
    int const width = 400;
    int const height = 150;
    auto draw = [&](char const* lyrics, char const* label) {
        ClsPointer<ClsSong> song = Song(lyrics);
        ClsPointer<ClsPlayingListRowView> row(new ClsPlayingListRowView(song, song->slide, 0));
        row->SetWidth(width);
        row->SetExtraText(label);
        return std::make_unique<RenderTree>(*row, width, height);
    };
    // The columns in which two pictures of the row differ on its first line (an empty row is 40 high).
    auto differing = [&](RenderTree const& a, RenderTree const& b) {
        std::vector<int> columns;
        for (int x = 0; x < width; x++) {
            // Only the first 38 rows are compared, so only the row's first line is looked at.
            for (int y = 0; y < 38; y++) {
                if (!(a.surface.At(x, y) == b.surface.At(x, y))) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    };
    char const* const line = "Amazing grace how sweet the sound that saved a wretch like me, I once was lost";
    // The columns that the label alone changes.
    std::vector<int> const label = differing(*draw("Grace", ClsPlayingListRowView::kNextLabel), *draw("Grace", ""));
    // The columns that the long text alone changes, compared against a row with no text.
    std::vector<int> const text = differing(*draw(line, ""), *draw("", ""));
    ASSERT_FALSE(label.empty());
    ASSERT_FALSE(text.empty());
    // The last text column lies left of the first label column, so the text stops short of the
    // label.
    EXPECT_LT(text.back(), label.front()) << "the text runs under the label";

    ClsPointer<ClsSong> song = Song(line);
    ClsPlayingListRowView first(song, song->slide, 0);
    first.SetWidth(width);
    // Stopping short makes the long line wrap, and the row grows past 50.
    EXPECT_GT(int(first.GetHeight().FinalValue()), 50) << "the line wraps";
}

} // namespace

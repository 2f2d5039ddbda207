// The slide editor in the running core with the real player: the rows of each kind of slide, the text stored
// and previewed 250 ms after typing stops (on the operator's preview alone while the running order has an item
// current, of each kind), the background and folder changes, and the lyrics transport, also while a song is live.
#include "view/operator/slides/slideEditView.h"

#include "data/service.h"
#include "gui/tables/tableControlRowView.h"
#include "media/multiPlayer.h"
#include "tests/support/view/liveFixture.h"
#include "view/operator/slides/slideFolderSelectView.h"
#include "view/output/externalView.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using EditRow = ClsSlideEditView::eRow;
using EditTags = std::vector<int>;
// Ids of folders the test database is seeded with; the move test also reaches a third seeded
// folder, by its name.
constexpr long long kFirstSeededFolder = 1; // "Bible Verses"
constexpr long long kSecondSeededFolder = 2; // "Notices"

// Helpers that touch views or the database do so inside Run, as the tests do.
class SlideEditViewTest : public LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        // Tall enough for every row of the editor.
        StartLive(kWidth, 1400);
    }

    // Pushes an editor of the slide on the operator window's stack, as a library screen would.
    ClsSlideEditView* Open(ClsPointer<ClsSlide> slide, bool hideActions = false, ClsPointer<ClsSong> song = {})
    {
        // The editor is built, inited and pushed inside one Run; Settle lets the push finish
        // before Top reads the new top of the stack.
        Run([&] {
            ClsPointer<ClsSlideEditView> editor(new ClsSlideEditView);
            editor->Init(slide, hideActions, song);
            Root().GetStack().PushView(editor, ClsPointer<ClsStackableView>::NotOwning(&Root().GetLeftRight()));
        });
        Settle();
        return Top();
    }
    // The dynamic_cast yields null when the top screen is no editor: a help page, the folder
    // picker, or the screen under an editor that went with its slide.
    ClsSlideEditView* Top()
    {
        return Run(
            [&] { return dynamic_cast<ClsSlideEditView*>(Root().GetStack().GetStack().GetTail()->data.view.Get()); });
    }
    // Back, as the stack's header button does; the editor goes at the end of its slide.
    void Close()
    {
        // An empty view pointer is passed to the pop; Settle then lets the editor finish leaving,
        // which is when text still held by the delay gets stored.
        Run([&] { Root().GetStack().PopView(ClsPointer<ClsView>()); });
        Settle();
    }
    EditTags TagsOf(ClsSlideEditView& editor)
    {
        // Tags are gathered section by section and row by row, so the row set of a kind of slide
        // compares as one ordered vector; rows that GetRow refuses are left out.
        return Run([&] {
            EditTags tags;
            for (unsigned long s = 0; s < editor.GetSectionCount(); s++) {
                for (unsigned long r = 0; r < editor.GetRowCount(s); r++) {
                    ClsPointer<ClsTableRowView> row;
                    if (editor.GetRow(s, r, row))
                        tags.push_back(row->m_nTag);
                }
            }
            return tags;
        });
    }
    // Not wrapped in Run, so callers call it inside Run or inside the function they give to
    // ClickOn; it returns an empty pointer when no row has the tag.
    ClsPointer<ClsTableRowView> RowOf(ClsSlideEditView& editor, int tag)
    {
        for (unsigned long s = 0; s < editor.GetSectionCount(); s++) {
            for (unsigned long r = 0; r < editor.GetRowCount(s); r++) {
                ClsPointer<ClsTableRowView> row;
                if (editor.GetRow(s, r, row) && row->m_nTag == tag)
                    return row;
            }
        }
        return {};
    }
    void ClickRowOf(ClsSlideEditView& editor, int tag)
    {
        // ClickOn is given a function, so the row is looked up only when the click is made.
        ClickOn([&] { return RowOf(editor, tag).Get(); });
    }
    // The text each output shows: the operator's preview on the live side and the output window's.
    std::string PreviewText()
    {
        // The live side of the operator window, where the operator sees a draft.
        return TextOf([&]() -> ClsOutputView& { return Live().GetOutput(); });
    }
    std::string OutputText()
    {
        // The external output window, the one the congregation sees.
        return TextOf([&]() -> ClsOutputView& { return Core().GetExternalView()->GetOutput(); });
    }
    // Loads just this id into a fresh set, so the result is what the database holds rather than
    // the slide object in memory; null once the slide is deleted.
    ClsPointer<ClsSlide> Stored(long long id)
    {
        return Run([&] {
            ClsSlideSet slides(false);
            ClsString where;
            where.Format("id = %lld", id);
            EXPECT_TRUE(slides.Load(where));
            ClsPointer<ClsSlide> const* found = slides.Lookup(id);
            return found ? *found : ClsPointer<ClsSlide>();
        });
    }
    // Sets the sequence to NextSequence of its folder before inserting, so each new slide is
    // placed after the ones already in that folder; folder 0 when none is given.
    ClsPointer<ClsSlide> NewSlide(char const* text = "", char const* background = "", long long folder = 0)
    {
        return Run([&] {
            ClsPointer<ClsSlide> slide(new ClsSlide);
            slide->SetText(text);
            slide->background = background;
            slide->idFolder = folder;
            slide->sequence = ClsSlide::NextSequence(folder);
            EXPECT_TRUE(slide->Insert());
            return slide;
        });
    }

    void Execute(char const* sql)
    {
        // The ASSERT ends only the lambda, but still marks the test failed when the SQL fails.
        Run([&] { ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(sql)) << sql; });
    }

private:
    std::string TextOf(std::function<ClsOutputView&()> const& output)
    {
        return Run([&] {
            ClsOutputView const& view = output();
            return std::string(view.GetText());
        });
    }
};

TEST_F(SlideEditViewTest, TypingIsStoredAndPreviewedOnceItStops)
{
    ClsPointer<ClsSlide> const slide = NewSlide();
    ClsSlideEditView* editor = Open(slide);
    ASSERT_TRUE(editor);
    EXPECT_EQ(TagsOf(*editor),
        (EditTags { EditRow::rowPlay, EditRow::rowText, EditRow::rowAlignment, EditRow::rowBackground,
            EditRow::rowUseDefault, EditRow::rowName, EditRow::rowFolder, EditRow::rowDelete }));
    // A full second with nothing typed and the caret unmoved still previews nothing.
    Advance(1000);
    EXPECT_EQ(PreviewText(), "") << "nothing previewed before the text or the caret moves";

    ClickOn([&] { return &editor->GetEdit(); });
    Type("One\n\nTwo");
    // One millisecond short of the delay nothing is stored yet; the next millisecond stores the
    // text and previews it.
    Advance(ClsSlideEditView::kTextDelayMs - 1);
    EXPECT_EQ(std::string(Stored(slide->id)->content), "") << "not yet";
    Advance(1);
    EXPECT_EQ(std::string(Stored(slide->id)->content), "One\n\nTwo");
    // After typing, the caret is at the end of the text, on the second page.
    EXPECT_EQ(PreviewText(), "Two") << "the caret stands on the second page";
    EXPECT_EQ(OutputText(), "Two") << "nothing is live: every output shows the draft";

    struct Step {
        eKey key;
        std::string shown;
    };
    Step const steps[] = {
        { keyUp, "" }, // between the blank line's two line breaks: page -1
        { keyUp, "One" },
        { keyDown, "" },
        { keyDown, "Two" },
    };
    for (Step const& step : steps) {
        Key(step.key);
        // Each key waits out the whole delay, since the caret's page is previewed only once the
        // delay has run.
        Advance(ClsSlideEditView::kTextDelayMs);
        EXPECT_EQ(PreviewText(), step.shown) << "caret at " << Run([&] { return editor->GetEdit().GetCaret(); });
    }
}

TEST_F(SlideEditViewTest, ClosingStoresWhatTheDelayStillHeldAndAFailedStoreIsSaidOnce)
{
    ClsPointer<ClsSlide> const slide = NewSlide("Draft");
    ClsSlideEditView* editor = Open(slide);
    ClickOn([&] { return &editor->GetEdit(); });
    // Control+End puts the caret after "Draft", so the typing appends to it.
    Key(keyEnd, false, true);
    Type("ed");
    // 100 ms is short of the delay, so only the close can store "ed".
    Advance(100);
    Close();
    EXPECT_EQ(std::string(Stored(slide->id)->content), "Drafted") << "the last keystrokes are not lost";

    // The trigger aborts every update of Slides, so the next store fails and the error is shown.
    Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Slides BEGIN SELECT RAISE(ABORT, 'refused'); END");
    editor = Open(slide);
    ClickOn([&] { return &editor->GetEdit(); });
    Type("!");
    Advance(ClsSlideEditView::kTextDelayMs);
    ScreenModal const modal = TopModal();
    EXPECT_EQ(modal.title, "Error");
    EXPECT_EQ(modal.message, "Failed to update slide.");
    ASSERT_TRUE(Press("OK"));
    ClickOn([&] { return &editor->GetEdit(); });
    Key(keyEnd, false, true);
    Type("?");
    Advance(ClsSlideEditView::kTextDelayMs);
    // The second failed store shows no dialog, as the first already said so.
    EXPECT_EQ(TopModal().kind, "") << "said once until a store succeeds";
    Execute("DROP TRIGGER refuse");
    // With the trigger gone, this store succeeds and carries every keystroke since: "Drafted" plus
    // "!?.".
    Type(".");
    Advance(ClsSlideEditView::kTextDelayMs);
    EXPECT_EQ(std::string(Stored(slide->id)->content), "Drafted!?.");
}

TEST_F(SlideEditViewTest, TheNameIsStoredAsTypedAndDeletingAsksFirst)
{
    ClsPointer<ClsSlide> const slide = NewSlide("Words", "", kFirstSeededFolder);
    ClsSlideEditView* editor = Open(slide);
    Run([&] {
        ClsPointer<ClsTableRowView> const row = RowOf(*editor, EditRow::rowName);
        // The name is set straight on the row's field and OnRowChanged is called by hand, so the
        // name is stored without any typing.
        dynamic_cast<ClsTableEditRowView&>(*row).GetEditor().SetText("Welcome");
        editor->OnRowChanged(row->GetSection(), row->GetRow());
    });
    EXPECT_EQ(std::string(Stored(slide->id)->name), "Welcome");
    // The editor's title follows the stored name.
    EXPECT_EQ(Run([&] { return std::string(editor->GetTitle()); }), "Welcome");

    // OnHelp pushes a help table on top of the editor; the Close below pops that table, not the
    // editor.
    EXPECT_TRUE(Run([&] { return editor->OnHelp(ClsPointer<ClsView>()); }));
    Settle();
    EXPECT_EQ(Run([&] {
        auto* help = dynamic_cast<ClsTableView*>(Root().GetStack().GetStack().GetTail()->data.view.Get());
        return help ? std::string(help->GetTitle()) : std::string();
    }),
        "How slides work");
    Close();

    ClickRowOf(*editor, EditRow::rowDelete);
    ScreenModal const question = TopModal();
    EXPECT_EQ(question.title, "Delete Slide");
    EXPECT_EQ(question.message, "Are you sure you want to delete this slide?");
    EXPECT_EQ(question.defaultButton, "Yes");
    // No leaves the slide stored and the editor open, so the same row can be clicked again.
    ASSERT_TRUE(Press("No"));
    EXPECT_TRUE(Stored(slide->id));
    ClickRowOf(*editor, EditRow::rowDelete);
    ASSERT_TRUE(Press("Yes"));
    Settle();
    EXPECT_FALSE(Stored(slide->id));
    // A confirmed delete removes the slide and pops its editor too.
    EXPECT_EQ(Top(), nullptr) << "the editor is gone";
}

// A slide services hold stays, and the refusal says which services, as the lists show them.
TEST_F(SlideEditViewTest, ASlideServicesHoldIsRefusedWithTheServicesNames)
{
    ClsPointer<ClsSlide> const slide = NewSlide("Notices", "", kFirstSeededFolder);
    Run([&] {
        for (char const* name : { "Sunday morning", "Easter" }) {
            ClsService service;
            service.name = name;
            // Each service holds the slide as one item, which is what blocks the delete.
            service.items.AddTail(Item(0, slide->id));
            ASSERT_TRUE(service.Insert()) << service.GetError();
        }
    });
    ClsSlideEditView* editor = Open(slide);
    ClickRowOf(*editor, EditRow::rowDelete);
    ASSERT_TRUE(Press("Yes"));
    Settle();
    ScreenModal const modal = TopModal();
    EXPECT_EQ(modal.title, "Error");
    // The services were added as "Sunday morning" then "Easter", yet the message names them in
    // alphabetical order.
    EXPECT_EQ(modal.message,
        "Failed to delete slide. It is used in the services \"Easter\" and \"Sunday morning\": remove it from those "
        "services first.");
    ASSERT_TRUE(Press("OK"));
    Settle();
    EXPECT_TRUE(Stored(slide->id));
    EXPECT_EQ(Top(), editor) << "the editor stays";
}

TEST_F(SlideEditViewTest, TheDeleteQuestionAnswersEscapeAndReturnWithNo)
{
    ClsPointer<ClsSlide> const slide = NewSlide("Words", "", kFirstSeededFolder);
    ClsSlideEditView* editor = Open(slide);
    // Typed into first, as the operator does before thinking better of the slide.
    ClickOn([&] { return &editor->GetEdit(); });
    Type("!");
    // The first function asks the question; the second tells the helper whether the slide is still
    // stored after each answer.
    ExpectDeleteQuestionKeys([&] { ClickRowOf(*editor, EditRow::rowDelete); }, [&] { return bool(Stored(slide->id)); });
    EXPECT_EQ(Top(), nullptr) << "the editor went with its slide";
}

TEST_F(SlideEditViewTest, TheEditorScrollsToTheCaretAsTextIsPastedTypedOrMovedTo)
{
    ClsSlideEditView* editor = Open(NewSlide("Welcome", "", kFirstSeededFolder));
    ClickOn([&] { return &editor->GetEdit(); });
    std::string lines;
    for (int line = 1; line <= 200; line++)
        lines += "Line " + std::to_string(line) + "\n";
    // Whether the caret's line lies in the part of the list that shows, once the scroll came to rest.
    auto caretShown = [&] {
        Settle();
        return Run([&] {
            ClsEditView& field = editor->GetEdit();
            int x = 0, y = 0;
            field.GetCaretPosition(field.GetCaret(), x, y);
            ClsScrollView const& list = editor->GetScrollView();
            for (ClsView const* view = &field; view != &list; view = view->GetParent().Get())
                y += int(view->GetY().FinalValue());
            return 0 <= y && y + field.GetFont().Height() <= int(list.GetHeight().FinalValue());
        });
    };
    // Each step starts from the caret where the last one left it; some with the list scrolled back to its top
    // first, as the wheel leaves it.
    struct Step {
        char const* what;
        bool scrolledAway;
        std::function<void()> act;
    };
    Step const steps[] = {
        { "a paste at the start", false, [&] { ClsKeyboardManager::GetSingleton()->Paste(lines.c_str()); } },
        { "Control+Home", false, [&] { Key(keyHome, false, true); } },
        { "Control+End", false, [&] { Key(keyEnd, false, true); } },
        { "Up", true, [&] { Key(keyUp); } },
        { "typing at the end", true,
            [&] {
                Key(keyEnd, false, true);
                Type("Amen");
                Type("\n");
            } },
        { "a paste at the end", true, [&] { ClsKeyboardManager::GetSingleton()->Paste(lines.c_str()); } },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.scrolledAway) {
            // Scrolling back to the top first, and asserting that the caret is then out of sight,
            // makes the step itself bring the caret back into view.
            Run([&] { editor->ScrollTo(0); });
            ASSERT_FALSE(caretShown()) << "the caret went out of sight with the scroll";
        }
        step.act();
        EXPECT_TRUE(caretShown());
    }
    // The field's own scroll stays at 0; only the list around it scrolls.
    EXPECT_EQ(Run([&] { return editor->GetEdit().GetScrollY(); }), 0) << "the field itself never scrolls";
}

TEST_F(SlideEditViewTest, APictureSlideHasNoTextAndNoAlignment)
{
    struct Case {
        char const* text;
        char const* background;
        bool picture;
    };
    // Only empty text with a lowercase png, jpg or tiff under "User/" counts as a picture slide;
    // text, a video, an uppercase extension, another folder or no background all fail it.
    Case const cases[] = {
        { "", "User/abcdefgh.png", true },
        { "", "User/abcdefgh.jpg", true },
        { "", "User/abcdefgh.tiff", true },
        { "Words", "User/abcdefgh.png", false },
        { "", "User/abcdefgh.webm", false },
        { "", "User/abcdefgh.PNG", false },
        { "", "Nature/abcdefgh.png", false },
        { "", "", false },
    };
    for (Case const& c : cases) {
        ClsSlide slide;
        slide.SetText(c.text);
        slide.background = c.background;
        EXPECT_EQ(ClsSlideEditView::IsPictureSlide(slide), c.picture) << c.text << " " << c.background;
    }
    ClsSlideEditView* editor = Open(NewSlide("", "User/abcdefgh.png"));
    // A picture slide loses the text, alignment and use-default rows.
    EXPECT_EQ(TagsOf(*editor),
        (EditTags {
            EditRow::rowPlay, EditRow::rowBackground, EditRow::rowName, EditRow::rowFolder, EditRow::rowDelete }));
    Close();
    // Passing hideActions as true drops the play and delete rows as well.
    editor = Open(NewSlide("", "User/abcdefgh.png"), true);
    EXPECT_EQ(TagsOf(*editor), (EditTags { EditRow::rowBackground, EditRow::rowName, EditRow::rowFolder }));
}

TEST_F(SlideEditViewTest, UseDefaultDropsTheSlidesOwnBackground)
{
    Run([&] { ASSERT_TRUE(ClsSettings::GetSingleton()->Set("background", ClsString("Nature/default.jpg"))); });
    ClsPointer<ClsSlide> const slide = NewSlide("Words", "Nature/own.jpg");
    Run([&] {
        // The slide gets colours of its own, 12 and 34, so that the reset is seen to zero them.
        slide->colourFrom = 12;
        slide->colourTo = 34;
        ASSERT_TRUE(slide->Update());
    });
    ClsSlideEditView* editor = Open(slide);
    auto shownBackground = [&] {
        return Run([&] {
            auto& row = dynamic_cast<ClsTableGenericRowView&>(*RowOf(*editor, EditRow::rowBackground));
            return std::string(dynamic_cast<ClsBackgroundView&>(*row.GetView()).GetName());
        });
    };
    EXPECT_EQ(shownBackground(), "Nature/own.jpg");
    // Use Default clears the slide's background name and both colours in the store; the row then
    // shows the settings' background, and the preview shows the slide's text.
    ClickRowOf(*editor, EditRow::rowUseDefault);
    ClsPointer<ClsSlide> const stored = Stored(slide->id);
    EXPECT_EQ(std::string(stored->background), "");
    EXPECT_EQ(stored->colourFrom, 0);
    EXPECT_EQ(stored->colourTo, 0);
    EXPECT_EQ(shownBackground(), "Nature/default.jpg");
    EXPECT_EQ(PreviewText(), "Words");
}

TEST_F(SlideEditViewTest, AMoveGoesToTheEndOfTheChosenFolder)
{
    NewSlide("First", "", kSecondSeededFolder);
    NewSlide("Second", "", kSecondSeededFolder);
    ClsPointer<ClsSlide> const slide = NewSlide("Mover", "", kFirstSeededFolder);
    ClsSlideEditView* editor = Open(slide);
    // Picking the slide's own folder is accepted and leaves its sequence at 0.
    EXPECT_TRUE(Run([&] { return editor->OnSlideFolderClicked(kFirstSeededFolder); })) << "its own folder";
    EXPECT_EQ(Stored(slide->id)->sequence, 0);

    auto folderShown = [&] {
        return Run([&] {
            return std::string(dynamic_cast<ClsTableEditRowView&>(*RowOf(*editor, EditRow::rowFolder)).GetEditText());
        });
    };
    EXPECT_EQ(folderShown(), "Bible Verses");
    ClickRowOf(*editor, EditRow::rowFolder);
    Settle();
    auto* picker = Run([&] {
        return dynamic_cast<ClsSlideFolderSelectView*>(Root().GetStack().GetStack().GetTail()->data.view.Get());
    });
    ASSERT_TRUE(picker);
    auto clickFolder = [&](char const* name) {
        ClickOn([&]() -> ClsView* {
            for (unsigned long r = 0; r < picker->GetRowCount(1); r++) {
                ClsPointer<ClsTableRowView> row;
                if (picker->GetRow(1, r, row) && dynamic_cast<ClsTableTextRowView&>(*row).GetText() == name)
                    return row.Get();
            }
            return nullptr;
        });
        Settle();
    };
    // Moved after the two slides made in "Notices" earlier in this test, the slide takes sequence
    // 2 there.
    clickFolder("Notices");
    EXPECT_EQ(Top(), editor) << "the picker is gone";
    ClsPointer<ClsSlide> stored = Stored(slide->id);
    EXPECT_EQ(stored->idFolder, kSecondSeededFolder);
    EXPECT_EQ(stored->sequence, 2);
    EXPECT_EQ(folderShown(), "Notices");

    // With updates refused, a move to another folder fails.
    Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Slides BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ClickRowOf(*editor, EditRow::rowFolder);
    Settle();
    picker = Run([&] {
        return dynamic_cast<ClsSlideFolderSelectView*>(Root().GetStack().GetStack().GetTail()->data.view.Get());
    });
    ASSERT_TRUE(picker);
    clickFolder("Prayers");
    EXPECT_EQ(TopModal().message, "Failed to move slide.");
    ASSERT_TRUE(Press("OK"));
    EXPECT_NE(Top(), editor) << "the picker stays";
    // After the failed move the slide object in memory keeps its folder and sequence.
    EXPECT_EQ(slide->idFolder, kSecondSeededFolder);
    EXPECT_EQ(slide->sequence, 2);
}

TEST_F(SlideEditViewTest, TheLyricsTransportPlaysTheSongFromAnyPosition)
{
    ClsPointer<ClsSong> const song = StoreSong("Grace", "Amazing grace");
    ClsSlideEditView* editor = Open(song->slide, false, song);
    EXPECT_EQ(TagsOf(*editor),
        (EditTags { EditRow::rowTransport, EditRow::rowText, EditRow::rowAlignment, EditRow::rowBackground,
            EditRow::rowUseDefault }));
    uint64_t const samples = Run([&] { return editor->GetSampleCount(); });
    // Six seconds at 44100 samples a second on 2 channels: 6 * 44100 * 2 = 529200 samples.
    EXPECT_EQ(samples, uint64_t(6 * 44100 * 2)) << "the file's own length";
    auto state = [&] {
        return Run([&] {
            char text[96];
            std::snprintf(text, sizeof text, "%s%s play %lx stop x %d", editor->IsPlaying() ? "playing" : "",
                editor->IsPaused() ? "paused" : "", editor->GetPlayIcon().GetIcon(),
                int(editor->GetStopIcon().GetX().FinalValue()));
            return std::string(text);
        });
    };
    // The stop icon sits at x -45 while stopped and at 60 while playing or paused; the play icon's
    // code changes from e037 to e034 while playing.
    EXPECT_EQ(state(), " play e037 stop x -45");
    ClickOn([&] { return &editor->GetPlayIcon(); });
    EXPECT_EQ(state(), "playing play e034 stop x 60");
    // A second of playing, then an audio tick, so the position read next has moved.
    Tick(1000);
    Advance(ClsSlideEditView::kAudioTickMs);
    uint64_t const played = Run([&] { return editor->GetPlayPosition(); });
    EXPECT_GT(played, 0u);
    ClickOn([&] { return &editor->GetPlayIcon(); });
    EXPECT_EQ(state(), "paused play e037 stop x 60");
    uint64_t const paused = Run([&] { return editor->GetPlayPosition(); });
    EXPECT_GE(paused, played);
    Tick(500);
    Advance(ClsSlideEditView::kAudioTickMs);
    // Half a second and a tick later the paused position is unchanged.
    EXPECT_EQ(Run([&] { return editor->GetPlayPosition(); }), paused) << "a pause keeps the position";
    ClickOn([&] { return &editor->GetStopIcon(); });
    EXPECT_EQ(state(), " play e037 stop x -45");
    EXPECT_EQ(Run([&] { return editor->GetPlayPosition(); }), 0u);

    // A jump of ten seconds from position 0 in a six second file is clamped at the sample count.
    ClickOn([&] { return &editor->GetJumpIcon(); });
    EXPECT_EQ(Run([&] { return editor->GetPlayPosition(); }), samples) << "ten seconds on, clamped at the end";
    Run([&] { editor->OnRewind10(ClsPointer<ClsView>()); });
    EXPECT_EQ(Run([&] { return editor->GetPlayPosition(); }), 0u) << "ten seconds back, not below 0";
}

TEST_F(SlideEditViewTest, WhileASongIsLiveTheOutputKeepsTheLiveLineAndTheTransportIsInert)
{
    ClsPointer<ClsSong> const live = StoreSong("Joy", "Joy to the world", 300);
    ASSERT_TRUE(AddSong(live));
    Do("Return");
    Tick(300);
    // The live song has to be playing for the transport below to be shown as inert.
    ASSERT_TRUE(Run([&] { return Player().isPlaying(); }));
    ASSERT_EQ(OutputText(), "Joy to the world");

    ClsPointer<ClsSlide> const slide = NewSlide("Notices");
    ClsSlideEditView* editor = Open(slide);
    ClickOn([&] { return &editor->GetEdit(); });
    Type(" today");
    Advance(ClsSlideEditView::kTextDelayMs);
    EXPECT_EQ(PreviewText(), "Notices today") << "the operator sees the draft";
    EXPECT_EQ(OutputText(), "Joy to the world") << "the congregation does not";
    Close();
    EXPECT_EQ(OutputText(), "Joy to the world") << "closing the editor leaves the live line";

    ClsPointer<ClsSong> const other = StoreSong("Grace", "Amazing grace");
    editor = Open(other->slide, false, other);
    // Each of the three transport actions returns false while another song is live.
    for (auto action : { &ClsSlideEditView::OnPlay, &ClsSlideEditView::OnJump10, &ClsSlideEditView::OnRewind10 })
        EXPECT_FALSE(Run([&] { return (editor->*action)(ClsPointer<ClsView>()); }));
    EXPECT_FALSE(Run([&] { return editor->IsPlaying(); }));
    EXPECT_TRUE(Run([&] {
        // The slider is forced to 100000 both through SetValue and its field; OnPositionChanged
        // then returns false and puts the slider and the play position back at 0.
        editor->GetPosition().SetValue(100000, false);
        editor->GetPosition().m_value = 100000;
        bool const taken = editor->OnPositionChanged(ClsPointer<ClsView>());
        return !taken && editor->GetPosition().m_value == 0 && editor->GetPlayPosition() == 0;
    })) << "the slider springs back";
    EXPECT_TRUE(Run([&] { return Player().isPlaying(); })) << "the live song plays on";
}

class SlideEditDraftTest : public SlideEditViewTest, public testing::WithParamInterface<LiveItem> { };

TEST_P(SlideEditDraftTest, TheOutputKeepsTheCurrentItemWhileTheOperatorsPreviewShowsTheDraft)
{
    // MakeCurrent returns the text that the item puts on the outputs.
    std::string const live = MakeCurrent(GetParam());
    ASSERT_TRUE(HasCurrent());
    ASSERT_EQ(OutputText(), live);

    ClsSlideEditView* editor = Open(NewSlide("Coffee after the service in the hall"));
    ClickOn([&] { return &editor->GetEdit(); });
    Key(keyEnd, false, true);
    Type(" DRAFT");
    Advance(ClsSlideEditView::kTextDelayMs);
    EXPECT_EQ(PreviewText(), "Coffee after the service in the hall DRAFT") << "the operator sees the draft";
    EXPECT_EQ(OutputText(), live) << "the congregation does not";
    Close();
    // OutputsShow gives the output window's text and that of both previews.
    EXPECT_EQ(OutputsShow(), (OutputTexts { live, live, live }))
        << "closing the editor leaves the live item, and the previews show it again";
    EXPECT_TRUE(HasCurrent());
}

// A page of the live slide is drawn at one size in the previews however it came to be shown: made current, or
// shown again by Down and Up after a draft of other pages was previewed.
TEST_F(SlideEditViewTest, ALivePageKeepsItsTextSizeInThePreviewsAfterADraft)
{
    ASSERT_TRUE(AddSlide(StoreSlide("Welcome", "Welcome to our church this morning\n\nCoffee")));
    Do("Return");
    ASSERT_EQ(OutputsShow().preview, "Welcome to our church this morning");
    // Each preview's size of the page's text and the width it takes.
    auto sizes = [&] {
        return Run([&] {
            std::vector<int> sizes;
            for (ClsOutputView* preview : { &Root().GetPreview(), &Live().GetOutput() }) {
                int size = 0;
                ClsTextViewEx& text = *preview->GetTexts().GetTail()->data;
                text.getTextSize(size);
                sizes.insert(sizes.end(), { size, text.GetMaximumWidth() });
            }
            return sizes;
        });
    };
    std::vector<int> const current = sizes();

    ClsSlideEditView* editor = Open(NewSlide("Hi"));
    ClickOn([&] { return &editor->GetEdit(); });
    Key(keyEnd, false, true);
    Type("!");
    Advance(ClsSlideEditView::kTextDelayMs);
    ASSERT_EQ(OutputsShow().preview, "Hi!");
    Close();
    // Down then Up brings the live slide's first page back by showing it again, not by making it
    // current.
    DoAll({ "Down", "Up" });
    ASSERT_EQ(OutputsShow().preview, "Welcome to our church this morning");
    EXPECT_EQ(sizes(), current);
}

INSTANTIATE_TEST_SUITE_P(EachKindOfItem, SlideEditDraftTest,
    testing::Values(LiveItem::song, LiveItem::slide, LiveItem::folderPage, LiveItem::pause), LiveItemName);

} // namespace

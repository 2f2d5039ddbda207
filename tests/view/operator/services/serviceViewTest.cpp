// The service editor: its rows, items added through the pause row and the pickers (which close even when the
// insert fails, sub-folder pickers included), the drag protocol as one table of drops with the stored sequences
// 0 … n-1 afterwards, a failed synchronisation showing the stored order again, running and renaming the service.
#include "view/operator/services/serviceView.h"
#include "core/storage/database.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/view/libraryFixture.h"
#include "view/operator/services/serviceItemTextRowView.h"
#include "view/operator/slides/slideSelectView.h"
#include "view/operator/songs/songView.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Fixture for the service editor tests: each test starts with the live harness on the services
// tab, opens a service's editor from the list, and reads the result back both from the database
// and from the editor's rows.
class ServiceViewTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        StartLive();
        ShowTab(kServicesTab);
    }

    // Opens the service's editor from the services list.
    ClsServiceView& Open(ClsPointer<ClsService> const& service)
    {
        // Reloads the list first so that a service stored by the test a moment ago is in it;
        // without this the search below would miss it.
        Run([&] { Root().GetPrepare().GetServices().ReloadAll(); });
        // Finds the service's row by id. If no service matches, row 0 is used, and the click below
        // then opens whichever service is first.
        unsigned long row = Run([&] {
            ClsArray<ClsPointer<ClsService>> const& services = Root().GetPrepare().GetServices().GetServices();
            for (size_t i = 0; i < services.GetCount(); i++) {
                if (services[i]->id == service->id)
                    return (unsigned long)i;
            }
            return 0ul;
        });
        // The services sit in section 1 of the list, so the click goes to section 1 at the row
        // found above.
        EXPECT_TRUE(ClickRow(Root().GetPrepare().GetServices(), 1, row));
        // Clicking a service pushes its editor onto the services tab's stack, so the editor is
        // looked for on top of that stack.
        ClsServiceView* editor = TopOf<ClsServiceView>(TabStack(kServicesTab));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // The stored items of the service, "title:sequence" in sequence order ("pause" for a pause).
    Texts Stored(long long idService)
    {
        // Loads every service afresh from the database, ordered by "id", instead of reading the
        // object the test holds, so the texts show what was really stored. For example, the first
        // song of ThreeSongs reads "A:9".
        return Run([&] {
            ClsServiceList services;
            EXPECT_TRUE(services.Load(ClsString(), "id"));
            Texts items;
            for (ClsPointer<ClsService> const& service : services) {
                if (service->id != idService)
                    continue;
                for (ClsPointer<ClsServiceItem> const& item : service->items)
                    items.push_back(Title(*item) + ":" + std::to_string(item->sequence));
            }
            return items;
        });
    }
    // An item with no song id is a pause. A song id that no longer loads gives "?" so that it
    // cannot be mistaken for a real title.
    std::string Title(ClsServiceItem const& item)
    {
        if (!item.idSong)
            return "pause";
        ClsSongSet songs;
        ClsPointer<ClsSong> song;
        return songs.Load(item.idSong, song) ? std::string(song->title) : "?";
    }
    // The item rows' texts in table order.
    Texts Items(ClsServiceView& editor)
    {
        Texts items;
        for (ScreenRow const& row : Rows(editor)) {
            // Item rows carry tag 7. The fixed rows (run, name, the add rows and delete) carry
            // other tags and are skipped.
            if (row.tag == 7)
                items.push_back(row.text);
        }
        return items;
    }
    // Returns the window position of the row's middle. With fromRight given, x is that many pixels
    // in from the row's right edge: a 300-wide row with 20 gives x = 280. Otherwise -1 is passed
    // on to Middle.
    std::pair<int, int> Centre(ClsServiceView& editor, unsigned long section, unsigned long row, int fromRight = -1)
    {
        return Run([&] {
            ClsTableRowView* shown = RowOf(editor, section, row);
            EXPECT_TRUE(shown);
            return Middle(*shown, fromRight >= 0 ? FinalWidth(*shown) - fromRight : -1);
        });
    }
    // Drags the item row by its handle to the height y in the window.
    void DragItem(ClsServiceView& editor, unsigned long row, int y)
    {
        // Grabs the row 20 pixels in from its right edge, which is inside the drag handle. The
        // handle test below shows the pointing hand only where x > width − 45.
        auto const [x, from] = Centre(editor, 2, row, 20);
        Drag({ { x, from }, { x, y } });
        // The drop is settled and a frame drawn before the rows are read back, so the moved or
        // deleted row is already in place.
        Settle();
        Frame();
    }
    // A service of three songs stored with sequences far apart.
    ClsPointer<ClsService> ThreeSongs(char const* name = "Sunday")
    {
        long long const a = StoreSong("A", "a")->id;
        long long const b = StoreSong("B", "b")->id;
        long long const c = StoreSong("C", "c")->id;
        ClsPointer<ClsService> service = StoreService(name, { Item(a), Item(b), Item(c) });
        // Renumbers the stored sequences to 9, 13 and 17 (5 plus 4 for each item). Any later
        // renumbering to 0, 1, 2 then shows plainly against these values.
        Run([&] {
            long sequence = 5;
            for (ClsPointer<ClsServiceItem> const& item : service->items)
                item->sequence = (sequence += 4);
            ASSERT_TRUE(service->Update());
        });
        return service;
    }
};

TEST_F(ServiceViewTest, AnEmptyServiceShowsItsFixedRowsAlone)
{
    ClsServiceView& editor = Open(StoreService("Sunday"));
    // Each line reads "section.row tag text". Section 2, where items go, is absent because the
    // service has none.
    EXPECT_EQ(Lines(editor),
        (Texts { "0.0 1 Run Service", "1.0 2 Name", "3.0 3 Add a song...", "3.1 4 Add a slide or folder...",
            "3.2 5 Add a pause", "4.0 6 Delete Service" }));
    EXPECT_EQ(Run([&] { return editor.GetRowCount(2); }), 0u);
    // Only one footer is shown, and it is empty, while there are no items.
    EXPECT_EQ(Footers(editor), Texts { "" }) << "no items footer";
    EXPECT_EQ(Run([&] { return std::string(editor.GetTitle()); }), "Sunday");
}

TEST_F(ServiceViewTest, TheDeleteQuestionAnswersEscapeAndReturnWithNo)
{
    ClsPointer<ClsService> const service = StoreService("Sunday");
    ClsServiceView& editor = Open(service);
    // The first lambda brings up the delete question. The second checks that the one stored
    // service is still there after the keys that answer "No".
    ExpectDeleteQuestionKeys([&] { ASSERT_TRUE(ClickRow(editor, 4, 0)); },
        [&] {
            return Run([&] {
                ClsServiceList services;
                EXPECT_TRUE(services.Load(ClsString(), "id"));
                return services.GetCount();
            }) == 1u;
        });
}

TEST_F(ServiceViewTest, ANewServiceKeepsItsTitleBarAndALongNameEndsBeforeTheButtons)
{
    // The service starts with an empty name, so the first rename changes the title from empty to
    // text.
    ClsServiceView& editor = Open(StoreService(""));
    // Renames the service the way typing in the name row would: it sets the edit text, then
    // reports the row as changed.
    auto rename = [&](char const* name) {
        Run([&] {
            ClsPointer<ClsTableRowView> row;
            ASSERT_TRUE(editor.GetRow(1, 0, row));
            ClsPointer<ClsTableEditRowView>(row)->SetEditText(name);
            editor.OnRowChanged(1, 0);
        });
        Settle();
    };
    // The height of the run row before any rename. A title appearing must not push the rows down.
    int const before = Centre(editor, 0, 0).second;
    rename("E");
    EXPECT_EQ(Centre(editor, 0, 0).second, before) << "the rows stay under the pointer as the name is typed";

    rename("The Sunday Morning Service of Thanksgiving for the Harvest");
    Run([&] {
        // Renders only the title bar, at the editor's width, and compares it with the stored image
        // of the long name stopping before the buttons.
        RenderTree render(editor, FinalWidth(editor), ClsTableView::s_title_height);
        EXPECT_TRUE(MatchesGolden(render.surface, "tests/view/golden/serviceLongTitle.png"));
    });
}

TEST_F(ServiceViewTest, ItemsJoinAtTheEndThroughThePauseRowAndThePickersWhichAlwaysClose)
{
    ClsPointer<ClsSong> const grace = StoreSong("Grace", "g");
    ClsPointer<ClsService> const service = StoreService("Sunday");
    ClsServiceView& editor = Open(service);
    ClsStackView& root = *Run([&] { return &Root().GetStack(); });

    // The pause row (3.2) adds a pause at once. It is the first item, so its stored sequence is 0.
    ASSERT_TRUE(ClickRow(editor, 3, 2));
    EXPECT_EQ(Stored(service->id), Texts { "pause:0" });
    ASSERT_TRUE(ClickRow(editor, 3, 0));
    // The song picker goes onto the root stack, not the services tab's stack. The depth checks
    // below are therefore made on the root stack.
    ClsSongSelectView* picker = TopOf<ClsSongSelectView>(root);
    ASSERT_NE(picker, nullptr) << "popped up over the left column";
    ASSERT_TRUE(ClickRow(*picker, 0, 0));
    EXPECT_EQ(Stored(service->id), (Texts { "pause:0", "Grace:1" }));
    EXPECT_EQ(Depth(root), 1u) << "the picker closed";
    // The first item row is in section 2 with tag 7; a pause shows as "(Pause)" with a disclosure
    // mark.
    EXPECT_EQ(Lines(editor)[2], "2.0 7 (Pause) >");
    EXPECT_EQ(Items(editor), (Texts { "(Pause)", "Grace" }));
    // Once there are items, the item section's footer explains that dragging rows down deletes
    // them.
    EXPECT_EQ(Footers(editor), (Texts { "(Drag rows down to delete them.)", "" }));

    // A pause row opens nothing.
    ASSERT_TRUE(ClickRow(editor, 2, 0));
    // Depth 2 is the services list plus the editor: nothing was pushed for the pause.
    EXPECT_EQ(Depth(TabStack(kServicesTab)), 2u);
    // A song row opens the song's detail on the tab's stack.
    ASSERT_TRUE(ClickRow(editor, 2, 1));
    EXPECT_NE(TopOf<ClsSongView>(TabStack(kServicesTab)), nullptr);
    Pop(TabStack(kServicesTab));

    // This trigger makes every insert into ServiceItems fail, so both ways of adding an item meet
    // an error from here on.
    Run([] {
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
            "CREATE TRIGGER refuse BEFORE INSERT ON ServiceItems BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    ASSERT_TRUE(ClickRow(editor, 3, 0));
    ASSERT_TRUE(ClickRow(*TopOf<ClsSongSelectView>(root), 0, 0));
    EXPECT_EQ(TopModal().message, "Failed to insert service item.");
    Press("OK");
    // The picker is popped even though the insert failed, leaving only the switcher on the root
    // stack.
    EXPECT_EQ(Depth(root), 1u) << "closed even so";
    ASSERT_TRUE(ClickRow(editor, 3, 2));
    EXPECT_EQ(TopModal().message, "Failed to insert pause.");
    Press("OK");
    // After both failures the stored items and the shown rows are exactly what they were before.
    EXPECT_EQ(Stored(service->id), (Texts { "pause:0", "Grace:1" }));
    EXPECT_EQ(Items(editor), (Texts { "(Pause)", "Grace" }));
}

TEST_F(ServiceViewTest, ASongImportedInThePickerJoinsTheServiceAtOnce)
{
    ClsPointer<ClsService> const service = StoreService("Sunday");
    ClsServiceView& editor = Open(service);
    ASSERT_TRUE(ClickRow(editor, 3, 0));
    ClsSongSelectView* picker = TopOf<ClsSongSelectView>(Root().GetStack());
    ASSERT_NE(picker, nullptr);
    // With no songs in the library, the picker offers only its import row.
    EXPECT_EQ(Lines(*picker), Texts { "0.0 1 Add your own songs here..." });
    TempFolder chosen;
    WriteTaggedSong(chosen.File("new.mp3"), "New Song");
    // The queued choice answers the file dialog that the import row opens. The imported song is
    // then added straight to the service as its first item.
    m_platform.QueueChoice({ chosen.File("new.mp3") });
    ASSERT_TRUE(ClickRow(*picker, 0, 0));
    EXPECT_EQ(Stored(service->id), Texts { "New Song:0" });
    EXPECT_EQ(Depth(Root().GetStack()), 1u);
}

TEST_F(ServiceViewTest, APickInASubFolderClosesEveryPicker)
{
    ClsPointer<ClsService> const service = StoreService("Sunday");
    long long const folder = StoreFolder("Weddings");
    ClsPointer<ClsSlide> const slide = StoreSlide("Welcome", "Welcome all", folder);
    ClsServiceView& editor = Open(service);
    ClsStackView& root = *Run([&] { return &Root().GetStack(); });
    ASSERT_TRUE(ClickRow(editor, 3, 1));
    ClsSlideSelectView* top = TopOf<ClsSlideSelectView>(root);
    ASSERT_NE(top, nullptr);
    // Finds the folder's row by its text. If it is not found, row 0 is used.
    unsigned long const weddings = Run([&] {
        for (unsigned long row = 0; row < top->GetRowCount(0); row++) {
            ClsPointer<ClsTableRowView> shown;
            if (top->GetRow(0, row, shown)
                && std::string(ClsPointer<ClsTableTextRowView>(shown)->GetText()) == "Weddings")
                return row;
        }
        return 0ul;
    });
    // Choosing the folder pushes a second picker on top: switcher, outer picker and inner picker
    // give a depth of 3.
    ASSERT_TRUE(ClickRow(*top, 0, weddings));
    ClsSlideSelectView* inner = TopOf<ClsSlideSelectView>(root);
    ASSERT_NE(inner, top);
    EXPECT_EQ(Depth(root), 3u);
    // The folder itself is offered first, then its slide.
    ASSERT_TRUE(ClickRow(*inner, 1, 0));
    EXPECT_EQ(Depth(root), 1u) << "nothing but the switcher";
    EXPECT_EQ(Items(editor), Texts { "Welcome" });

    // The same path again, but this time the inner picker's section 0, row 0 is picked, which adds
    // the folder itself as an item after "Welcome".
    ASSERT_TRUE(ClickRow(editor, 3, 1));
    ASSERT_TRUE(ClickRow(*TopOf<ClsSlideSelectView>(root), 0, weddings));
    ASSERT_TRUE(ClickRow(*TopOf<ClsSlideSelectView>(root), 0, 0));
    EXPECT_EQ(Depth(root), 1u);
    EXPECT_EQ(Items(editor), (Texts { "Welcome", "Weddings" }));
}

TEST_F(ServiceViewTest, DropsMoveOrDeleteItemsAndNumberThemAfresh)
{
    ClsPointer<ClsService> const service = ThreeSongs();
    ClsServiceView& editor = Open(service);
    EXPECT_EQ(Stored(service->id), (Texts { "A:9", "B:13", "C:17" }));

    // The cases run one after another on the same editor, each starting from the previous case's
    // order. Starting from A B C: row 0 onto row 2 gives B C A; row 2 dropped on the name row
    // changes nothing; row 0 dropped 20 below the last item gives C A B; row 1 dropped on an add
    // row deletes A, giving C B.
    struct Case {
        char const* name;
        unsigned long from; // the item row dragged
        // A function rather than a number, because the target's position is only known once the
        // previous case's rows have moved.
        std::function<int()> to; // the window height it is dropped at
        Texts items;
    };
    Case const cases[] = {
        { "on another item's place", 0, [&] { return Centre(editor, 2, 2).second; }, { "B", "C", "A" } },
        { "above the items: back unchanged", 2, [&] { return Centre(editor, 1, 0).second; }, { "B", "C", "A" } },
        { "at the end of the items", 0, [&] { return Centre(editor, 2, 2).second + 20; }, { "C", "A", "B" } },
        { "below the items: deleted", 1, [&] { return Centre(editor, 3, 1).second; }, { "C", "B" } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DragItem(editor, c.from, c.to());
        EXPECT_EQ(Items(editor), c.items);
        // After every drop the stored sequences are renumbered 0 … n-1 in shown order. For
        // example, { "C", "B" } gives "C:0" and "B:1".
        Texts numbered;
        for (size_t i = 0; i < c.items.size(); i++)
            numbered.push_back(c.items[i] + ":" + std::to_string(i));
        EXPECT_EQ(Stored(service->id), numbered);
    }
}

TEST_F(ServiceViewTest, OnlyItemRowsMoveAndTheirHandleShowsThePointingHand)
{
    ClsPointer<ClsService> const service = ThreeSongs();
    ClsServiceView& editor = Open(service);
    Run([&] {
        for (unsigned long section = 0; section < editor.GetSectionCount(); section++) {
            for (unsigned long row = 0; row < editor.GetRowCount(section); row++) {
                ClsPointer<ClsTableRowView> shown;
                ASSERT_TRUE(editor.GetRow(section, row, shown));
                bool copy = true;
                // Only item rows (tag 7) can be picked up. A pickup is never a copy, even when
                // copy starts out true.
                EXPECT_EQ(editor.CanPickupRow(section, row, copy), shown->m_nTag == 7) << section << "." << row;
                EXPECT_FALSE(copy);
            }
        }
        ClsPointer<ClsTableRowView> shown;
        ASSERT_TRUE(editor.GetRow(2, 0, shown));
        int const width = int(shown->GetWidth().FinalValue());
        // Checks both sides of the handle's edge: at width − 45 the arrow stays, while at width −
        // 44 and beyond, up to the last pixel, the pointing hand shows.
        for (int x : { width - 45, width - 44, width - 1 }) {
            ClsView::eCursor cursor = ClsView::cursorArrow;
            bool const hand = shown->OnSetCursor(x, 10, cursor);
            EXPECT_EQ(hand, x > width - 45) << x;
            EXPECT_EQ(cursor, hand ? ClsView::cursorPointingHand : ClsView::cursorArrow);
        }
    });
}

TEST_F(ServiceViewTest, AFailedReorderSaysSoAndShowsTheStoredOrder)
{
    ClsPointer<ClsService> const service = ThreeSongs();
    ClsServiceView& editor = Open(service);
    // A refused DELETE on ServiceItems is enough to make the drop's reorder fail.
    Run([] {
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
            "CREATE TRIGGER refuse BEFORE DELETE ON ServiceItems BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    // Dropping B on the delete row falls below the items, so it is a delete drop.
    DragItem(editor, 1, Centre(editor, 4, 0).second);
    ScreenModal const modal = TopModal();
    EXPECT_EQ(modal.title, "Error");
    EXPECT_EQ(modal.message, "Failed to reorder service items.");
    Press("OK");
    // After the error the editor shows the stored order again, and the stored sequences 9, 13 and
    // 17 are left as they were.
    EXPECT_EQ(Items(editor), (Texts { "A", "B", "C" })) << "the row dragged out came back";
    EXPECT_EQ(Stored(service->id), (Texts { "A:9", "B:13", "C:17" }));
}

TEST_F(ServiceViewTest, RunningHandsTheItemsToTheLiveSideAndRenamingStoresEvenAnEmptyName)
{
    ClsPointer<ClsService> const service = ThreeSongs();
    ClsServiceView& editor = Open(service);
    // Running the service switches to the right (live) side and hands it all three items.
    ASSERT_TRUE(ClickRow(editor, 0, 0));
    EXPECT_TRUE(Run([&] { return Root().GetLeftRight().IsShowingRight(); }));
    EXPECT_EQ(Run([&] { return List().GetItems().GetCount(); }), 3u);

    // An empty name is stored and shown as the title just like any other name.
    for (char const* name : { "Easter", "" }) {
        Run([&] {
            ClsPointer<ClsTableRowView> row;
            ASSERT_TRUE(editor.GetRow(1, 0, row));
            ClsPointer<ClsTableEditRowView>(row)->SetEditText(name);
            editor.OnRowChanged(1, 0);
        });
        EXPECT_EQ(Run([&] {
            ClsServiceList services;
            EXPECT_TRUE(services.Load(ClsString(), "id"));
            // The test stores only this one service, so the first service loaded is this one.
            return std::string(services.GetHead()->data->name);
        }),
            name);
        EXPECT_EQ(Run([&] { return std::string(editor.GetTitle()); }), name);
    }
}

} // namespace

// LibraryTest: the library screens (the songs list and song detail, the services list and service editor) in the
// running core, on the live harness (LiveTest: the real player on the offline output, stored songs with real
// MP3s). It opens the prepare side's tabs, finds the screens on their stacks, clicks rows where they are shown,
// stores services, and writes tagged MP3 files for the importer to choose.
#pragma once

#include "data/service.h"
#include "tests/support/core/id3Writer.h"
#include "tests/support/view/liveFixture.h"
#include "view/operator/internalView.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

class LibraryTest : public LiveTest {
protected:
    static constexpr unsigned long kServicesTab = 0;
    static constexpr unsigned long kSongsTab = 1;

    // The prepare side with the tab shown, every slide ended.
    void ShowTab(unsigned long tab)
    {
        Run([&] {
            Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>());
            Root().GetPrepare().GetTabs().SelectTab(tab);
        });
        Settle();
    }
    ClsStackView& TabStack(unsigned long tab)
    {
        return *Run([&] { return Root().GetPrepare().GetStack(tab).Get(); });
    }
    // The screen on top of the stack as the kind asked for; null when it is another.
    template <typename Screen> Screen* TopOf(ClsStackView& stack)
    {
        return Run([&] { return dynamic_cast<Screen*>(stack.GetStack().GetTail()->data.view.Get()); });
    }
    // The screens on the stack, bottom first.
    size_t Depth(ClsStackView& stack)
    {
        return Run([&] { return size_t(stack.GetStack().GetCount()); });
    }
    // Pops the top screen of the stack, as its Back or Done button does.
    void Pop(ClsStackView& stack)
    {
        Run([&] { stack.PopView(ClsPointer<ClsView>()); });
        Settle();
    }

    // Clicks the middle of the row (or the point x pixels from its left) where it is shown, scrolled into view
    // first; false when there is no such row.
    template <typename Table> bool ClickRow(Table& table, unsigned long section, unsigned long row, int x = -1)
    {
        // Positions move on as frames are drawn.
        ShowRow(table, section, row);
        if (!ScreenTest::ClickRow(table, section, row, x))
            return false;
        Settle();
        return true;
    }
    // The rows, one line each in table order: "section.row tag text", then " / detail" when there is one and
    // " >" for an accessory icon.
    template <typename Table> std::vector<std::string> Lines(Table& table)
    {
        std::vector<std::string> lines;
        for (ScreenRow const& row : Rows(table)) {
            std::string line = std::to_string(row.section) + "." + std::to_string(row.row) + " "
                + std::to_string(row.tag) + " " + row.text;
            if (!row.detail.empty())
                line += " / " + row.detail;
            if (row.icon)
                line += " >";
            lines.push_back(line);
        }
        return lines;
    }

    // The footers' texts, in table order.
    template <typename Table> std::vector<std::string> Footers(Table& table)
    {
        return Run([&] {
            std::vector<std::string> footers;
            for (ClsPointer<ClsView> const& child : table.GetScrollView().GetContent().GetChildren()) {
                auto* caption = dynamic_cast<ClsTableHeaderFooterView*>(child.Get());
                if (caption && !caption->IsHeader())
                    footers.push_back(std::string(caption->GetText()));
            }
            return footers;
        });
    }

    // A service of the items (a song, a slide or a folder id each; all 0 a pause), stored on the loop.
    ClsPointer<ClsService> StoreService(
        char const* name, std::initializer_list<ClsPointer<ClsServiceItem>> items = {}, long long idUser = 0)
    {
        return Run([&] {
            ClsPointer<ClsService> service(new ClsService);
            service->name = name;
            service->idUser = idUser;
            for (ClsPointer<ClsServiceItem> const& item : items)
                service->items.AddTail(item);
            EXPECT_TRUE(service->Insert()) << service->GetError();
            return service;
        });
    }

    // An MP3 of the test program's audio under an ID3v2.3 tag of these frames, at the path.
    static void WriteTaggedSong(std::string const& path, std::string const& title, char const* key = "",
        char const* bpm = "", char const* ccli = "", char const* lyrics = "")
    {
        id3::Tag tag(3);
        tag.Frame("TIT2", id3::TextFrame(id3::latin1, title));
        if (*key)
            tag.Frame("TKEY", id3::TextFrame(id3::latin1, key));
        if (*bpm)
            tag.Frame("TBPM", id3::TextFrame(id3::latin1, bpm));
        if (*ccli)
            tag.Frame("TXXX", id3::UserTextFrame(id3::latin1, "CCLI Song Number", ccli));
        if (*lyrics)
            tag.Frame("USLT", id3::LyricsFrame(id3::latin1, "", lyrics));
        std::ifstream audio(SongAudio(), std::ios::binary);
        std::ofstream(path, std::ios::binary) << tag.Bytes() << std::string(std::istreambuf_iterator<char>(audio), {});
    }
    static std::string Contents(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

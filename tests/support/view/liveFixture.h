// LiveTest: the live presentation in the running core (ScreenTest) with the real song and slide player on the
// offline audio output. The database is made before the start with double buffering off, so the audio clock
// moves only when the test pulls frames (Tick: the frames a sound card takes in that time, then the player's
// timer message). Songs get a six-second MP3 made once per test program, under a duration of the test's choice.
//
// Inputs are written as text, so that a scenario is a table of steps (Do, DoAll): "Return", "Space", "Down", "Up",
// "Left", "Right", "Escape", "Tab" (keys through the keyboard manager), "click 1.2" (a click on row 2 of
// section 1 where it is shown), "play 1" (a click on the header icon of section 1), "tick 300" (300 ms of
// audio and the timer messages in 100 ms steps), "swipe left" / "swipe right" (a drag over the live side).
// The list's state reads back as text too: Positions ("c0.1 f2.0 p0 s-": current, focus, playing and stopping,
// a position as section.row and "-" for none), ListRows (each row with its marks) and Shown (the text the player
// last sent its displays).
#pragma once

#include "app/corePlayer.h"
#include "app/dataManager.h"
#include "core/storage/database.h"
#include "data/data.h"
#include "data/serviceItem.h"
#include "data/settings.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "media/audioPlayerUnitOffline.h"
#include "tests/support/core/mp3Files.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/data/serviceItems.h"
#include "tests/support/view/screenFixture.h"
#include "view/operator/live/liveView.h"
#include "view/output/externalView.h"

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Each kind of item the running order can hold current.
enum class LiveItem { song, slide, folderPage, pause };
inline std::string LiveItemName(testing::TestParamInfo<LiveItem> const& info)
{
    char const* const names[] = { "Song", "Slide", "FolderPage", "Pause" };
    return names[int(info.param)];
}

class LiveTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ClsAudioPlayerUnit::SetFactory(&MakeOutput);
        std::filesystem::create_directories(File("cache"));
        ASSERT_NO_FATAL_FAILURE(WriteSettingBeforeStart("useDoubleBuffer", 0L));
    }
    void TearDown() override
    {
        if (m_bWatching)
            Run([&] { ClsCorePlayer::GetSingleton()->RemoveDisplay(&m_shown); });
        ScreenTest::TearDown();
        s_output = nullptr;
    }

    // Starts the core and starts watching what the player sends its displays.
    void StartLive(int width = kWidth, int height = kHeight)
    {
        Start(width, height);
        Run([&] { ClsCorePlayer::GetSingleton()->AddDisplay(&m_shown); });
        m_bWatching = true;
    }

    ClsLiveView& Live() { return Root().GetLive(); }
    ClsPlayingListView& List() { return Root().GetLive().GetPlayingList(); }
    static ClsCorePlayer& Player() { return *ClsCorePlayer::GetSingleton(); }

    // Records, stored on the loop. A song's pages are its lyrics split at blank lines.
    ClsPointer<ClsSong> StoreSong(char const* title, char const* lyrics, double seconds = 30, char const* subtitle = "")
    {
        std::string const file = std::string(title) + ".mp3";
        std::filesystem::copy_file(
            SongAudio(), File(("cache/" + file).c_str()), std::filesystem::copy_options::overwrite_existing);
        return Run([&] {
            ClsPointer<ClsSong> song(new ClsSong);
            song->filename = file.c_str();
            song->title = title;
            song->subtitle = subtitle;
            song->duration = seconds;
            song->slide = ClsPointer<ClsSlide>(new ClsSlide);
            song->slide->SetText(lyrics);
            EXPECT_TRUE(song->Insert()) << song->GetError();
            return song;
        });
    }
    ClsPointer<ClsSlide> StoreSlide(char const* name, char const* text, long long folder = 0, long sequence = 0)
    {
        return Run([&] {
            ClsPointer<ClsSlide> slide(new ClsSlide);
            slide->name = name;
            slide->SetText(text);
            slide->idFolder = folder;
            slide->sequence = sequence;
            EXPECT_TRUE(slide->Insert()) << slide->GetError();
            return slide;
        });
    }
    long long StoreFolder(char const* name, long long idUser = 0)
    {
        return Run([&] {
            ClsSlideFolder folder;
            folder.name = name;
            folder.idUser = idUser;
            EXPECT_TRUE(folder.Insert()) << folder.GetError();
            return folder.id;
        });
    }
    static ClsPointer<ClsServiceItem> Item(long long idSong, long long idSlide = 0, long long idFolder = 0)
    {
        return ServiceItemOf(idSong, idSlide, idFolder);
    }

    // Through the live screen, as the library screens hand items over; its answer.
    bool AddSong(ClsPointer<ClsSong> song)
    {
        return Run([&] { return Live().AddSong(song); });
    }
    bool AddSlide(ClsPointer<ClsSlide> slide)
    {
        return Run([&] { return Live().AddSlide(slide); });
    }
    bool AddService(ClsList<ClsPointer<ClsServiceItem>> items)
    {
        return Run([&] { return Live().AddServiceItems(items); });
    }

    // The frames a sound card takes in ms milliseconds, with the player's timer message every 100 ms.
    void Tick(int ms = 100)
    {
        Run([&] {
            for (int step = 0; step < ms; step += 100) {
                // Exactly 100 ms of frames, so that the audio clock reads whole tenths of a second.
                if (s_output)
                    s_output->Pull(44100 / 10);
                Player().OnMessage(0, nullptr);
            }
        });
    }

    void Do(std::string const& input)
    {
        std::istringstream words(input);
        std::string verb, argument;
        words >> verb >> argument;
        struct KeyName {
            char const* name;
            eKey key;
        };
        static KeyName const keys[] = { { "Return", keyReturn }, { "Down", keyDown }, { "Up", keyUp },
            { "Left", keyLeft }, { "Right", keyRight }, { "Escape", keyEscape }, { "Tab", keyTab },
            { "Delete", keyDelete }, { "Home", keyHome } };
        for (KeyName const& key : keys) {
            if (verb == key.name) {
                Key(key.key);
                return;
            }
        }
        if (verb == "Space") {
            Type(" ");
        } else if (verb == "click") {
            auto const [x, y] = RowCentre(Section(argument), Row(argument));
            Click(x, y);
        } else if (verb == "play") {
            auto const [x, y] = IconCentre(std::stoul(argument), 0);
            Click(x, y);
        } else if (verb == "tick") {
            Tick(std::stoi(argument));
        } else if (verb == "swipe") {
            // Below a short list's rows, so that the press clicks none.
            int const y = kHeight - 40;
            Drag(argument == "right" ? std::vector<std::pair<int, int>> { { 100, y }, { 260, y + 10 } }
                                     : std::vector<std::pair<int, int>> { { 260, y }, { 100, y + 10 } });
        } else {
            ADD_FAILURE() << "no input " << input;
        }
    }
    // Each input in turn.
    void DoAll(std::vector<std::string> const& inputs)
    {
        for (std::string const& input : inputs)
            Do(input);
    }

    std::string Positions()
    {
        return Run([&] {
            auto at = [](ClsPlayingListView::Position const& p) {
                return p.IsSet() ? std::to_string(p.section) + "." + std::to_string(p.row) : std::string("-");
            };
            auto section
                = [](unsigned long s) { return s == ClsPlayingListView::kNone ? std::string("-") : std::to_string(s); };
            ClsPlayingListView& list = List();
            return "c" + at(list.GetCurrent()) + " f" + at(list.GetFocus()) + " p" + section(list.GetPlayingSection())
                + " s" + section(list.GetStoppingSection());
        });
    }

    // "s.r text" and its marks: "grey" (cannot be selected), "current" or "focus" (the row's colour), the label
    // in quotes, "bar" while a bar shows or grows.
    std::vector<std::string> ListRows()
    {
        return Run([&] {
            std::vector<std::string> rows;
            ClsPlayingListView& list = List();
            for (unsigned long s = 0; s < list.GetSectionCount(); s++) {
                for (unsigned long r = 0; r < list.GetRowCount(s); r++) {
                    ClsPlayingListRowView* row = list.RowAt(s, r);
                    std::string text = std::to_string(s) + "." + std::to_string(r) + " " + std::string(row->GetText());
                    if (!row->IsSelectable())
                        text += " grey";
                    if (SameColour(row->GetBackground(), Accent()))
                        text += " current";
                    else if (SameColour(row->GetBackground(), ClsColour(colourRGB { 64, 64, 64 })))
                        text += " focus";
                    if (row->GetExtraText().HasContent())
                        text += " \"" + std::string(row->GetExtraText()) + "\"";
                    if (row->GetProgress().FinalValue() > 0)
                        text += " bar";
                    rows.push_back(text);
                }
            }
            return rows;
        });
    }

    // The glyph of each song header's play-or-stop icon, by section; 0 for other sections.
    std::vector<int> HeaderIcons()
    {
        return Run([&] {
            std::vector<int> icons;
            for (ClsPlayingListItem const& item : List().GetItems()) {
                int glyph = 0;
                if (item.header && item.song)
                    glyph = int(IconOf(*item.header, 0)->GetIcon());
                icons.push_back(glyph);
            }
            return icons;
        });
    }

    // The text the player last sent its displays.
    std::string Shown() const { return m_shown.text; }

    // Makes an item of the kind current from the playing list as the operator does (the song by playing it,
    // the others by Return and Down, which play nothing); the text the outputs show for it.
    std::string MakeCurrent(LiveItem kind)
    {
        switch (kind) {
        case LiveItem::song:
            EXPECT_TRUE(AddSong(StoreSong("Joy", "Joy to the world", 300)));
            Do("Return");
            Tick(300);
            return "Joy to the world";
        case LiveItem::slide:
            EXPECT_TRUE(AddSlide(StoreSlide("Welcome", "Welcome to church")));
            Do("Return");
            return "Welcome to church";
        case LiveItem::folderPage: {
            long long const folder = StoreFolder("Demo");
            StoreSlide("Welcome", "Welcome to church", folder, 1);
            StoreSlide("Notices", "Notices today", folder, 2);
            ClsList<ClsPointer<ClsServiceItem>> items;
            items.AddTail(Item(0, 0, folder));
            EXPECT_TRUE(AddService(items));
            DoAll({ "Return", "Down" });
            return "Notices today";
        }
        case LiveItem::pause: {
            ClsList<ClsPointer<ClsServiceItem>> items;
            items.AddTail(Item(0));
            EXPECT_TRUE(AddService(items));
            Do("Return");
            return "";
        }
        }
        return "";
    }
    // The text each output view shows: the output window's, then the operator's large preview and the live
    // side's.
    struct OutputTexts {
        std::string output, preview, live;
        bool operator==(OutputTexts const&) const = default;
        friend void PrintTo(OutputTexts const& texts, std::ostream* out)
        {
            *out << "output \"" << texts.output << "\", preview \"" << texts.preview << "\", live \"" << texts.live
                 << "\"";
        }
    };
    OutputTexts OutputsShow()
    {
        return Run([&] {
            auto text = [](ClsOutputView const& view) { return std::string(view.GetText()); };
            return OutputTexts { text(Core().GetExternalView()->GetOutput()), text(Root().GetPreview()),
                text(Live().GetOutput()) };
        });
    }
    bool HasCurrent()
    {
        return Run([&] { return List().GetCurrent().IsSet(); });
    }

    // Runs fn with the support folder's database open, made and upgraded, before the core opens it.
    void BeforeStart(std::function<void()> const& fn)
    {
        ClsDatabase::FreeSingleton();
        ASSERT_TRUE(ClsDatabase::GetSingleton()->Connect(File("client.db").c_str(), 30000));
        ClsString error;
        ASSERT_TRUE(UpgradeDatabase(error)) << error;
        fn();
        ClsSettings::Free();
        ClsDatabase::FreeSingleton();
    }
    // Writes a setting into the support folder's database before the core opens it.
    template <typename T> void WriteSettingBeforeStart(char const* key, T const& value)
    {
        BeforeStart([&] { ASSERT_TRUE(ClsSettings::GetSingleton()->Set(key, value)); });
    }

    static ClsColour Accent()
    {
        float hue, saturation, brightness;
        ClsView::s_main_colour.getHSB(hue, saturation, brightness);
        return ClsColour(hue, 0.7f, 0.8f);
    }

    // The usage events "playlist_played" queued so far, each as its data text.
    static std::vector<std::string> PlayedEvents()
    {
        std::vector<std::string> events;
        for (auto* node = ClsDataManager::GetSingleton()->GetQueue().GetHead(); node; node = node->next) {
            std::string const data = static_cast<char const*>(node->data.data);
            if (data.find("\"playlist_played\"") != std::string::npos)
                events.push_back(data);
        }
        return events;
    }

    // Window coordinates of the middle of a row or of a header icon, scrolled into view first.
    std::pair<int, int> RowCentre(unsigned long section, unsigned long row)
    {
        bool const found = Run([&] {
            ClsPointer<ClsTableRowView> shown;
            return List().GetRow(section, row, shown) && List().ScrollRowIntoView(shown);
        });
        if (!found) {
            ADD_FAILURE() << "no row " << section << "." << row;
            return { 0, 0 };
        }
        Advance(animationSpeedMedium);
        return Run([&] { return Middle(*RowOf(List(), section, row)); });
    }
    std::pair<int, int> IconCentre(unsigned long section, int key)
    {
        return Run([&] {
            ClsPointer<ClsPlayingListHeaderView> header;
            unsigned long s = 0;
            for (ClsPlayingListItem const& item : List().GetItems()) {
                if (s++ == section)
                    header = item.header;
            }
            ClsIconView* icon = header ? IconOf(*header, key) : nullptr;
            if (!icon) {
                ADD_FAILURE() << "no icon " << key << " in section " << section;
                return std::make_pair(0, 0);
            }
            return Middle(*icon);
        });
    }

    static ClsIconView* IconOf(ClsTableHeaderButtonView const& header, int key)
    {
        for (ClsTableHeaderButtonView::IconEntry const& entry : header.GetIcons()) {
            if (entry.key == key)
                return entry.icon.Get();
        }
        return nullptr;
    }

    // A six-second MP3 made once per test program: longer than any run of ticks in a test.
    static std::string const& SongAudio()
    {
        static TempFolder folder;
        static std::string const path = [] {
            WriteWave(folder.File("song.wav"), 44100, 2, 6 * 44100, false);
            EXPECT_TRUE(EncodeMP3(folder.File("song.wav"), folder.File("song.mp3")));
            return folder.File("song.mp3");
        }();
        return path;
    }

private:
    struct Watch : ClsCorePlayerDisplayTarget {
        void textChanged(ClsString const& changed) override { text = static_cast<char const*>(changed); }
        std::string text;
    };

    static unsigned long Section(std::string const& position) { return std::stoul(position); }
    static unsigned long Row(std::string const& position)
    {
        return std::stoul(position.substr(position.find('.') + 1));
    }
    static bool SameColour(ClsColour const& a, ClsColour const& b)
    {
        float ha, sa, ba, hb, sb, bb;
        a.getHSB(ha, sa, ba);
        b.getHSB(hb, sb, bb);
        return std::abs(ha - hb) < 0.5f && std::abs(sa - sb) < 0.01f && std::abs(ba - bb) < 0.01f;
    }
    static ClsAudioPlayerUnit* MakeOutput() { return s_output = new ClsAudioPlayerUnitOffline(); }

    static inline ClsAudioPlayerUnitOffline* s_output = nullptr;
    Watch m_shown;
    bool m_bWatching = false;
};

// PickerTest: the harness of the pickers' tests, on the screen harness. Until their owners (the display and
// text style settings, the slide editor) are built, the test owns the pickers: an owner screen sits on the
// operator window's stack above the switcher, as an owner would, and the picker is pushed above it. The content
// host is a ContentHost over a temp folder ("contentV1/visual2/", "contentV2/font/"), reached through the setting
// "data_host"; without one the program is offline, as by default.
#pragma once

#include "data/settings.h"
#include "gui/tables/table2DView.h"
#include "tests/support/core/contentHost.h"
#include "tests/support/view/screenFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// The screen below a picker: the picker reports to OnChoice, which hands the sender to the test's reader.
class PickerOwner : public ClsStackableView {
public:
    bool OnChoice(ClsPointer<ClsView> sender)
    {
        calls++;
        if (read)
            read(*sender);
        return true;
    }
    int calls = 0;
    std::function<void(ClsView&)> read; // on the loop thread
};

class PickerTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        std::filesystem::create_directories(m_served.File("contentV1/visual2"));
        std::filesystem::create_directories(m_served.File("contentV2/font"));
        Start();
    }
    void TearDown() override
    {
        if (m_owner)
            Run([&] { m_owner.Free(); });
        ScreenTest::TearDown();
    }

    // The content host, started on first use, and "data_host" set to reach it.
    ContentHost& Host(double lingerSeconds = 0)
    {
        if (!m_host) {
            m_host = std::make_unique<ContentHost>(m_served.Path(), lingerSeconds);
            SetDataHost(m_host->Host());
        }
        return *m_host;
    }
    void SetDataHost(std::string const& host)
    {
        Run([&] { ASSERT_TRUE(ClsSettings::GetSingleton()->Set("data_host", ClsString(host.c_str()))); });
    }
    // A file the host serves, by its path under the served folder.
    std::string Served(std::string const& path) const { return m_served.File(path); }

    // The owner on the stack; on the loop thread.
    PickerOwner& Owner()
    {
        if (!m_owner) {
            m_owner = ClsPointer<PickerOwner>(new PickerOwner);
            ClsPointer<ClsStackableView> below = ClsPointer<ClsStackableView>::NotOwning(&Root().GetLeftRight());
            Root().GetStack().PushView(ClsPointer<ClsStackableView>(m_owner), below);
        }
        return *m_owner;
    }
    // Pushes the picker above the owner and lets the slide end; from the test thread.
    void Push(ClsPointer<ClsStackableView> const& picker)
    {
        Run([&] { Root().GetStack().PushView(picker, ClsPointer<ClsStackableView>(m_owner)); });
        Settle();
    }
    // The screen on top of the stack, as the picker kind; on the loop thread.
    template <typename Picker> Picker* Top()
    {
        return dynamic_cast<Picker*>(Root().GetStack().GetStack().GetTail()->data.view.Get());
    }

    // Clicks the middle of a grid's cell where it is shown; false when there is none.
    bool ClickCell(ClsTable2DView& grid, unsigned long row, unsigned long column)
    {
        return ClickOn([&]() -> ClsView* {
            ClsPointer<ClsTableRowView> cell;
            return grid.GetCell(row, column, cell) ? cell.Get() : nullptr;
        });
    }

    TempFolder m_served;
    std::unique_ptr<ContentHost> m_host;

private:
    ClsPointer<PickerOwner> m_owner;
};

// SettingsTest: the harness of the settings screens' tests, on the live harness (the real player on the offline
// audio output, so that a test can play a song or show a slide first). The operator window shows
// the prepare side with its Settings tab, so that the left column (400 pixels wide) holds the tab's stack; a
// test opens a screen by pushing it above the tab's root screen, as the screen that owns it would, and works
// its rows with the pointer: clicks on rows and toggle segments, drags of sliders. The output window's root
// is given a 1920 x 1080 size so that its views lay out as on a television.
#pragma once

#include "data/settings.h"
#include "gui/widgets/stackView.h"
#include "tests/support/view/liveFixture.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class SettingsTest : public LiveTest {
protected:
    static constexpr int kOutputWidth = 1920;
    static constexpr int kOutputHeight = 1080;

    // Starts the core and shows the Settings tab on the prepare side.
    void StartOnSettings()
    {
        // Tall enough for the longest screen's rows above the tab bar.
        StartLive(kWidth, 1000);
        ShowSettings();
    }
    void ShowSettings()
    {
        Run([&] {
            Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>());
            Root().GetPrepare().ShowSettings();
            SizeAtOnce(*Core().GetExternalView(), kOutputWidth, kOutputHeight);
        });
        Settle();
    }

    ClsStackView& Stack() { return *Root().GetPrepare().GetStack(3); }
    // The screen on top of the Settings tab's stack, as the kind; null when it is of another kind. Loop thread.
    template <typename Screen> Screen* Top()
    {
        return dynamic_cast<Screen*>(Stack().GetStack().GetTail()->data.view.Get());
    }
    // Makes the screen, runs its Init and pushes it above the top of the stack; returns it once it slid in.
    template <typename Screen> Screen& Open()
    {
        Screen* opened = Run([&] {
            ClsPointer<Screen> screen(new Screen);
            screen->Init();
            ClsPointer<ClsStackableView> below = Stack().GetStack().GetTail()->data.view;
            Stack().PushView(screen, below);
            return screen.Get();
        });
        Settle();
        return *opened;
    }
    // Goes back one screen, as the Back button does, and lets the slide end.
    void Back()
    {
        Run([&] { Stack().PopView(ClsPointer<ClsView>()); });
        Settle();
    }

    // Clicks the middle of the row where it is shown and lets what it starts end; false when there is none.
    bool ClickRow(ClsTableView& table, unsigned long section, unsigned long row)
    {
        if (!ScreenTest::ClickRow(table, section, row))
            return false;
        Settle();
        return true;
    }
    // Scrolls the row into view first, for rows below the fold.
    bool ClickRowShown(ClsTableView& table, unsigned long section, unsigned long row)
    {
        ShowRow(table, section, row);
        return ClickRow(table, section, row);
    }
    // Clicks the middle of the toggle row's segment; false when there is no such row or segment.
    bool ClickSegment(ClsTableView& table, unsigned long section, unsigned long row, unsigned long segment)
    {
        ShowRow(table, section, row);
        std::optional<std::pair<int, int>> const at = Run([&]() -> std::optional<std::pair<int, int>> {
            auto* toggle = Toggle(table, section, row);
            if (!toggle || segment >= toggle->GetCount())
                return std::nullopt;
            double x = 0;
            for (unsigned long i = 0; i < segment; i++)
                x += toggle->SegmentWidth(i);
            return Middle(*toggle, int(x + toggle->SegmentWidth(segment) / 2));
        });
        if (!at)
            return false;
        Click(at->first, at->second);
        return true;
    }
    // Moves the slider's knob to the value and reports it, as a drag step does; false without such a slider.
    bool MoveSlider(ClsTableView& table, unsigned long section, unsigned long row, double value)
    {
        return Run([&] {
            ClsPointer<ClsTableRowView> shown;
            auto* slider
                = table.GetRow(section, row, shown) ? dynamic_cast<ClsTableSliderRowView*>(shown.Get()) : nullptr;
            if (!slider)
                return false;
            slider->GetSlider().m_value = value;
            slider->OnChanged(slider->GetSlider().GetThis());
            return true;
        });
    }
    // Drags the slider's knob from its middle far past its left end.
    void DragSliderToLeftEnd(ClsTableView& table, unsigned long section, unsigned long row)
    {
        std::pair<int, int> const at = Run([&] {
            ClsPointer<ClsTableRowView> shown;
            table.GetRow(section, row, shown);
            return Middle(dynamic_cast<ClsTableSliderRowView&>(*shown).GetSlider());
        });
        Drag({ at, { at.first - 600, at.second } });
    }

    // What a toggle row shows: its segments' texts and the selected one.
    struct ToggleShown {
        std::vector<std::string> segments;
        unsigned long value = 0;
        bool operator==(ToggleShown const&) const = default;
        friend void PrintTo(ToggleShown const& shown, std::ostream* out)
        {
            for (std::string const& segment : shown.segments)
                *out << "\"" << segment << "\" ";
            *out << "selected " << shown.value;
        }
    };
    ToggleShown ToggleOf(ClsTableView& table, unsigned long section, unsigned long row)
    {
        return Run([&] {
            ToggleShown shown;
            if (auto* toggle = Toggle(table, section, row)) {
                for (size_t i = 0; i < toggle->GetCount(); i++)
                    shown.segments.push_back(std::string(toggle->GetItem(i).text.GetText()));
                shown.value = toggle->m_value;
            }
            return shown;
        });
    }
    // The slider's value; NaN without such a slider.
    double SliderOf(ClsTableView& table, unsigned long section, unsigned long row)
    {
        return Run([&] {
            ClsPointer<ClsTableRowView> shown;
            auto* slider
                = table.GetRow(section, row, shown) ? dynamic_cast<ClsTableSliderRowView*>(shown.Get()) : nullptr;
            return slider ? slider->GetValue() : std::nan("");
        });
    }

    // The stored settings, read on the loop thread; nullopt when the key is absent.
    std::optional<long> StoredLong(char const* key)
    {
        return Run([&]() -> std::optional<long> {
            long value = 0;
            return ClsSettings::GetSingleton()->Get(key, value) ? std::optional<long>(value) : std::nullopt;
        });
    }
    std::optional<double> StoredDouble(char const* key)
    {
        return Run([&]() -> std::optional<double> {
            double value = 0;
            return ClsSettings::GetSingleton()->Get(key, value) ? std::optional<double>(value) : std::nullopt;
        });
    }
    std::optional<std::string> StoredText(char const* key)
    {
        return Run([&]() -> std::optional<std::string> {
            ClsString value;
            return ClsSettings::GetSingleton()->Get(key, value)
                ? std::optional<std::string>(static_cast<char const*>(value))
                : std::nullopt;
        });
    }
    template <typename T> void Store(char const* key, T value)
    {
        Run([&] { ASSERT_TRUE(ClsSettings::GetSingleton()->Set(key, value)); });
    }

    ClsExternalView& Output() { return *Core().GetExternalView(); }

private:
    static ClsToggleView* Toggle(ClsTableView& table, unsigned long section, unsigned long row)
    {
        ClsPointer<ClsTableRowView> shown;
        auto* toggle = table.GetRow(section, row, shown) ? dynamic_cast<ClsTableToggleRowView*>(shown.Get()) : nullptr;
        return toggle ? &toggle->GetToggle() : nullptr;
    }
};

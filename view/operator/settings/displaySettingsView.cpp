#include "view/operator/settings/displaySettingsView.h"

#include "app/corePlayer.h"
#include "gui/widgets/stackView.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/pickers/backgroundChoiceView.h"
#include "view/operator/settings/displayAdvancedSettingsView.h"
#include "view/operator/settings/settingsRows.h"
#include "view/operator/settings/textChoiceView.h"
#include "view/output/backgroundView.h"
#include "view/output/externalView.h"

#include <cstdio>
#include <functional>

namespace {

constexpr colourRGB g_black {};
constexpr colourRGB g_white { 0xFF, 0xFF, 0xFF };

ClsPointer<ClsBackgroundView> Swatch()
{
    ClsPointer<ClsBackgroundView> swatch(new ClsBackgroundView);
    swatch->Init();
    SizeAtOnce(*swatch, ClsDisplaySettingsView::kSwatchWidth, ClsDisplaySettingsView::kSwatchHeight);
    return swatch;
}

// The previews of the operator window the screen stands in: the live screen's and the large one beside the left
// column.
void EachPreview(ClsView const& screen, std::function<void(ClsOutputView&)> const& fn)
{
    if (ClsOperatorWindow* window = ClsOperatorWindow::Of(screen))
        window->ForEachPreview(fn);
}

ClsExternalView& OutputRoot()
{
    return *ClsExternalView::GetSingleton();
}

} // namespace

ClsDisplaySettingsView::~ClsDisplaySettingsView()
{
    Free();
}

bool ClsDisplaySettingsView::Init()
{
    SetTitle("Display Settings");
    ReloadAll();
    return ClsTableView::Init();
}

bool ClsDisplaySettingsView::Free()
{
    return ClsTableView::Free();
}

bool ClsDisplaySettingsView::ReloadAll()
{
    RemoveAllRows();

    AddHeader(SettingsHeader("Default Style"));
    ClsPointer<ClsBackgroundView> background = Swatch();
    ClsString const picture = SettingOr("background", ClsString());
    if (picture.HasContent())
        background->SetImageOrVideo(SettingOr("backgroundSmall", ClsString()), false);
    else
        background->SetGradFill(SettingOr("colourFrom", g_black), SettingOr("colourTo", g_black));
    ClsPointer<ClsTableTextRowView> row = SettingsTextRow("Background", rowBackground, 1, true);
    row->SetEndView(background);
    AddRow(row, true);
    ClsPointer<ClsBackgroundView> text = Swatch();
    colourRGB const foreground = SettingOr("foreground", g_white);
    text->SetGradFill(foreground, foreground);
    row = SettingsTextRow("Text", rowText, 1, true);
    row->SetEndView(text);
    AddRow(row, true);

    AddSection();
    AddHeader(SettingsHeader("Device Display"));
    AddRow(SettingsToggle("Show chords", rowShowChords, 100, { { "Off", false }, { "On", true } },
               SettingOr("showChordsInternal", 0L)),
        true);
    AddRow(
        SettingsSlider("Background Brightness", rowBrightness, 0.0, 1.0, SettingOr("brightnessInternal", 1.0)), true);

    AddSection();
    AddHeader(SettingsHeader("External TV or Projector"));
    AddRow(SettingsToggle(
               "Show lyrics", rowShowLyrics, 100, { { "Off", false }, { "On", true } }, SettingOr("showText", 1L)),
        true);
    AddRow(SettingsTextRow("Advanced Settings", rowAdvanced, 1, true), true);
    ClsPointer<ClsTableToggleRowView> monitor
        = SettingsToggle("Display choice", rowMonitor, 200, { { "Off", false }, { "Auto", true } }, 0);
    int const monitors = OutputRoot().getNumberOfMonitors();
    for (int i = 1; i <= monitors; i++) {
        char number[32];
        std::snprintf(number, sizeof number, "  %d  ", i);
        monitor->SetItem(static_cast<unsigned long>(i + 1), number, ClsView::s_main_colour);
    }
    monitor->SetValue(SettingOr("monitorSelection", 1L));
    AddRow(monitor, true);
    AddRow(SettingsToggle("Display type", rowFullScreen, 200, { { "Window", false }, { "Full Screen", true } },
               SettingOr("monitorFullScreen", 1L)),
        true);
    AddFooter(SettingsFooter("Using window can be useful when using with Zoom."));

    AddSection();
    ClsPointer<ClsTableEditRowView> ccli = SettingsField("CCLI Number", SettingOr("ccliNumber", ClsString()), true);
    ccli->SetHintText("Enter here");
    ccli->m_nTag = rowCcli;
    AddRow(ccli, true);
    AddFooter(SettingsFooter("To display lyrics, please enter your CCLI license number here."));

    return FinishedRows();
}

bool ClsDisplaySettingsView::Push(ClsPointer<ClsStackableView> const& screen)
{
    auto* stack = ClsStackView::Of(*this);
    if (stack)
        stack->PushView(screen, ClsPointer<ClsStackableView>(GetThis()));
    return true;
}

bool ClsDisplaySettingsView::OnRowSelected(unsigned long section, unsigned long row)
{
    switch (SettingsTag(*this, section, row)) {
    case rowBackground: {
        ClsPointer<ClsBackgroundChoiceView> chooser(new ClsBackgroundChoiceView);
        chooser->SetSelection(
            SettingOr("background", ClsString()), SettingOr("colourFrom", g_black), SettingOr("colourTo", g_black));
        chooser->Init("");
        chooser->SetCallback(GetThis(), ViewCallback(&ClsDisplaySettingsView::OnBackgroundChange));
        return Push(chooser);
    }
    case rowText: {
        ClsPointer<ClsTextChoiceView> text(new ClsTextChoiceView);
        text->Init();
        text->SetCallback(GetThis(), ViewCallback(&ClsDisplaySettingsView::OnForegroundChange));
        return Push(text);
    }
    case rowAdvanced: {
        ClsPointer<ClsDisplayAdvancedSettingsView> advanced(new ClsDisplayAdvancedSettingsView);
        advanced->Init();
        return Push(advanced);
    }
    default:
        return true;
    }
}

bool ClsDisplaySettingsView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsTableRowView* changed = SettingsRow<ClsTableRowView>(*this, section, row);
    if (!changed)
        return true;
    auto* toggle = dynamic_cast<ClsTableToggleRowView*>(changed);
    long const item = toggle ? long(toggle->GetValue()) : 0;
    switch (changed->m_nTag) {
    case rowShowChords:
        StoreSetting("showChordsInternal", item);
        EachPreview(*this, [&](ClsOutputView& preview) { preview.setShowChords(item != 0); });
        break;
    case rowBrightness: {
        double const brightness = static_cast<ClsTableSliderRowView*>(changed)->GetValue();
        StoreSetting("brightnessInternal", brightness);
        EachPreview(*this, [&](ClsOutputView& preview) { preview.setBrightness(brightness); });
        break;
    }
    case rowShowLyrics:
        StoreSetting("showText", item);
        OutputRoot().GetOutput().setShowText(item != 0);
        break;
    case rowMonitor:
        StoreSetting("monitorSelection", item);
        OutputRoot().setMonitor(int(item));
        break;
    case rowFullScreen:
        StoreSetting("monitorFullScreen", item);
        OutputRoot().setFullScreen(item != 0);
        break;
    case rowCcli:
        // The player reads the number whenever it rebuilds its CCLI line.
        StoreSetting("ccliNumber", static_cast<ClsTableEditRowView*>(changed)->GetEditText());
        break;
    default:
        break;
    }
    return true;
}

bool ClsDisplaySettingsView::OnBackgroundChange(ClsPointer<ClsView> sender)
{
    auto* chooser = dynamic_cast<ClsBackgroundChoiceView*>(sender.Get());
    if (!chooser)
        return true;
    StoreSetting("backgroundSmall", chooser->m_backgroundSmall);
    StoreSetting("background", chooser->m_background);
    StoreSetting("colourFrom", chooser->m_colourFrom);
    StoreSetting("colourTo", chooser->m_colourTo);
    ClsCorePlayer::GetSingleton()->OnChange();
    ReloadAll();
    return true;
}

bool ClsDisplaySettingsView::OnForegroundChange(ClsPointer<ClsView> sender)
{
    auto* text = dynamic_cast<ClsTextChoiceView*>(sender.Get());
    if (!text)
        return true;
    StoreSetting("foreground", colourRGB(text->GetColour()));
    ClsCorePlayer::GetSingleton()->OnChange();
    ReloadAll();
    return true;
}

void ClsDisplaySettingsView::OnDataChange()
{
    ReloadAll();
}

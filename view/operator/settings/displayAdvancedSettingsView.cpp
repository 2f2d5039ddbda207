#include "view/operator/settings/displayAdvancedSettingsView.h"

#include "app/corePlayer.h"
#include "view/operator/settings/settingsRows.h"
#include "view/output/externalView.h"

ClsDisplayAdvancedSettingsView::~ClsDisplayAdvancedSettingsView()
{
    Free();
}

bool ClsDisplayAdvancedSettingsView::Init()
{
    SetTitle("Advanced Settings");
    ReloadAll();
    return ClsTableView::Init();
}

bool ClsDisplayAdvancedSettingsView::Free()
{
    return ClsTableView::Free();
}

bool ClsDisplayAdvancedSettingsView::ReloadAll()
{
    RemoveAllRows();
    AddHeader(SettingsHeader(""));
    AddRow(SettingsToggle("Show chords", rowShowChords, 100, { { "Off", false }, { "On", true } },
               SettingOr("showChordsExternal", 0L)),
        true);
    AddRow(SettingsToggle("Smooth lyric changes", rowSmoothChanges, 150,
               { { "Off", false }, { "Auto", true }, { "On", true } }, SettingOr("smoothChanges", 1L)),
        true);
    AddRow(
        SettingsSlider("Background Brightness", rowBrightness, 0.0, 1.0, SettingOr("brightnessExternal", 1.0)), true);

    AddSection();
    AddHeader(SettingsHeader("Overscan"));
    AddRow(SettingsSlider("Zoom", rowZoom, kMinimumZoom, 1.0, SettingOr("zoom", 1.0)), true);
    AddFooter(SettingsFooter("Some displays show the output too large. Use slider to reduce the size to fit."));

    AddSection();
    AddRow(SettingsToggle("Show screen", rowShowScreen, 200, { { "When playing", false }, { "Always", true } },
               SettingOr("showExternalAlways", 1L)),
        true);
    return FinishedRows();
}

bool ClsDisplayAdvancedSettingsView::OnRowSelected(unsigned long, unsigned long)
{
    return true;
}

bool ClsDisplayAdvancedSettingsView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsTableRowView* changed = SettingsRow<ClsTableRowView>(*this, section, row);
    if (!changed)
        return true;
    ClsExternalView& output = *ClsExternalView::GetSingleton();
    auto* toggle = dynamic_cast<ClsTableToggleRowView*>(changed);
    auto* slider = dynamic_cast<ClsTableSliderRowView*>(changed);
    long const item = toggle ? long(toggle->GetValue()) : 0;
    double const value = slider ? slider->GetValue() : 0.0;
    switch (changed->m_nTag) {
    case rowShowChords:
        StoreSetting("showChordsExternal", item);
        output.GetOutput().setShowChords(item != 0);
        break;
    case rowSmoothChanges:
        StoreSetting("smoothChanges", item);
        output.GetOutput().setSmoothChanges(item);
        break;
    case rowBrightness:
        StoreSetting("brightnessExternal", value);
        output.GetOutput().setBrightness(value);
        break;
    case rowZoom:
        StoreSetting("zoom", value);
        output.setZoom(value);
        break;
    case rowShowScreen:
        StoreSetting("showExternalAlways", item);
        // While a song plays the player shows the window and applies the setting when playback stops.
        if (!ClsCorePlayer::GetSingleton()->isPlaying())
            output.setShouldShow(item != 0);
        break;
    default:
        break;
    }
    return true;
}

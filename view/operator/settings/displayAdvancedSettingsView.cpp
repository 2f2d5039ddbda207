/*
 * Builds the output window's advanced settings from stored values through the setting-row helpers,
 * which store each change. OnRowChanged then reads the changed row's value, as a toggle number or
 * a slider value, and applies it by tag to the output window singleton.
 */
#include "view/operator/settings/displayAdvancedSettingsView.h"

#include "app/corePlayer.h"
#include "view/operator/rows.h"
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
    AddHeader(HeaderRow());
    AddRow(SettingToggle(
               rowShowChords, "Show chords", 100, { { "Off", false }, { "On", true } }, setting::showChordsExternal),
        true);
    AddRow(SettingToggle(rowSmoothChanges, "Smooth lyric changes", 150,
               { { "Off", false }, { "Auto", true }, { "On", true } }, setting::smoothChanges),
        true);
    AddRow(SettingSlider(rowBrightness, "Background Brightness", 0.0, 1.0, setting::brightnessExternal), true);

    AddSection();
    AddHeader(HeaderRow("Overscan"));
    // The zoom runs from kMinimumZoom to 1, so the output can only be shrunk, never enlarged.
    AddRow(SettingSlider(rowZoom, "Zoom", kMinimumZoom, 1.0, setting::zoom), true);
    AddFooter(FooterRow("Some displays show the output too large. Use slider to reduce the size to fit."));

    AddSection();
    AddRow(SettingToggle(rowShowScreen, "Show screen", 200, { { "When playing", false }, { "Always", true } },
               setting::showExternalAlways),
        true);
    return FinishedRows();
}

bool ClsDisplayAdvancedSettingsView::OnRowSelected(unsigned long, unsigned long)
{
    return true;
}

bool ClsDisplayAdvancedSettingsView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsTableRowView* changed = RowAt(*this, section, row);
    if (!changed)
        return true;
    ClsExternalView& output = *ClsExternalView::GetSingleton();
    auto* toggle = dynamic_cast<ClsTableToggleRowView*>(changed);
    auto* slider = dynamic_cast<ClsTableSliderRowView*>(changed);
    // The toggle's value is taken as a number: chords and show-screen test it against 0, and
    // smooth changes passes it on whole, so its three choices stay distinct.
    long const item = toggle ? long(toggle->GetValue()) : 0;
    // For a row of the other kind the unused value is 0.
    double const value = slider ? slider->GetValue() : 0.0;
    switch (changed->m_nTag) {
    case rowShowChords:
        output.GetOutput().setShowChords(item != 0);
        break;
    case rowSmoothChanges:
        output.GetOutput().setSmoothChanges(item);
        break;
    case rowBrightness:
        output.GetOutput().setBrightness(value);
        break;
    case rowZoom:
        // Zoom is set on the output window itself; the other rows go to its output view.
        output.setZoom(value);
        break;
    case rowShowScreen:
        // While the running order is live (a slide made current from the list included) the window stays
        // with its item; the player applies the setting once nothing is live.
        if (!ClsCorePlayer::GetSingleton()->isLive())
            output.setShouldShow(item != 0);
        break;
    default:
        break;
    }
    return true;
}

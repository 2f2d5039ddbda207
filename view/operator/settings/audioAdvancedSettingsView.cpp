/*
 * Builds the advanced audio table from stored settings through the setting-row helpers, which
 * store each control's value themselves. OnRowChanged adds only what storing does not do. When the
 * algorithm changes it clears the stored flag for ignoring audio problems. When the fade time
 * changes it hands the value to the player and relabels its slider.
 */
#include "view/operator/settings/audioAdvancedSettingsView.h"

#include "media/multiPlayer.h"
#include "view/operator/rows.h"

#include <cstdio>

namespace {

// One decimal place: 1.5 gives "1.5 Seconds" and 0.04 gives "0.0 Seconds".
ClsString FadeLabel(double seconds)
{
    char label[64];
    std::snprintf(label, sizeof label, "%.1lf Seconds", seconds);
    return label;
}

} // namespace

ClsAudioAdvancedSettingsView::~ClsAudioAdvancedSettingsView()
{
    ClsTableView::Free();
}

bool ClsAudioAdvancedSettingsView::Init()
{
    SetTitle("Advanced Settings");
    ReloadAll();
    return ClsTableView::Init();
}

bool ClsAudioAdvancedSettingsView::ReloadAll()
{
    RemoveAllRows();
    AddHeader(HeaderRow("Pitch/Tempo Setting"));
    AddRow(SettingToggle(rowAlgorithm, "Algorithm to use", 200,
               { { "Fast", false }, { "Auto", true }, { "Quality", false } }, setting::pitchChoice, -1),
        true);
    AddFooter(FooterRow(
        "'Quality' provides the best sound but requires a powerful device. 'Auto' selects 'Quality' on desktops and "
        "laptops, and 'Fast' on mobile devices for optimal performance. If you experience audio stuttering, switch "
        "to 'Fast' for smoother playback. Note: In 'Fast' mode, vocals only play one semitone either side of their "
        "original key. For more details, visit our support website."));

    AddSection();
    AddRow(SettingToggle(rowBuffering, "Use advanced buffering", 100, { { "Off", false }, { "On", true } },
               setting::useDoubleBuffer),
        true);
    AddFooter(FooterRow("Normally keep this value 'On' unless problems persist."));

    AddSection();
    AddHeader(HeaderRow("Fade Time"));
    // The label starts from the stored fade time; the slider runs from 0 to 5 seconds.
    AddRow(SettingSlider(rowFadeTime, FadeLabel(setting::fadeTime.Get()), 0.0, 5.0, setting::fadeTime), true);
    AddFooter(FooterRow("Fade time when switching track or acoustic guitars on/off."));
    return FinishedRows();
}

bool ClsAudioAdvancedSettingsView::OnRowSelected(unsigned long, unsigned long)
{
    return true;
}

bool ClsAudioAdvancedSettingsView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsTableRowView* changed = RowAt(*this, section, row);
    // Each tag is checked against the matching row type, so a row of the wrong type does nothing;
    // a null row makes both casts null and neither branch runs.
    auto* toggle = dynamic_cast<ClsTableToggleRowView*>(changed);
    auto* slider = dynamic_cast<ClsTableSliderRowView*>(changed);
    if (toggle && changed->m_nTag == rowAlgorithm) {
        // Under a new algorithm the engine asks about playback problems again.
        setting::changeAudioIgnore.Unset();
    } else if (slider && changed->m_nTag == rowFadeTime) {
        double const seconds = slider->GetValue();
        // The player takes a float, so the slider's double is narrowed.
        ClsMultiPlayer::GetSingleton()->SetFadeTime(float(seconds));
        slider->SetText(FadeLabel(seconds));
    }
    return true;
}

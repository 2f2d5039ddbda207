#include "view/operator/settings/audioAdvancedSettingsView.h"

#include "media/multiPlayer.h"
#include "view/operator/settings/settingsRows.h"

#include <cstdio>

namespace {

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
    AddHeader(SettingsHeader("Pitch/Tempo Setting"));
    // Stored from -1 (fast) to 1 (quality); anything else selects no segment.
    long const pitch = SettingOr("pitchChoice", 0L);
    AddRow(SettingsToggle("Algorithm to use", rowAlgorithm, 200,
               { { "Fast", false }, { "Auto", true }, { "Quality", false } },
               pitch >= -1 ? static_cast<unsigned long>(pitch + 1) : ~0UL),
        true);
    AddFooter(SettingsFooter(
        "'Quality' provides the best sound but requires a powerful device. 'Auto' selects 'Quality' on desktops and "
        "laptops, and 'Fast' on mobile devices for optimal performance. If you experience audio stuttering, switch "
        "to 'Fast' for smoother playback. Note: In 'Fast' mode, vocals only play one semitone either side of their "
        "original key. For more details, visit our support website."));

    AddSection();
    AddRow(SettingsToggle("Use advanced buffering", rowBuffering, 100, { { "Off", false }, { "On", true } },
               static_cast<unsigned long>(SettingOr("useDoubleBuffer", 1L))),
        true);
    AddFooter(SettingsFooter("Normally keep this value 'On' unless problems persist."));

    AddSection();
    AddHeader(SettingsHeader("Fade Time"));
    double const fade = SettingOr("fadeTime", 2.0);
    AddRow(SettingsSlider(FadeLabel(fade), rowFadeTime, 0.0, 5.0, fade), true);
    AddFooter(SettingsFooter("Fade time when switching track or acoustic guitars on/off."));
    return FinishedRows();
}

bool ClsAudioAdvancedSettingsView::OnRowSelected(unsigned long, unsigned long)
{
    return true;
}

bool ClsAudioAdvancedSettingsView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsTableRowView* changed = SettingsRow<ClsTableRowView>(*this, section, row);
    auto* toggle = dynamic_cast<ClsTableToggleRowView*>(changed);
    auto* slider = dynamic_cast<ClsTableSliderRowView*>(changed);
    if (toggle && changed->m_nTag == rowAlgorithm) {
        StoreSetting("pitchChoice", long(toggle->GetValue()) - 1);
        // Under a new algorithm the engine asks about playback problems again.
        UnsetSetting("changeAudioIgnore");
    } else if (toggle && changed->m_nTag == rowBuffering) {
        StoreSetting("useDoubleBuffer", long(toggle->GetValue()));
    } else if (slider && changed->m_nTag == rowFadeTime) {
        double const seconds = slider->GetValue();
        StoreSetting("fadeTime", seconds);
        ClsMultiPlayer::GetSingleton()->SetFadeTime(float(seconds));
        slider->SetText(FadeLabel(seconds));
    }
    return true;
}

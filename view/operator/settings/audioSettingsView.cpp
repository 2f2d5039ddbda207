/*
 * Builds a volume slider and a link row, and rebuilds them on any data manager change so the
 * slider follows the stored volume. The slider stores its own value; OnRowChanged only passes it
 * to the player. Selecting the link pushes a freshly built advanced screen onto this screen's
 * stack.
 */
#include "view/operator/settings/audioSettingsView.h"

#include "gui/widgets/stackView.h"
#include "media/multiPlayer.h"
#include "view/operator/rows.h"
#include "view/operator/settings/audioAdvancedSettingsView.h"

ClsAudioSettingsView::~ClsAudioSettingsView()
{
    ClsTableView::Free();
}

bool ClsAudioSettingsView::Init()
{
    SetTitle("Audio Settings");
    ReloadAll();
    return ClsTableView::Init();
}

bool ClsAudioSettingsView::ReloadAll()
{
    RemoveAllRows();
    AddHeader(HeaderRow("Main Volume"));
    // The empty label leaves the header to name the slider, whose range is 0 to 1.
    AddRow(SettingSlider(rowVolume, "", 0.0, 1.0, setting::mainVolume), true);
    AddFooter(FooterRow("(This is the overall volume of the app. It may be preferrable to leave this on maximum "
                        "and control the volume using your sound system's own settings.)"));
    AddSection();
    AddHeader(HeaderRow());
    AddRow(TextRow(rowAdvanced, "Advanced Settings", "", kOpensScreenIcon), true);
    AddFooter(FooterRow(" "));
    return FinishedRows();
}

bool ClsAudioSettingsView::OnRowSelected(unsigned long section, unsigned long row)
{
    if (RowTag(*this, section, row) != rowAdvanced)
        return true;
    auto* stack = ClsStackView::Of(*this);
    // Without a stack around this view the advanced screen is not even made.
    if (!stack)
        return true;
    // A new advanced screen is made for every selection.
    ClsPointer<ClsAudioAdvancedSettingsView> advanced(new ClsAudioAdvancedSettingsView);
    advanced->Init();
    stack->PushView(advanced, ClsPointer<ClsStackableView>(GetThis()));
    return true;
}

bool ClsAudioSettingsView::OnRowChanged(unsigned long section, unsigned long row)
{
    auto* slider = RowAt<ClsTableSliderRowView>(*this, section, row);
    if (!slider || slider->m_nTag != rowVolume)
        return true;
    // The player takes a float, so the slider's double is narrowed.
    ClsMultiPlayer::GetSingleton()->SetVolume(float(slider->GetValue()));
    return true;
}

void ClsAudioSettingsView::OnDataChange()
{
    ReloadAll();
}

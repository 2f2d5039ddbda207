/*
 * Builds the display settings table from stored settings, with swatches showing the default
 * background and text colour. Toggles and sliders store themselves through the setting-row
 * helpers. OnRowChanged then applies a device-display value to the operator window's previews, and
 * a TV value to the external output. The background and text rows push chooser screens whose
 * callbacks store the choice, notify the core player and rebuild, so the swatches show it. The
 * table is also rebuilt on any data manager change.
 */
#include "view/operator/settings/displaySettingsView.h"

#include "app/corePlayer.h"
#include "gui/widgets/stackView.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/pickers/backgroundChoiceView.h"
#include "view/operator/rows.h"
#include "view/operator/settings/displayAdvancedSettingsView.h"
#include "view/operator/settings/textChoiceView.h"
#include "view/output/backgroundView.h"
#include "view/output/externalView.h"

#include <cstdio>
#include <functional>

namespace {

ClsPointer<ClsBackgroundView> Swatch()
{
    // Each swatch is a fresh background view, sized at once to the class's swatch size to serve as
    // a row's end view.
    ClsPointer<ClsBackgroundView> swatch(new ClsBackgroundView);
    swatch->Init();
    SizeAtOnce(*swatch, ClsDisplaySettingsView::kSwatchWidth, ClsDisplaySettingsView::kSwatchHeight);
    return swatch;
}

// The previews of the operator window the screen stands in: the live screen's and the large one beside the left
// column.
void EachPreview(ClsView const& screen, std::function<void(ClsOutputView&)> const& fn)
{
    // Outside an operator window no preview is changed.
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

    AddHeader(HeaderRow("Default Style"));
    ClsPointer<ClsBackgroundView> background = Swatch();
    // A stored background image or video is shown through its small copy; without one the swatch
    // shows the from-to gradient.
    if (setting::background.Get().HasContent())
        background->SetImageOrVideo(setting::backgroundSmall.Get(), false);
    else
        background->SetGradFill(setting::colourFrom.Get(), setting::colourTo.Get());
    ClsPointer<ClsTableTextRowView> row = TextRow(rowBackground, "Background", "", kOpensScreenIcon);
    row->SetEndView(background);
    AddRow(row, true);
    ClsPointer<ClsBackgroundView> text = Swatch();
    colourRGB const foreground = setting::foreground.Get();
    // A gradient from the colour to itself paints the text swatch plain.
    text->SetGradFill(foreground, foreground);
    row = TextRow(rowText, "Text", "", kOpensScreenIcon);
    row->SetEndView(text);
    AddRow(row, true);

    AddSection();
    AddHeader(HeaderRow("Device Display"));
    AddRow(SettingToggle(
               rowShowChords, "Show chords", 100, { { "Off", false }, { "On", true } }, setting::showChordsInternal),
        true);
    AddRow(SettingSlider(rowBrightness, "Background Brightness", 0.0, 1.0, setting::brightnessInternal), true);

    AddSection();
    AddHeader(HeaderRow("External TV or Projector"));
    AddRow(SettingToggle(rowShowLyrics, "Show lyrics", 100, { { "Off", false }, { "On", true } }, setting::showText),
        true);
    AddRow(TextRow(rowAdvanced, "Advanced Settings", "", kOpensScreenIcon), true);
    ClsPointer<ClsSettingToggleRowView> monitor = SettingToggle(
        rowMonitor, "Display choice", 200, { { "Off", false }, { "Auto", true } }, setting::monitorSelection);
    int const monitors = OutputRoot().getNumberOfMonitors();
    // Off and Auto are items 0 and 1, so monitor i becomes item i + 1: with two monitors the items
    // are Off, Auto, 1, 2 at indexes 0 to 3.
    for (int i = 1; i <= monitors; i++) {
        char number[32];
        std::snprintf(number, sizeof number, "  %d  ", i);
        monitor->SetItem(static_cast<unsigned long>(i + 1), number, ClsView::s_main_colour);
    }
    // Showing the stored choice comes after the monitor items exist, so a stored monitor can be
    // shown as chosen.
    monitor->ShowStored();
    AddRow(monitor, true);
    AddRow(SettingToggle(rowFullScreen, "Display type", 200, { { "Window", false }, { "Full Screen", true } },
               setting::monitorFullScreen),
        true);
    AddFooter(FooterRow("Using window can be useful when using with Zoom."));

    AddSection();
    ClsPointer<ClsSettingFieldRowView> ccli = SettingField(rowCcli, "CCLI Number", setting::ccliNumber);
    ccli->SetHintText("Enter here");
    AddRow(ccli, true);
    AddFooter(FooterRow("To display lyrics, please enter your CCLI license number here."));

    return FinishedRows();
}

bool ClsDisplaySettingsView::Push(ClsPointer<ClsStackableView> const& screen)
{
    auto* stack = ClsStackView::Of(*this);
    // Without a stack the screen is dropped; true is returned either way.
    if (stack)
        stack->PushView(screen, ClsPointer<ClsStackableView>(GetThis()));
    return true;
}

bool ClsDisplaySettingsView::OnRowSelected(unsigned long section, unsigned long row)
{
    switch (RowTag(*this, section, row)) {
    case rowBackground: {
        ClsPointer<ClsBackgroundChoiceView> chooser(new ClsBackgroundChoiceView);
        // The chooser opens on the stored background and colours, set before its Init.
        chooser->SetSelection(setting::background.Get(), setting::colourFrom.Get(), setting::colourTo.Get());
        chooser->Init("");
        // The chooser answers through OnBackgroundChange on this view.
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
    ClsTableRowView* changed = RowAt(*this, section, row);
    if (!changed)
        return true;
    auto* toggle = dynamic_cast<ClsTableToggleRowView*>(changed);
    long const item = toggle ? long(toggle->GetValue()) : 0;
    switch (changed->m_nTag) {
    case rowShowChords:
        // Chords and brightness for the device display reach only the operator window's previews,
        // not the external output.
        EachPreview(*this, [&](ClsOutputView& preview) { preview.setShowChords(item != 0); });
        break;
    case rowBrightness: {
        // The static cast relies on the brightness row being a slider row, as ReloadAll builds it.
        double const brightness = static_cast<ClsTableSliderRowView*>(changed)->GetValue();
        EachPreview(*this, [&](ClsOutputView& preview) { preview.setBrightness(brightness); });
        break;
    }
    case rowShowLyrics:
        OutputRoot().GetOutput().setShowText(item != 0);
        break;
    case rowMonitor:
        // The item index is passed as it stands: 0 is Off, 1 Auto and 2 the first monitor.
        OutputRoot().setMonitor(int(item));
        break;
    case rowFullScreen:
        OutputRoot().setFullScreen(item != 0);
        break;
    default:
        break;
    }
    return true;
}

bool ClsDisplaySettingsView::OnBackgroundChange(ClsPointer<ClsView> sender)
{
    // A sender of any other type is ignored.
    auto* chooser = dynamic_cast<ClsBackgroundChoiceView*>(sender.Get());
    if (!chooser)
        return true;
    // All four values are stored before the core player is told, so it sees the whole new
    // background.
    setting::backgroundSmall.Set(chooser->m_backgroundSmall);
    setting::background.Set(chooser->m_background);
    setting::colourFrom.Set(chooser->m_colourFrom);
    setting::colourTo.Set(chooser->m_colourTo);
    ClsCorePlayer::GetSingleton()->OnChange();
    // Rebuilding refreshes the background swatch.
    ReloadAll();
    return true;
}

bool ClsDisplaySettingsView::OnForegroundChange(ClsPointer<ClsView> sender)
{
    auto* text = dynamic_cast<ClsTextChoiceView*>(sender.Get());
    if (!text)
        return true;
    // The chosen colour is stored, the player told, and the text swatch rebuilt to match.
    setting::foreground.Set(colourRGB(text->GetColour()));
    ClsCorePlayer::GetSingleton()->OnChange();
    ReloadAll();
    return true;
}

void ClsDisplaySettingsView::OnDataChange()
{
    ReloadAll();
}

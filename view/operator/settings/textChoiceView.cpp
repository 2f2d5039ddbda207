/*
 * Builds the Text screen's colour, font-and-style and margin sections from the settings, and
 * forwards every change to the owner through the weak callback so the player restyles the output.
 * Sliders and toggles store their own values. OnShow puts the sample text on the player only while
 * nothing is live. The font-chooser flag, set before the push and cleared at the next show, keeps
 * the sample on the output while the chooser covers this screen.
 */
#include "view/operator/settings/textChoiceView.h"

#include "app/corePlayer.h"
#include "gui/widgets/stackView.h"
#include "view/operator/pickers/fontChoiceView.h"
#include "view/operator/rows.h"

namespace {

// Slider upper bounds; every slider here starts at 0.0.
constexpr double g_maximumTextSize = 2.0;
constexpr double g_maximumMargin = 0.4;
constexpr int g_sliderWidth = 220;
constexpr int g_pickerInset = 30;

struct Margin {
    int tag;
    char const* label;
    ClsSetting<double> setting;
};
// Shared by ReloadAll and "Reset margins", so the rows shown and the settings removed are the same
// four.
constexpr Margin g_margins[] = {
    { ClsTextChoiceView::rowMarginLeft, "Left", setting::marginLeft },
    { ClsTextChoiceView::rowMarginRight, "Right", setting::marginRight },
    { ClsTextChoiceView::rowMarginTop, "Top", setting::marginTop },
    { ClsTextChoiceView::rowMarginBottom, "Bottom", setting::marginBottom },
};

} // namespace

ClsTextChoiceView::~ClsTextChoiceView()
{
    ClsTableView::Free();
}

bool ClsTextChoiceView::Init()
{
    SetTitle("Text");
    ReloadAll();
    return ClsTableView::Init();
}

bool ClsTextChoiceView::SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback)
{
    m_callback.Set(view, callback);
    return true;
}

ClsColour ClsTextChoiceView::GetColour() const
{
    // Section 0, row 0 is the colour row ReloadAll adds first.
    return RowColour(RowAt(*this, 0, 0));
}

bool ClsTextChoiceView::ReloadAll()
{
    RemoveAllRows();

    AddHeader(HeaderRow("Colour"));
    // The picker is inset from the table's final width; a 320-wide table gives 320 and 290.
    int const width = FinalWidth(*this);
    AddRow(ColourRow(rowColour, ClsColour(setting::foreground.Get()), width, width - g_pickerInset, this), true);

    AddSection();
    AddHeader(HeaderRow());
    AddRow(TextRow(rowFont, "Font", "", kOpensScreenIcon), true);
    AddRow(SettingToggle(rowAlign, "Alignment", 280,
               { { "Left", false }, { "Centre", true }, { "Right", false }, { "Justify", false } }, setting::align, -1),
        true);
    AddRow(SettingSlider(rowTextSize, "Text Size", 0.0, g_maximumTextSize, setting::textSize, g_sliderWidth), true);
    AddFooter(FooterRow("Note that lyrics that are too large will automatically be reduced to fit."));

    AddSection();
    AddHeader(HeaderRow("Margins"));
    for (Margin const& margin : g_margins)
        AddRow(SettingSlider(margin.tag, margin.label, 0.0, g_maximumMargin, margin.setting, g_sliderWidth), true);
    AddRow(TextRow(rowResetMargins, "Reset margins"), true);
    AddFooter(FooterRow());

    return FinishedRows();
}

bool ClsTextChoiceView::MayShowSample()
{
    // A slide made current from the playing list neither plays nor pauses, yet it is on the outputs.
    return !ClsCorePlayer::GetSingleton()->isLive();
}

bool ClsTextChoiceView::OnShow(bool show)
{
    ClsTableView::OnShow(show);
    if (show) {
        // Coming back from the font chooser clears the flag, so that leaving this screen later
        // removes the sample.
        m_bFontChooserShown = false;
        if (MayShowSample())
            ClsCorePlayer::GetSingleton()->SetText(strSample);
    } else if (!m_bFontChooserShown && MayShowSample()) {
        ClsCorePlayer::GetSingleton()->ClearText();
    }
    return true;
}

bool ClsTextChoiceView::OnResize(int width, int height)
{
    ClsTableView::OnResize(width, height);
    ReloadAll();
    return true;
}

bool ClsTextChoiceView::OnRowSelected(unsigned long section, unsigned long row)
{
    switch (RowTag(*this, section, row)) {
    case rowResetMargins:
        // The settings are unset first, so the owner and the rebuilt sliders both read the
        // defaults.
        for (Margin const& margin : g_margins)
            margin.setting.Unset();
        m_callback.Call(GetThis());
        ReloadAll();
        break;
    case rowFont: {
        auto* stack = ClsStackView::Of(*this);
        // Without a stack nothing is pushed and the flag stays clear.
        if (!stack)
            break;
        ClsPointer<ClsFontChoiceView> fonts(new ClsFontChoiceView);
        fonts->Init();
        fonts->SetCallback(GetThis(), ViewCallback(&ClsTextChoiceView::OnFontChanged));
        // Set before the push, so the hide the push causes sees it.
        m_bFontChooserShown = true;
        stack->PushView(fonts, ClsPointer<ClsStackableView>(GetThis()));
        break;
    }
    default:
        break;
    }
    return true;
}

bool ClsTextChoiceView::OnRowChanged(unsigned long section, unsigned long row)
{
    // Every row that changes is a setting's, stored by the row itself; the caller shows the new style.
    if (!RowAt<ClsTableLabelRowView>(*this, section, row))
        return true;
    return m_callback.Call(GetThis());
}

bool ClsTextChoiceView::OnColourChanged(ClsColourView*)
{
    return m_callback.Call(GetThis());
}

bool ClsTextChoiceView::OnFontChanged(ClsPointer<ClsView> sender)
{
    auto* fonts = dynamic_cast<ClsFontChoiceView*>(sender.Get());
    // A sender that is not a font chooser stores nothing, yet the owner is still told.
    if (fonts)
        setting::font.Set(fonts->m_font);
    return m_callback.Call(GetThis());
}

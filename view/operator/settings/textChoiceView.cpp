#include "view/operator/settings/textChoiceView.h"

#include "app/corePlayer.h"
#include "gui/tables/tableGenericRowView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/pickers/fontChoiceView.h"
#include "view/operator/settings/settingsRows.h"

namespace {

// The player's own fallbacks, so that the screen shows the style in force when a key is missing.
constexpr double g_defaultTextSize = 1.0;
constexpr double g_defaultMargin = double(0.01f);
constexpr double g_maximumTextSize = 2.0;
constexpr double g_maximumMargin = 0.4;
constexpr int g_sliderWidth = 220;
constexpr int g_pickerInset = 30;

struct Margin {
    int tag;
    char const* label;
    char const* key;
};
constexpr Margin g_margins[] = {
    { ClsTextChoiceView::rowMarginLeft, "Left", "marginLeft" },
    { ClsTextChoiceView::rowMarginRight, "Right", "marginRight" },
    { ClsTextChoiceView::rowMarginTop, "Top", "marginTop" },
    { ClsTextChoiceView::rowMarginBottom, "Bottom", "marginBottom" },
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
    auto* row = SettingsRow<ClsTableGenericRowView>(*this, 0, 0);
    auto* picker = row ? dynamic_cast<ClsColourView*>(row->GetView().Get()) : nullptr;
    return picker ? picker->GetColour() : ClsColour();
}

bool ClsTextChoiceView::ReloadAll()
{
    RemoveAllRows();

    AddHeader(SettingsHeader("Colour"));
    int const width = FinalWidth(*this);
    ClsPointer<ClsColourView> picker(new ClsColourView);
    picker->Init();
    SizeAtOnce(*picker, width, width - g_pickerInset);
    picker->SetColour(ClsColour(SettingOr("foreground", colourRGB { 0xFF, 0xFF, 0xFF })));
    picker->SetTarget(this);
    ClsPointer<ClsTableGenericRowView> colour(new ClsTableGenericRowView);
    colour->SetView(picker, false);
    colour->m_nTag = rowColour;
    AddRow(colour, true);

    AddSection();
    AddHeader(SettingsHeader(""));
    AddRow(SettingsTextRow("Font", rowFont, 1, true), true);
    // The stored alignment runs from -1 (left) to 2 (justified); anything else selects no segment.
    long const align = SettingOr("align", 0L);
    AddRow(SettingsToggle("Alignment", rowAlign, 280,
               { { "Left", false }, { "Centre", true }, { "Right", false }, { "Justify", false } },
               align >= -1 ? static_cast<unsigned long>(align + 1) : ~0UL),
        true);
    AddRow(SettingsSlider("Text Size", rowTextSize, 0.0, g_maximumTextSize, SettingOr("textSize", g_defaultTextSize),
               g_sliderWidth),
        true);
    AddFooter(SettingsFooter("Note that lyrics that are too large will automatically be reduced to fit."));

    AddSection();
    AddHeader(SettingsHeader("Margins"));
    for (Margin const& margin : g_margins)
        AddRow(SettingsSlider(margin.label, margin.tag, 0.0, g_maximumMargin, SettingOr(margin.key, g_defaultMargin),
                   g_sliderWidth),
            true);
    AddRow(SettingsTextRow("Reset margins", rowResetMargins, 0, true), true);
    AddFooter(SettingsFooter(""));

    return FinishedRows();
}

bool ClsTextChoiceView::MayShowSample()
{
    ClsCorePlayer const* player = ClsCorePlayer::GetSingleton();
    return !player->isPlaying() && !player->isPausing();
}

bool ClsTextChoiceView::OnShow(bool show)
{
    ClsTableView::OnShow(show);
    if (show) {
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
    switch (SettingsTag(*this, section, row)) {
    case rowResetMargins:
        for (Margin const& margin : g_margins)
            UnsetSetting(margin.key);
        m_callback.Call(GetThis());
        ReloadAll();
        break;
    case rowFont: {
        auto* stack = ClsStackView::Of(*this);
        if (!stack)
            break;
        ClsPointer<ClsFontChoiceView> fonts(new ClsFontChoiceView);
        fonts->Init();
        fonts->SetCallback(GetThis(), ViewCallback(&ClsTextChoiceView::OnFontChanged));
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
    ClsTableRowView* changed = SettingsRow<ClsTableRowView>(*this, section, row);
    if (!changed)
        return true;
    auto* toggle = dynamic_cast<ClsTableToggleRowView*>(changed);
    auto* slider = dynamic_cast<ClsTableSliderRowView*>(changed);
    if (changed->m_nTag == rowAlign && toggle) {
        StoreSetting("align", long(toggle->GetValue()) - 1);
    } else if (changed->m_nTag == rowTextSize && slider) {
        StoreSetting("textSize", slider->GetValue());
    } else {
        Margin const* margin = nullptr;
        for (Margin const& candidate : g_margins)
            if (candidate.tag == changed->m_nTag)
                margin = &candidate;
        if (!margin || !slider)
            return true;
        StoreSetting(margin->key, slider->GetValue());
    }
    return m_callback.Call(GetThis());
}

bool ClsTextChoiceView::OnColourChanged(ClsColourView*)
{
    return m_callback.Call(GetThis());
}

bool ClsTextChoiceView::OnFontChanged(ClsPointer<ClsView> sender)
{
    auto* fonts = dynamic_cast<ClsFontChoiceView*>(sender.Get());
    if (fonts)
        StoreSetting("font", fonts->m_font);
    return m_callback.Call(GetThis());
}

// ClsTextChoiceView: the "Text" screen on which the operator sets how lyrics and slide text look on the output:
// the colour, the font (through the font chooser it pushes), the alignment, the size and the four margins.
// While it is shown the output carries the sample text "PsalmLantern", so that each change can be judged
// there; the sample stays while the font chooser is above it and goes when the operator leaves. The sample
// never takes the place of the running order's item: while one is live (a song plays, a pause holds, or the
// playing list has an item current) the output keeps what it shows, and the changes still reach it through
// the player.
//
// It stores the alignment, size, margins and font itself; the colour is stored by the owner (the display
// settings), which it calls back after every change, reading GetColour, and which makes the player send the
// new style to the output. Loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/tables/colourView.h"
#include "gui/tables/tableView.h"
#include "gui/views/widgetCallback.h"

class ClsTextChoiceView : public ClsTableView, public ClsColourViewTarget {
public:
    // The rows' tags.
    enum eRow : int {
        rowColour = 0,
        rowFont = 2,
        rowAlign = 3,
        rowTextSize = 4,
        rowMarginLeft = 5,
        rowMarginRight = 6,
        rowMarginTop = 7,
        rowMarginBottom = 8,
        rowResetMargins = 9,
    };
    static constexpr char const* strSample = "PsalmLantern";

    ClsTextChoiceView() = default;
    // The owner is not released: it was never counted.
    ~ClsTextChoiceView() override;

    // Titles the screen and builds its rows. Returns the table's Init.
    bool Init();
    // The owner is held weakly: it lies below the screen in the stack and outlives it. True.
    bool SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback);
    // The picker's colour; a default colour when the picker is missing.
    ClsColour GetColour() const;
    // The rows from the settings, each missing key at its default. True.
    bool ReloadAll();

    // Shown: the sample on the output. Hidden because the operator left (not because the font chooser
    // covers it): the sample goes. True.
    bool OnShow(bool show) override;
    // The table's own, then the rows again so that the picker follows the width.
    bool OnResize(int width, int height) override;
    // "Font" pushes the font chooser; "Reset margins" removes the four margins. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // The alignment, size or margin row has stored its value: tells the owner; the owner's answer.
    bool OnRowChanged(unsigned long section, unsigned long row) override;
    // Every drag step of the picker goes to the owner; its answer, true without one.
    bool OnColourChanged(ClsColourView* picker) override;
    // The font chooser's callback: stores its choice as "font" and tells the owner; the owner's answer.
    bool OnFontChanged(ClsPointer<ClsView> sender);

    bool IsFontChooserShown() const { return m_bFontChooserShown; }

private:
    // Whether the output may carry the sample: not while the running order is live.
    static bool MayShowSample();

    ClsWidgetCallback m_callback; // the owner, weak
    bool m_bFontChooserShown = false; // the font chooser was pushed above this screen
};

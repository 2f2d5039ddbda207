// The row kinds that pair a label with a control and report the control's changes to their table: the toggle
// row (a segmented toggle) and the slider row (a slider and an optional view at the right end). The screen
// reads the value back (GetValue) when its table tells it of the change. Loop thread only.
#pragma once

#include "gui/displayFont.h"
#include "gui/sliderView.h"
#include "gui/tableRowView.h"
#include "gui/toggleView.h"

// A row with a one-line label at its left, in the label colour.
class ClsTableLabelRowView : public ClsTableRowView {
public:
    ClsTableLabelRowView();

    ClsString const& GetText() const { return m_label.GetText(); }
    int GetLabelWidth() const { return m_label.Width(); }

protected:
    void SetLabel(ClsString const& text);
    // The row background, then the label at (x, 15).
    void DrawLabel(ClsViewDraw& node, int x);
    // Lays the row out again at its own size, as a new label or control width asks.
    void Relayout();

private:
    ClsDisplayFont m_labelFont;
    ClsFontString m_label;
};

class ClsTableToggleRowView : public ClsTableLabelRowView {
public:
    ClsTableToggleRowView();

    // With no toggle width set the toggle fills what the label leaves, so the row is laid out again.
    void SetText(ClsString const& text);
    // 0 fills the room the label leaves; otherwise the toggle is right-aligned.
    void SetToggleWidth(int width);
    void SetItem(unsigned long index, ClsString const& text, ClsColour const& colour);
    void SetValue(unsigned long value);
    void SetCount(unsigned long count);
    unsigned long GetValue() const { return m_toggle.m_value; }
    ClsToggleView& GetToggle() { return m_toggle; }
    // The toggle's callback: tells the table; false outside a table.
    bool OnChanged(ClsPointer<ClsView> sender);

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_gap_x;
    static int s_gap_y;

private:
    int m_nToggleWidth = 0;
    ClsToggleView m_toggle; // a child, held by value; it leaves the row as it goes
};

class ClsTableSliderRowView : public ClsTableLabelRowView {
public:
    ClsTableSliderRowView();

    void SetText(ClsString const& text);
    // 0 fills the room the label and the end view leave.
    void SetSliderWidth(int width);
    void SetValue(double value);
    void ClearValue();
    void SetRange(double minimum, double maximum);
    double GetValue() const { return m_slider.m_value; }
    ClsSliderView& GetSlider() { return m_slider; }
    bool SetEndView(ClsPointer<ClsView> view);
    // The slider's callback: tells the table; false outside a table.
    bool OnChanged(ClsPointer<ClsView> sender);

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_margin_x;
    static int s_gap_x;
    static int s_margin_y;

private:
    int m_nSliderWidth = 0;
    ClsSliderView m_slider; // a child, held by value; it leaves the row as it goes
    ClsPointer<ClsView> m_pEndView;
};

// The row kinds that pair a label with a control and report the control's changes to their table: the edit
// row (a one-line text field), the toggle row (a segmented toggle) and the slider row (a slider and an
// optional view at the right end). The screen reads the value back (GetEditText, GetValue) when its table
// tells it of the change. Loop thread only.
#pragma once

#include "gui/graphics/displayFont.h"
#include "gui/tables/tableRowIcon.h"
#include "gui/tables/tableRowView.h"
#include "gui/widgets/editView.h"
#include "gui/widgets/editViewTarget.h"
#include "gui/widgets/sliderView.h"
#include "gui/widgets/toggleView.h"

// A row with a one-line label at its left, in the label colour.
class ClsTableLabelRowView : public ClsTableRowView {
public:
    ClsTableLabelRowView();

    ClsString const& GetText() const { return m_label.GetText(); }
    int GetLabelWidth() const { return m_label.Width(); }

    // With no control width set the control fills what the label leaves, so the row is laid out again.
    void SetText(ClsString const& text);
    // The toggle's or slider's callback: tells the table; false outside a table. A row kind that keeps the
    // value somewhere does so first.
    virtual bool OnChanged(ClsPointer<ClsView> sender);

protected:
    // 0 fills the room the label leaves; otherwise the control keeps this width.
    void SetControlWidth(int width);
    int GetControlWidth() const { return m_nControlWidth; }
    void SetLabel(ClsString const& text);
    // The row background, then the label at (x, 15).
    void DrawLabel(ClsViewDraw& node, int x);
    // Lays the row out again at its own size, as a new label or control width asks.
    void Relayout();

private:
    ClsDisplayFont m_labelFont;
    ClsFontString m_label;
    int m_nControlWidth = 0;
};

class ClsTableEditRowView : public ClsTableLabelRowView, public ClsEditViewTarget {
public:
    ClsTableEditRowView();

    void SetEditText(ClsString const& text);
    void SetHintText(ClsString const& text);
    void SetCanEdit(bool canEdit);
    // How long after the last keystroke the field reports a change.
    bool SetChangeTime(int ms);
    ClsString GetEditText() const { return m_editor.GetText(); }
    bool SetIcon(int id);
    ClsTableRowIcon const& GetIcon() const { return m_icon; }
    ClsEditView& GetEditor() { return m_editor; }
    bool hasFocus() const;
    bool setFocus();

    // The field's: a change tells the table; false outside a table.
    bool OnTextChanged() override;
    bool OnSelectionChanged() override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_gap_x;
    static int s_gap_y;

private:
    ClsEditView m_editor; // a child, held by value; it leaves the row as it goes
    ClsTableRowIcon m_icon;
};

class ClsTableToggleRowView : public ClsTableLabelRowView {
public:
    ClsTableToggleRowView();

    // Right-aligned when set.
    void SetToggleWidth(int width) { SetControlWidth(width); }
    void SetItem(unsigned long index, ClsString const& text, ClsColour const& colour);
    void SetValue(unsigned long value);
    void SetCount(unsigned long count);
    unsigned long GetValue() const { return m_toggle.m_value; }
    ClsToggleView& GetToggle() { return m_toggle; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_gap_x;
    static int s_gap_y;

private:
    ClsToggleView m_toggle; // a child, held by value; it leaves the row as it goes
};

class ClsTableSliderRowView : public ClsTableLabelRowView {
public:
    ClsTableSliderRowView();

    void SetSliderWidth(int width) { SetControlWidth(width); }
    void SetValue(double value);
    void ClearValue();
    void SetRange(double minimum, double maximum);
    double GetValue() const { return m_slider.m_value; }
    ClsSliderView& GetSlider() { return m_slider; }
    bool SetEndView(ClsPointer<ClsView> view);

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_margin_x;
    static int s_gap_x;
    static int s_margin_y;

private:
    ClsSliderView m_slider; // a child, held by value; it leaves the row as it goes
    ClsPointer<ClsView> m_pEndView;
};

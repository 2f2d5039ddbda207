// ClsTableGenericRowView: a row that hosts any view (a colour chooser, a button, a custom control) centred in
// it, with an optional icon glyph at the right. A click reaches the table as a row click unless the hosted
// view takes the press itself. Loop thread only.
#pragma once

#include "gui/tables/tableRowIcon.h"
#include "gui/tables/tableRowView.h"

class ClsTableGenericRowView : public ClsTableRowView {
public:
    ClsTableGenericRowView();
    // Hosts nothing first, so the view leaves the row.
    ~ClsTableGenericRowView() override;

    // Replaces the hosted view; with fitWidth it is made as wide as the row allows. The row becomes tall
    // enough for the view and a gap above and below.
    void SetView(ClsPointer<ClsView> view, bool fitWidth);
    ClsPointer<ClsView> GetView() const { return m_pView; }
    // 1, 2 and 3 choose a glyph (3 the larger one); other values keep the glyph.
    bool SetIcon(int id);
    ClsTableRowIcon const& GetIcon() const { return m_icon; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_gap;
    static int s_icon_size;
    static int s_icon_size_2;

private:
    void PlaceView(int width);

    ClsPointer<ClsView> m_pView;
    bool m_bFitWidth = false;
    ClsTableRowIcon m_icon;
};

// ClsCreateFolderContentView: the content of the slides list's "Create folder" dialog, 350 by 120: the caption
// over the background, and the name field the list adds as its child. Loop thread only.
#pragma once

#include "gui/graphics/displayFont.h"
#include "gui/views/view.h"

class ClsCreateFolderContentView : public ClsView {
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 120;

    ClsCreateFolderContentView();
    ~ClsCreateFolderContentView() override;

    bool OnDraw(ClsViewDraw& node) override;

private:
    ClsDisplayFont m_font;
    ClsFontString m_text;
};

// ClsTableHeaderFooterView: the caption above a section's rows (with an optional second line of detail) or
// the note below them. The tables place it and call SetWidth, which gives it the height its text needs.
// Loop thread only.
#pragma once

#include "core/base/string2.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/view.h"

class ClsTableHeaderFooterView : public ClsView {
public:
    // Loads its fonts from the resources folder: the bold interface font when bold, else the regular one.
    // The defaults make the blank an empty pointer yields.
    explicit ClsTableHeaderFooterView(bool header = true, bool bold = false);

    // A header shows its texts in capitals while s_use_uppercase is set; a footer shows its text as given.
    void SetText(ClsString const& text);
    void SetDetailText(ClsString const& text);
    ClsString const& GetText() const { return m_text; }
    bool IsHeader() const { return m_bHeader; }
    // Sizes the view to the width and the height its text needs; the detail text does not count.
    void SetWidth(int width);

    bool OnDraw(ClsViewDraw& node) override;

    static int s_header_text_size;
    static int s_header_detail_text_size;
    static int s_footer_text_size;
    static int s_header_gap;
    static int s_footer_gap;
    static int s_empty_height;
    static float s_text_contrast;
    static bool s_use_uppercase;
    static int s_margin;
    static int s_indent;

private:
    ClsString Stored(ClsString const& text) const;
    // The texts wrap at the width less one and a half indents.
    int WrapWidth(int width) const;

    bool m_bHeader;
    ClsString m_text;
    ClsString m_detailText;
    ClsDisplayFont m_textFont;
    ClsDisplayFont m_detailFont;
};

/*
 * Draws the "Create folder" dialog's content: a background fill over the view's final size and the
 * caption in the bold interface font at size 18. The name field, added by the list, is detached
 * before destruction.
 */
#include "view/operator/slides/createFolderContentView.h"

#include "core/base/directories.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/tableViewBase.h"

namespace {
constexpr int kCaptionSize = 18;
constexpr int kCaptionX = 20;
constexpr int kCaptionY = 20;
} // namespace

ClsCreateFolderContentView::ClsCreateFolderContentView()
{
    m_font.Init(g_directoryResource + ClsView::s_bold_font_name, kCaptionSize);
    m_text.setFont(m_font);
    m_text = "Create folder";
}

ClsCreateFolderContentView::~ClsCreateFolderContentView()
{
    // The name field is the list's: it must not keep a link to this view.
    RemoveAllChilds();
}

bool ClsCreateFolderContentView::OnDraw(ClsViewDraw& node)
{
    // The fill uses the final size, so it already covers the size an animated resize is heading
    // to.
    AddFilledRect(node, 0, 0, FinalWidth(*this), FinalHeight(*this), s_background_colour);
    node.Add(new ClsFontDraw(m_font, m_text.GetText(), AtOnce(kCaptionX), kCaptionY, s_main_colour, AtOnce(255), 0, 0));
    return true;
}

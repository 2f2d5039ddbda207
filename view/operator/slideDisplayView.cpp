#include "view/operator/slideDisplayView.h"

#include "core/base/directories.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The size the font is measured at before it is fitted, and the one it keeps when nothing can be fitted.
constexpr int kFitSize = 100;
constexpr int kShadowOffset = 5;
// The slide's alignment code for justified text; the text nodes take the others as they are.
constexpr long kJustified = 2;
// A line is spread only when it fills at least this share of the text block.
constexpr float kJustifyShare = 0.75f;

ClsColour const& White()
{
    static ClsColour const white(colourRGB { 255, 255, 255 });
    return white;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

struct Word {
    ClsString text;
    bool blankFollows = false;
};

// The runs of characters other than spaces and tabs; a run of blanks is one gap however long.
std::vector<Word> WordsOf(ClsString const& line)
{
    std::vector<Word> words;
    char const* text = line;
    size_t const length = line.Length();
    size_t pos = 0;
    while (pos < length) {
        while (pos < length && IsBlank(text[pos]))
            pos++;
        size_t const start = pos;
        while (pos < length && !IsBlank(text[pos]))
            pos++;
        if (pos > start)
            words.push_back(Word { line.Mid(start, pos - start), pos < length });
    }
    return words;
}

// The widest and the tallest page of a slide in the fitting font at a width. Every row of a slide in a list
// has a thumbnail of the same pages at the same width; for a long slide, each measuring every page again
// would cost the square of its length. The last few answers are kept, for lists that mix slides.
struct PageExtent {
    unsigned long long generation = 0;
    ClsString font;
    int width = 0;
    int widest = 0;
    int tallest = 0;
};

PageExtent const& ExtentOfPages(ClsSlide& slide, ClsDisplayFont const& font, int width)
{
    static PageExtent s_kept[8];
    static size_t s_nNext = 0;
    unsigned long long const generation = slide.GetPagesGeneration();
    for (PageExtent const& kept : s_kept) {
        if (kept.generation == generation && kept.width == width && kept.font == font.GetName())
            return kept;
    }
    PageExtent& made = s_kept[s_nNext];
    s_nNext = (s_nNext + 1) % std::size(s_kept);
    made = PageExtent { generation, font.GetName(), width, 0, 0 };
    for (ClsString const& page : slide.GetPages()) {
        made.widest = std::max(made.widest, font.Width(page));
        made.tallest = std::max(made.tallest, font.HeightWrapped(page, width));
    }
    return made;
}

ClsList<ClsString> LinesOf(ClsString const& text)
{
    ClsList<ClsString> lines;
    if (text.HasContent())
        text.Split("\n", lines);
    return lines;
}

} // namespace

ClsSlideDisplayView::~ClsSlideDisplayView()
{
    Free();
}

bool ClsSlideDisplayView::Init(ClsPointer<ClsSlide> slide)
{
    m_pSlide = slide;
    m_font.Init(g_directoryResource + s_bold_font_name, kFitSize);
    // The handle caches a file that would not open as well; only the font itself tells.
    if (!m_font.IsInitialized())
        return false;
    m_background.Init();
    AddChild(ClsPointer<ClsView>::NotOwning(&m_background));
    SetBackground();
    return true;
}

bool ClsSlideDisplayView::SetBackground()
{
    ClsString name;
    colourRGB from;
    colourRGB to;
    SlideBackground(m_pSlide.Get(), name, from, to);
    if (name.HasContent())
        m_background.SetImageOrVideo(name, true);
    else
        m_background.SetGradFill(from, to);
    SetChanged(true);
    return true;
}

bool ClsSlideDisplayView::SetPage(int page)
{
    m_nPage = page;
    SetChanged(true);
    return true;
}

bool ClsSlideDisplayView::SetFontSize()
{
    m_font.SetSize(kFitSize);
    float ratio = 1.0f;
    if (m_pSlide && !m_pSlide->GetPages().IsEmpty()) {
        int const width = Width();
        PageExtent const& extent = ExtentOfPages(*m_pSlide, m_font, width);
        ratio = extent.widest == 0 ? 1.0f : float(width) / float(extent.widest);
        if (extent.tallest != 0) {
            float const byHeight = float(Height()) / float(extent.tallest);
            if (!(byHeight > ratio))
                ratio = byHeight;
        }
    }
    if (ratio == 0.0f)
        return true;
    // A page far larger than the thumbnail fits to less than one point, which no face can be sized to.
    m_font.SetSize(std::max(1, int(ratio * 100.0)));
    SetChanged(true);
    return true;
}

bool ClsSlideDisplayView::Free()
{
    RemoveAllChilds();
    m_background.Free();
    return true;
}

bool ClsSlideDisplayView::OnDraw2(ClsViewDraw& node)
{
    ClsString const text = m_pSlide ? m_pSlide->GetPage(m_nPage) : ClsString();
    int const width = Width();
    int widest = 0;
    for (ClsString const& line : LinesOf(text))
        widest = std::max(widest, m_font.Width(line));
    if (widest == 0 || widest >= width)
        widest = width;
    int const x = (width - widest) / 2;
    int const y = (Height() - m_font.HeightWrapped(text, widest)) / 2;
    long const align = m_pSlide ? m_pSlide->align : 0;
    if (align == kJustified)
        DrawJustified(node, text, x, y, widest);
    else
        node.Add(new ClsFontWrappedDraw(m_font, text, x, y, White(), AtOnce(255), kShadowOffset, widest, int(align)));
    return true;
}

std::vector<ClsSlideDisplayView::PlacedWord> ClsSlideDisplayView::JustifyLine(
    ClsDisplayFont const& font, ClsString const& line, bool last, int x, int width)
{
    std::vector<Word> const words = WordsOf(line);
    int const lineWidth = font.Width(line);
    if (last || words.size() < 2 || lineWidth >= width || lineWidth < int(float(width) * kJustifyShare))
        return { PlacedWord { line, x } };
    int const space = font.Width((unsigned long)' ');
    int const gaps = int(words.size()) - 1;
    int const spare = width - lineWidth;
    std::vector<PlacedWord> placed;
    int wordX = x;
    for (int i = 0; i < int(words.size()); i++) {
        placed.push_back(PlacedWord { words[i].text, wordX });
        // A run of blanks is one gap, one space wide before the spare pixels.
        if (words[i].blankFollows)
            wordX += font.Width(words[i].text) + space + spare / gaps + (i < spare % gaps ? 1 : 0);
    }
    return placed;
}

void ClsSlideDisplayView::DrawJustified(ClsViewDraw& node, ClsString const& text, int x, int y, int width)
{
    ClsList<ClsString> const lines = LinesOf(text);
    size_t index = 0;
    for (ClsString const& line : lines) {
        bool const last = ++index == lines.GetCount();
        for (PlacedWord const& word : JustifyLine(m_font, line, last, x, width))
            node.Add(new ClsFontDraw(m_font, word.text, AtOnce(word.x), y, White(), AtOnce(255), kShadowOffset, 0));
        y += m_font.Height();
    }
}

bool ClsSlideDisplayView::OnResize(int width, int height)
{
    SizeAtOnce(m_background, width, height);
    if (width > 0 && height > 0)
        SetFontSize();
    return true;
}

bool ClsSlideDisplayView::OnSlideChange()
{
    SetBackground();
    SetFontSize();
    return true;
}

#include "view/operator/slideDisplayView.h"

#include "core/base/directories.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/application.h"
#include "gui/views/atOnce.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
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

// The size a thumbnail's font was fitted to, by what the fit reads: the font, the thumbnail's size and the text
// of every page. A list opened again, or reloaded after an edit, makes new slides of the same text, and the
// playing list a thumbnail for each page of one slide; measuring every page again at the fitting size is what
// made a folder slow to open. 0: nothing could be fitted. Bounded: full, it starts again.
class FittedSizes {
public:
    static std::string Key(ClsString const& font, int width, int height, ClsList<ClsString> const& pages)
    {
        std::string key(static_cast<char const*>(font));
        key += '\0' + std::to_string(width) + 'x' + std::to_string(height);
        for (ClsString const& page : pages) {
            key += '\0';
            key.append(static_cast<char const*>(page), page.Length());
        }
        return key;
    }
    static int const* Find(std::string const& key)
    {
        auto const found = Sizes().find(key);
        return found == Sizes().end() ? nullptr : &found->second;
    }
    static void Keep(std::string key, int size)
    {
        if (Sizes().size() >= kMostEntries || s_nBytes + key.size() > kMostBytes) {
            Sizes().clear();
            s_nBytes = 0;
        }
        s_nBytes += key.size();
        Sizes().emplace(std::move(key), size);
    }

private:
    static constexpr size_t kMostEntries = 4096;
    static constexpr size_t kMostBytes = 8 << 20;
    static std::unordered_map<std::string, int>& Sizes()
    {
        static std::unordered_map<std::string, int> s_sizes;
        return s_sizes;
    }
    static inline size_t s_nBytes = 0;
};

// The fitted size of a slide's pages in the font at kFitSize, at a width and height: the smaller of the ratio
// that fits the widest page to the width and the one that fits the tallest to the height; 0 when that ratio is
// 0 (a view without a width or a height).
int MeasureFit(ClsList<ClsString> const& pages, ClsDisplayFont const& font, int width, int height)
{
    float ratio = 1.0f;
    if (!pages.IsEmpty()) {
        int widest = 0;
        int tallest = 0;
        for (ClsString const& page : pages) {
            widest = std::max(widest, font.Width(page));
            tallest = std::max(tallest, font.HeightWrapped(page, width));
        }
        ratio = widest == 0 ? 1.0f : float(width) / float(widest);
        if (tallest != 0) {
            float const byHeight = float(height) / float(tallest);
            if (!(byHeight > ratio))
                ratio = byHeight;
        }
    }
    if (ratio == 0.0f)
        return 0;
    // A page far larger than the thumbnail fits to less than one point, which no face can be sized to.
    return std::max(1, int(ratio * 100.0));
}

// Whether any row of the view shows where its ancestors are now, rather than anywhere on their way.
bool ShowsNow(ClsView const& view)
{
    int top = 0;
    int bottom = int(view.GetHeight().FinalValue());
    double y = 0;
    ClsView const* child = &view;
    for (ClsPointer<ClsView> parent = view.GetParent(); parent; parent = parent->GetParent()) {
        y += child->GetY().CurrentValue();
        top = std::max(top, int(std::floor(-y)));
        bottom = std::min(bottom, int(std::ceil(double(int(parent->GetHeight().FinalValue())) - y)));
        child = parent.Get();
    }
    return top < bottom;
}

// A scroll's tree holds every row it passes on its way, and a fling across a folder of hundreds of slides
// would fit them all before its first frame. Thumbnails only on the way are fitted a few per loop turn; the
// rest draw their background alone and are asked to draw again at the next turn, while the render thread
// already moves the rows.
class FitsAhead {
public:
    // True: fit now. False: the view draws again next turn.
    static bool Take(ClsView& view)
    {
        ClsPointer<ClsView> const self = view.GetThis();
        ClsApplication* application = ClsApplication::GetSingleton();
        // Without a loop to come back on, or a link to come back to, there is no later turn.
        if (!self || !application || !application->IsLoopThread())
            return true;
        if (s_nPromised == 0) {
            unsigned const refill = ++s_nRefills == 0 ? ++s_nRefills : s_nRefills;
            auto const promise = std::make_shared<Promise>(refill);
            if (!application->Post([promise] { Refill(promise->refill); }))
                return true;
            s_nPromised = refill;
        }
        if (s_nLeft > 0) {
            s_nLeft--;
            return true;
        }
        s_waiting.AddTail(self.Weak());
        return false;
    }

private:
    static constexpr int kPerTurn = 8;

    // A refill posted to the loop: it keeps its promise when it runs, and withdraws it when the application
    // drops it unrun on its way out, so no later turn waits for a refill that never comes.
    struct Promise {
        explicit Promise(unsigned posted)
            : refill(posted)
        {
        }
        ~Promise() { Withdraw(refill); }
        unsigned refill;
    };

    static void Withdraw(unsigned refill)
    {
        if (s_nPromised == refill)
            s_nPromised = 0;
    }

    static void Refill(unsigned refill)
    {
        // The views asked again may draw at once and promise the next refill themselves.
        Withdraw(refill);
        s_nLeft = kPerTurn;
        ClsList<ClsPointer<ClsView>> waiting;
        std::swap(waiting, s_waiting);
        for (ClsPointer<ClsView> const& view : waiting) {
            if (view)
                view->SetChanged(true);
        }
    }

    static inline int s_nLeft = kPerTurn;
    static inline unsigned s_nRefills = 0; // refills posted, ever
    static inline unsigned s_nPromised = 0; // the refill posted and not yet run; 0: none
    static inline ClsList<ClsPointer<ClsView>> s_waiting;
};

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
    if (Fit())
        SetChanged(true);
    return true;
}

bool ClsSlideDisplayView::Fit()
{
    m_bFitPending = false;
    static ClsList<ClsString> const s_noPages;
    ClsList<ClsString> const& pages = m_pSlide ? m_pSlide->GetPages() : s_noPages;
    int const width = Width();
    int const height = Height();
    std::string key = FittedSizes::Key(m_font.GetName(), width, height, pages);
    int size = 0;
    if (int const* kept = FittedSizes::Find(key)) {
        size = *kept;
    } else {
        m_font.SetSize(kFitSize);
        size = MeasureFit(pages, m_font, width, height);
        FittedSizes::Keep(std::move(key), size);
    }
    m_font.SetSize(size == 0 ? kFitSize : size);
    return size != 0;
}

void ClsSlideDisplayView::FitIfPending()
{
    if (m_bFitPending)
        Fit();
}

bool ClsSlideDisplayView::FitForDraw()
{
    int top = 0;
    int bottom = 0;
    VisibleRows(top, bottom);
    if (top >= bottom)
        return false;
    if (!m_bFitPending)
        return true;
    if (!ShowsNow(*this) && !FitsAhead::Take(*this))
        return false;
    Fit();
    return true;
}

ClsDisplayFont const& ClsSlideDisplayView::GetFont()
{
    FitIfPending();
    return m_font;
}

bool ClsSlideDisplayView::Free()
{
    RemoveAllChilds();
    m_background.Free();
    return true;
}

bool ClsSlideDisplayView::OnDraw2(ClsViewDraw& node)
{
    // A thumbnail no frame of this tree shows has no text to draw, and keeps its fit for a tree that does.
    if (!FitForDraw())
        return true;
    static ClsString const s_noText;
    ClsString const& text = m_pSlide ? m_pSlide->GetPage(m_nPage) : s_noText;
    TextPlace const& place = PlaceText(text);
    long const align = m_pSlide ? m_pSlide->align : 0;
    if (align == kJustified)
        DrawJustified(node, text, place.x, place.y, place.widest);
    else
        node.Add(new ClsFontWrappedDraw(
            m_font, text, place.x, place.y, White(), AtOnce(255), kShadowOffset, place.widest, int(align)));
    return true;
}

ClsSlideDisplayView::TextPlace const& ClsSlideDisplayView::PlaceText(ClsString const& text)
{
    TextPlace place;
    place.generation = m_pSlide ? m_pSlide->GetPagesGeneration() : 0;
    place.page = m_nPage;
    place.size = m_font.GetSize();
    place.width = Width();
    place.height = Height();
    if (m_bPlaced && place.generation == m_place.generation && place.page == m_place.page && place.size == m_place.size
        && place.width == m_place.width && place.height == m_place.height)
        return m_place;
    for (ClsString const& line : LinesOf(text))
        place.widest = std::max(place.widest, m_font.Width(line));
    if (place.widest == 0 || place.widest >= place.width)
        place.widest = place.width;
    place.x = (place.width - place.widest) / 2;
    place.y = (place.height - m_font.HeightWrapped(text, place.widest)) / 2;
    m_place = place;
    m_bPlaced = true;
    return m_place;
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
    if (width > 0 && height > 0) {
        m_bFitPending = true;
        SetChanged(true);
    }
    return true;
}

bool ClsSlideDisplayView::OnSlideChange()
{
    SetBackground();
    SetFontSize();
    return true;
}

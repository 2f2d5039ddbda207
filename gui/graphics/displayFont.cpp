#include "gui/graphics/displayFont.h"

#include "core/base/list.h"
#include "core/base/trace.h"
#include "gui/graphics/font.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<ClsDisplayFont::ForeignThreadCheck> s_foreignThreadCheck { nullptr };

// The cache has no lock: it is the loop thread's alone once there is a running loop. Without one (tools, the
// tests of fonts and views) whichever thread drives the views owns it.
void CheckLoopThread(char const* file, int line)
{
#ifndef NDEBUG
    ClsDisplayFont::ForeignThreadCheck const check = s_foreignThreadCheck;
    if (check && check())
        Assert("ClsApplication::GetSingleton()->IsLoopThread()", file, line);
#else
    (void)file;
    (void)line;
#endif
}

// Fonts whose last handle went, newest last, a few kept open: a list builds each row at one size and then moves
// it to another, a slide thumbnail measures at one size and draws at another, and a screen reloads by letting
// its rows go before it makes the new ones. Closing at once opened the same face again, and measured its
// glyphs again, for every row. A file that did not open is not kept: it may be there by the next call.
struct RetiredFont {
    ClsDisplayFont::Key key;
    ClsFont* font = nullptr; // owned
};
constexpr size_t kRetiredFonts = 8;

// Never destroyed, as the cache itself.
ClsList<RetiredFont>& Retired()
{
    static auto* retired = new ClsList<RetiredFont>();
    return *retired;
}

void Retire(ClsDisplayFont::Key const& key, ClsFont* font)
{
    if (!font->IsInitialised()) {
        delete font;
        return;
    }
    ClsList<RetiredFont>& retired = Retired();
    if (retired.GetCount() == kRetiredFonts)
        delete retired.RemoveHead().font;
    retired.AddTail(RetiredFont { key, font });
}

// The kept font of the key, handed back to the caller; null when none is kept.
ClsFont* Revive(ClsDisplayFont::Key const& key)
{
    ClsList<RetiredFont>& retired = Retired();
    for (auto* node = retired.GetHead(); node; node = node->next) {
        if (!(node->data.key != key)) {
            ClsFont* const font = node->data.font;
            retired.Remove(node);
            return font;
        }
    }
    return nullptr;
}

} // namespace

void ClsDisplayFont::SetForeignThreadCheck(ForeignThreadCheck check)
{
    s_foreignThreadCheck = check;
}

ClsMap<ClsDisplayFont::Key, ClsDisplayFont::CacheEntry>& ClsDisplayFont::s_cache()
{
    static auto* cache = new ClsMap<Key, CacheEntry>();
    return *cache;
}

bool ClsDisplayFont::Cache(ClsString const& name, int size)
{
    if (m_pFont)
        return true;
    // Most handles come back to the file they named before, at another size.
    if (m_key.name != name)
        m_key.name = name;
    m_key.size = size;
    CheckLoopThread(__FILE__, __LINE__);
    if (CacheEntry* entry = s_cache().Lookup(m_key)) {
        entry->nReferences++;
        m_pFont = entry->pFont;
        return true;
    }
    ClsFont* font = Revive(m_key);
    if (!font) {
        font = new ClsFont();
        font->Init(m_key.name, size);
    }
    s_cache().SetAt(m_key, CacheEntry { 1, font });
    m_pFont = font;
    return true;
}

bool ClsDisplayFont::Uncache()
{
    if (!m_pFont)
        return true;
    CheckLoopThread(__FILE__, __LINE__);
    if (CacheEntry* entry = s_cache().Lookup(m_key); entry && --entry->nReferences == 0) {
        Retire(m_key, entry->pFont);
        s_cache().RemoveKey(m_key);
    }
    m_pFont = nullptr;
    return true;
}

bool ClsDisplayFont::SetSize(int size)
{
    if (size == m_key.size)
        return true;
    if (m_key.name.IsEmpty())
        return false;
    Uncache();
    return Cache(m_key.name, size);
}

bool ClsDisplayFont::IsInitialized() const
{
    return m_pFont && m_pFont->IsInitialised();
}

int ClsDisplayFont::Width(ClsString const& text) const
{
    return m_pFont ? int(m_pFont->Width(text)) : 0;
}

int ClsDisplayFont::Width(unsigned long codePoint) const
{
    return m_pFont ? int(m_pFont->Width(codePoint)) : 0;
}

int ClsDisplayFont::Height(ClsString const& text) const
{
    return m_pFont ? int(m_pFont->Height(text)) : 0;
}

int ClsDisplayFont::Depth(ClsString const& text) const
{
    return m_pFont ? int(std::ceil(m_pFont->Depth(text))) : 0;
}

int ClsDisplayFont::Height() const
{
    return m_pFont ? int(m_pFont->Height()) : 0;
}

int ClsDisplayFont::HeightWrapped(ClsString const& text, int width) const
{
    return m_pFont ? int(m_pFont->HeightWrapped(text, float(width))) : 0;
}

void ClsFontString::setFont(ClsPointer<ClsDisplayFont> font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_bChanged = true;
}

ClsFontString& ClsFontString::operator=(ClsString const& text)
{
    if (text == m_text)
        return *this;
    m_text = text;
    if (m_font)
        m_bChanged = true;
    return *this;
}

void ClsFontString::MeasureIfChanged() const
{
    if (!m_bChanged)
        return;
    m_bChanged = false;
    m_nWidth = m_font ? m_font->Width(m_text) : 0;
    m_nHeight = m_font ? m_font->Height(m_text) : 0;
}

/*
 * Keeps a list of opened fonts for each thread, looked up by name and size and filled on a miss,
 * so no font is shared across threads. Entries are never removed singly; Free deletes them all at
 * once.
 */
#include "gui/textDraw.h"

#include "core/base/list.h"
#include "gui/font.h"

namespace {

struct CachedFont {
    ClsString name;
    int size;
    ClsFont* font; // owned by the thread's list until Free
};

thread_local ClsList<CachedFont> tls_fonts;

} // namespace

ClsFont* ClsFontDrawCache::Find(ClsString const& name, int size)
{
    // A match needs both name and size, so one file drawn at scale 1 and scale 2 takes two
    // entries: a size-12 node at scale 2 looks up size 24.
    for (CachedFont const& entry : tls_fonts) {
        if (entry.size == size && entry.name == name)
            return entry.font;
    }
    auto* font = new ClsFont;
    font->Init(name, size);
    tls_fonts.AddTail(CachedFont { name, size, font });
    return font;
}

void ClsFontDrawCache::Free()
{
    for (CachedFont const& entry : tls_fonts)
        delete entry.font;
    tls_fonts.RemoveAll();
}

ClsFontDrawCache::ClsFontDrawCache(ClsString const& name, int size)
    : m_name(name)
    , m_nSize(size)
{
}

ClsFont& ClsFontDrawCache::Font(int scale)
{
    // Fetched only once: a later call with a different scale still returns the font found for the
    // first scale.
    if (!m_pFont)
        m_pFont = Find(m_name, m_nSize * scale);
    return *m_pFont;
}

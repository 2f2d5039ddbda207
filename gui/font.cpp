/*
 * Opens one font file through FreeType, sizes it in pixels per em and keeps each character's
 * height and advance in m_metrics the first time it is asked for. Init creates both the library
 * and the face and frees any earlier pair first, so a font can be reopened at a new size. Release
 * frees the face before the library, and Free calls it only for an initialised font. Width goes
 * through Measure, which answers from the cache, loads the glyph otherwise, and gives nothing
 * until Init has succeeded.
 */
#include "gui/font.h"

#include "core/base/trace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <vector>

long VariableFontWeight(long axisMinimum, long axisMaximum)
{
    // 600L << 16 is 600 in 16.16. An axis of 100 to 900 gives 600, one of 700 to 1000 gives 700
    // and one of 100 to 400 gives 400; the maximum is applied last, so it wins even over a larger
    // minimum.
    return std::min(std::max(axisMinimum, 600L << 16), axisMaximum);
}

ClsFont::~ClsFont()
{
    Free();
}

bool ClsFont::Init(ClsString const& path, int size)
{
    // The earlier library and face would otherwise stay allocated; Free does nothing when nothing
    // is open.
    if (m_bInitialised)
        Free();
    FT_Error error = FT_Init_FreeType(&m_library);
    if (error) {
        m_library = nullptr;
        Trace("Error: Could not create font library: 0x%02lx\n", static_cast<unsigned long>(error));
        return false;
    }
    error = FT_New_Face(m_library, path, 0, &m_face);
    if (error) {
        m_face = nullptr;
        Trace("Error: Could not create font face: 0x%02lx\n", static_cast<unsigned long>(error));
        // The library created just before is freed again; m_bInitialised stays false, so Width
        // gives 0.
        Release();
        return false;
    }
    // For fonts with no variation axes this changes nothing, so static fonts open as they are.
    SetDefaultWeight();
    // Width in 26.6 fixed point; a height of 0 means the same as the width and a resolution of 0 means 72 dpi,
    // so size is the pixel size of an em.
    error = FT_Set_Char_Size(m_face, FT_F26Dot6(size) * 64, 0, 0, 0);
    if (error) {
        Trace("Error: Could not set font char size: 0x%02lx\n", static_cast<unsigned long>(error));
        Release();
        return false;
    }
    m_nSize = size;
    // Advances measured at the earlier size would be wrong now.
    m_metrics.RemoveAll();
    m_bInitialised = true;
    return true;
}

void ClsFont::SetDefaultWeight()
{
    FT_MM_Var* variations = nullptr;
    // Fonts without variations fail here and keep their design.
    if (FT_Get_MM_Var(m_face, &variations) != 0 || !variations)
        return;
    std::vector<FT_Fixed> coordinates(variations->num_axis);
    bool hasWeight = false;
    for (FT_UInt i = 0; i < variations->num_axis; i++) {
        FT_Var_Axis const& axis = variations->axis[i];
        // FreeType takes a coordinate for every axis, so each axis keeps its default and only the
        // weight axis is replaced.
        coordinates[i] = axis.def;
        if (axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
            coordinates[i] = VariableFontWeight(axis.minimum, axis.maximum);
            hasWeight = true;
        }
    }
    if (hasWeight)
        FT_Set_Var_Design_Coordinates(m_face, variations->num_axis, coordinates.data());
    // The description was allocated by the library and is handed back to it.
    FT_Done_MM_Var(m_library, variations);
}

bool ClsFont::Free()
{
    if (m_bInitialised) {
        Release();
        m_metrics.RemoveAll();
        m_bInitialised = false;
    }
    return true;
}

void ClsFont::Release()
{
    // A face belongs to its library, so it is freed first.
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
    m_face = nullptr;
    m_library = nullptr;
}

float ClsFont::Width(unsigned long codePoint)
{
    Metrics const* metrics = Measure(codePoint);
    return metrics ? metrics->advance : 0;
}

ClsFont::Metrics const* ClsFont::Measure(unsigned long codePoint)
{
    if (!m_bInitialised)
        return nullptr;
    // Each code point is loaded once per Init; later calls read the map.
    if (Metrics const* known = m_metrics.Lookup(codePoint))
        return known;
    FT_Error const error = FT_Load_Char(m_face, codePoint, FT_LOAD_DEFAULT);
    // What the glyph slot holds after a failed load is measured all the same; the trace tells which failed.
    if (error)
        Trace("Error: Could not load font char: 0x%02lx", static_cast<unsigned long>(error));
    FT_GlyphSlot const glyph = m_face->glyph;
    // Glyph metrics are 26.6 fixed point, so dividing by 64 gives pixels: an advance of 640 is 10
    // pixels.
    m_metrics.SetAt(codePoint, Metrics { glyph->metrics.height / 64.0f, glyph->advance.x / 64.0f });
    return m_metrics.Lookup(codePoint);
}

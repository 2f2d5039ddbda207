// The fixture of the output view tests: a fresh database with its settings store, the fake clock, the Inter
// faces as the interface fonts, and a temp folder as the support folder (pictures go under its "visual/").
// The folders and font names are put back afterwards.
#pragma once

#include "core/base/directories.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/view.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/data/recordFixture.h"

#include <string>

class ViewFixture : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        m_savedResource = g_directoryResource;
        m_savedContent = g_directoryContent;
        m_savedFont = ClsView::s_font_name;
        m_savedBold = ClsView::s_bold_font_name;
        g_directoryResource = PSALM_RESOURCE_DIR;
        g_directoryContent = m_support.Path().c_str();
        ClsView::s_font_name = "inter-regular.ttf";
        ClsView::s_bold_font_name = "inter-bold.ttf";
    }
    void TearDown() override
    {
        ClsFontDrawCache::Free();
        g_directoryResource = m_savedResource;
        g_directoryContent = m_savedContent;
        ClsView::s_font_name = m_savedFont;
        ClsView::s_bold_font_name = m_savedBold;
        RecordFixture::TearDown();
    }

    std::string Visual(std::string const& name) const { return m_support.Path() + "visual/" + name; }
    // Writes to the settings store the views read.
    template <typename T> void Setting(char const* key, T const& value)
    {
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set(key, value));
    }

    FakeClock m_clock;
    TempFolder m_support;

private:
    ClsString m_savedResource;
    ClsString m_savedContent;
    ClsString m_savedFont;
    ClsString m_savedBold;
};

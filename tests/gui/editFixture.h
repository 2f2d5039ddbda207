// The harness of the text field tests: a monospaced interface font in a temp resources folder, so widths are
// multiples of one advance and wraps and hit points are exact; the fake clock; and a listener that records each
// call with the text the field held at that moment.
#pragma once

#include "core/base/directories.h"
#include "gui/views/view.h"
#include "gui/widgets/editText.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/fakeViewTimer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A field without a view around it: the layout size is set directly and the change timer is a FakeClockTimer.
class TestEditText : public ClsEditText, public ClsMessageTarget {
public:
    using ClsEditText::SetSelection;

    int width = 200;
    int height = 50;
    int changes = 0; // MarkChanged calls
    FakeClockTimer timer;

    bool Tick() { return timer.Tick(); }
    bool OnMessage(int, void*) override { return ChangeTimerTick(); }

protected:
    int LayoutWidth() const override { return width; }
    int LayoutHeight() const override { return height; }
    void MarkChanged() override { changes++; }
    void StartChangeTimer(int intervalMs) override { timer.Start(this, 0, intervalMs); }
    void StopChangeTimer() override { timer.Stop(); }
    bool IsChangeTimerRunning() const override { return timer.IsRunning(); }
};

class RecordingEditTarget : public ClsEditViewTarget {
public:
    struct Call {
        char kind; // 't' text, 's' selection
        std::string text;
    };
    explicit RecordingEditTarget(ClsEditText const& field)
        : m_field(field)
    {
    }
    bool OnTextChanged() override
    {
        calls.push_back({ 't', (char const*)m_field.GetText() });
        return true;
    }
    bool OnSelectionChanged() override
    {
        calls.push_back({ 's', (char const*)m_field.GetText() });
        return true;
    }
    int Count(char kind) const
    {
        int n = 0;
        for (Call const& call : calls)
            n += call.kind == kind;
        return n;
    }
    std::vector<Call> calls;

private:
    ClsEditText const& m_field;
};

// Points the interface font at DejaVu Sans Mono for the test's life and measures its advance.
class MonospaceFont {
public:
    MonospaceFont()
    {
        std::filesystem::copy_file(
            "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", m_folder.File("DejaVuSansMono.ttf"));
        m_resource = g_directoryResource;
        m_name = ClsView::s_font_name;
        g_directoryResource = m_folder.Path().c_str();
        ClsView::s_font_name = "DejaVuSansMono.ttf";
        m_font.Init(g_directoryResource + ClsView::s_font_name, ClsEditText::s_text_size);
        advance = m_font.Width((unsigned long)'a');
        lineHeight = m_font.Height();
    }
    ~MonospaceFont()
    {
        g_directoryResource = m_resource;
        ClsView::s_font_name = m_name;
    }
    ClsDisplayFont const& Font() const { return m_font; }

    int advance = 0;
    int lineHeight = 0;

private:
    TempFolder m_folder;
    ClsString m_resource;
    ClsString m_name;
    ClsDisplayFont m_font;
};

// The harness of the text field tests: a monospaced interface font in a temp resources folder, so widths are
// multiples of one advance and wraps and hit points are exact; the fake clock; and a listener that records each
// call with the text the field held at that moment.
#pragma once

#include "core/base/directories.h"
#include "gui/views/platformServices.h"
#include "gui/views/view.h"
#include "gui/views/viewTimer.h"
#include "gui/widgets/editText.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/tempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A change timer on the fake clock: Tick delivers the tick once its interval passed since the start.
class FakeClockTimer : public ClsViewTimer {
public:
    bool Start(ClsMessageTarget* target, int id, int intervalMs) override
    {
        m_pTarget = target;
        m_nId = id;
        m_nDue = ClsTime::GetMilliseconds() + (unsigned long long)intervalMs;
        return true;
    }
    void Stop() override { m_pTarget = nullptr; }
    bool IsRunning() const override { return m_pTarget != nullptr; }
    // Whether a tick was due and delivered.
    bool Tick()
    {
        if (!m_pTarget || ClsTime::GetMilliseconds() < m_nDue)
            return false;
        m_pTarget->OnMessage(m_nId, nullptr);
        return true;
    }

private:
    ClsMessageTarget* m_pTarget = nullptr; // the field, not owned; null while stopped
    int m_nId = 0;
    unsigned long long m_nDue = 0;
};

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

// An in-memory clipboard, installed for the fake's life; failing, it neither gives nor takes text.
class FakeClipboard : public ClsPlatformServices {
public:
    FakeClipboard() { Install(this); }
    ~FakeClipboard() override { Install(nullptr); }
    bool ReadClipboardText(ClsString& text) override
    {
        if (failing || content.empty())
            return false;
        text = content.c_str();
        return true;
    }
    bool WriteClipboardText(ClsString const& text) override
    {
        if (failing)
            return false;
        content = (char const*)text;
        return true;
    }

    std::string content;
    bool failing = false;
};

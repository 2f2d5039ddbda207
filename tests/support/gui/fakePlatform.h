// FakePlatform: the one stand-in for the platform services in the tests, installed for its life
// (ClsPlatformServices::Install) and refusing nothing unless told to. It keeps a clipboard in memory, records
// the URLs opened, the quit requests and the display-awake requests, answers the file choosers from a queue
// the test fills (an empty queue is a cancelled chooser), and has switches for the capability answers. Any
// thread may call it; tests read it once the calls are done.
#pragma once

#include "gui/views/platformServices.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FakePlatform : public ClsPlatformServices {
public:
    FakePlatform() { Install(this); }
    ~FakePlatform() override { Install(nullptr); }
    FakePlatform(FakePlatform const&) = delete;
    FakePlatform& operator=(FakePlatform const&) = delete;

    bool ReadClipboardText(ClsString& text) override
    {
        if (clipboardFails || !clipboard)
            return false;
        text = clipboard->c_str();
        return true;
    }
    bool WriteClipboardText(ClsString const& text) override
    {
        if (clipboardFails)
            return false;
        clipboard = std::string(text);
        return true;
    }
    bool OpenURL(ClsString const& url) override
    {
        opened.push_back(std::string(url));
        return true;
    }
    bool CloseApp() override
    {
        closeRequests++;
        return true;
    }
    bool IsShiftHeld() override { return shiftHeld; }
    bool IsControlHeld() override { return controlHeld; }
    bool NetworkAvailable() override { return networkAvailable; }
    bool CanChooseFile() override { return canChooseFile; }
    bool CanOpenStore() override { return canOpenStore; }
    bool ChooseFile(ClsList<ClsString> const& extensions, ClsString& path) override
    {
        std::vector<std::string> const answer = TakeChoice(extensions);
        if (answer.empty())
            return false;
        path = answer.front().c_str();
        return true;
    }
    bool ChooseFiles(ClsList<ClsString> const& extensions, ClsList<ClsString>& paths) override
    {
        std::vector<std::string> const answer = TakeChoice(extensions);
        for (std::string const& path : answer)
            paths.AddTail(path.c_str());
        return !answer.empty();
    }
    bool KeepDisplayAwake(bool on) override
    {
        awake.push_back(on);
        return awakeResult;
    }

    // The next chooser returns these paths (a one-file chooser the first); an empty list cancels it.
    void QueueChoice(std::vector<std::string> paths) { choices.push_back(std::move(paths)); }

    std::optional<std::string> clipboard; // none: the clipboard holds no text
    bool clipboardFails = false; // neither gives nor takes text
    std::vector<std::string> opened;
    int closeRequests = 0;
    bool shiftHeld = false;
    bool controlHeld = false;
    bool networkAvailable = true;
    bool canChooseFile = true;
    bool canOpenStore = true;
    std::deque<std::vector<std::string>> choices;
    std::vector<std::string> offered; // the extensions the last chooser was given
    int choosers = 0; // choosers run
    // Asked while a chooser runs, when set: whatever the test wants to know of that moment (a modal flag).
    std::function<bool()> whileChoosing;
    bool sawWhileChoosing = false; // its last answer
    std::vector<bool> awake;
    bool awakeResult = true;

private:
    std::vector<std::string> TakeChoice(ClsList<ClsString> const& extensions)
    {
        choosers++;
        offered.clear();
        for (ClsString const& extension : extensions)
            offered.push_back(std::string(extension));
        if (whileChoosing)
            sawWhileChoosing = whileChoosing();
        if (choices.empty())
            return {};
        std::vector<std::string> answer = std::move(choices.front());
        choices.pop_front();
        return answer;
    }
};

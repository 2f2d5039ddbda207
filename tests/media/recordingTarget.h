// The layers above the audio engine, as far as it asks them: settings by name, and the questions it asks.
#pragma once

#include "media/multiPlayer.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

class RecordingTarget : public ClsMultiPlayerTarget {
public:
    bool GetSetting(char const* key, long& value) override
    {
        auto const found = settings.find(key);
        if (found == settings.end())
            return false;
        value = found->second;
        return true;
    }
    void OnAudioProblem(ClsString const& title, ClsString const& message) override
    {
        EXPECT_EQ(std::string(message), ClsMultiPlayer::kAudioProblemMessage);
        questions.push_back(std::string(title));
    }

    std::map<std::string, long> settings;
    std::vector<std::string> questions;
};

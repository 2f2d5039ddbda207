// What the synchronisation tests put around the data manager: a host that records the messages and questions it
// would show (each question with its buttons, the default one starred), and a listener that counts data changes.
#pragma once

#include "app/dataManager.h"

#include <string>
#include <vector>

class Host : public ClsDataManagerHostTarget {
public:
    bool NetworkAvailable() override { return true; }
    void ShowMessage(ClsString const& title, ClsString const& message) override
    {
        messages.push_back(std::string(title) + ": " + std::string(message));
    }
    void ShowQuestion(ClsString const& title, ClsString const&, ClsList<ClsQuestionButton> const& buttons) override
    {
        std::string question(title);
        for (ClsQuestionButton const& button : buttons)
            question += std::string(" [") + std::string(button.label) + (button.isDefault ? "*]" : "]");
        questions.push_back(question);
    }

    std::vector<std::string> messages;
    std::vector<std::string> questions;
};

class Listener : public ClsDataManagerTarget {
public:
    void OnDataChange() override { changes++; }
    void OnUserChange() override { userChanges.push_back(changes); }
    int changes = 0;
    std::vector<int> userChanges; // the data changes heard before each change of account
};

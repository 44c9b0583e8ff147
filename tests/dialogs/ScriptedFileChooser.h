#pragma once
// Answers every file chooser with a scripted path (or a cancel) and records what it was asked.

#include "FileChooser.h"

#include <optional>
#include <string>
#include <vector>

class ScriptedFileChooser {
public:
    ScriptedFileChooser()
    {
        m_previous = SetFileChooserHandler([this](const FILECHOICE& choice) {
            asked.push_back(choice);
            return reply;
        });
    }
    ~ScriptedFileChooser() { SetFileChooserHandler(std::move(m_previous)); }
    std::optional<std::string> reply;
    std::vector<FILECHOICE> asked;

private:
    FILECHOOSERHANDLER m_previous;
};

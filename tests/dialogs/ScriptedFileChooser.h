#pragma once
// Answers every file dialog with a scripted path (or a cancel) and records what it was asked.

#include "CFileDialog.h"

#include <optional>
#include <string>
#include <vector>

class ScriptedFileChooser {
public:
    ScriptedFileChooser()
    {
        m_previous = a_SetFileDialogHandler([this](const FILEDIALOGREQUEST& request) {
            asked.push_back(request);
            return reply.value_or(std::string());
        });
    }
    ~ScriptedFileChooser() { a_SetFileDialogHandler(std::move(m_previous)); }
    ScriptedFileChooser(const ScriptedFileChooser&) = delete;
    ScriptedFileChooser& operator=(const ScriptedFileChooser&) = delete;

    std::optional<std::string> reply;
    std::vector<FILEDIALOGREQUEST> asked;

private:
    FILEDIALOGHANDLER m_previous;
};

#include "ProgramCommands.h"

#include "CCommandRunner.h"
#include "CDocumentHost.h"
#include "CSettingsProfile.h"
#include "basalt.h"

#include <cctype>
#include <cstring>

ProgramCommand SplitCommand(const std::string& text)
{
    ProgramCommand words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && isspace(static_cast<unsigned char>(c))) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

ProgramCommand ConfiguredCommand(const char* key, ProgramCommand fallback)
{
    if (!CSettingsProfile::Contains(CSettingsProfile::SECTION, key))
        return fallback;
    return SplitCommand(CSettingsProfile::ReadString(CSettingsProfile::SECTION, key));
}

void StartProgram(CDocumentHost* root, const char* what, ProgramCommand argv)
{
    if (argv.empty() || argv.front().empty()) {
        EDITTRACE(root->m_hTraceWnd, "%s: no program configured", what);
        return;
    }
    CommandRequest request;
    request.argv = std::move(argv);
    const CommandResult result = root->GetCommandRunner().Run(request);
    if (result.status == CommandResult::Status::NotStarted)
        EDITTRACE(root->m_hTraceWnd, "%s: can not start %s: %s", what, request.argv.front().c_str(),
                  strerror(result.error));
}

void ShowKeyboard(CDocumentHost* root, const char* what)
{
    StartProgram(root, what, ConfiguredCommand("OnScreenKeyboard", {"onboard"}));
}

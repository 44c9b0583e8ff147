/*
 * Looks up a system program's argument vector in the settings store, falling back to a built-in
 * default, and hands it to the root's command runner, tracing when the program is switched off or
 * cannot start.
 */
#include "ProgramCommands.h"

#include "CCommandRunner.h"
#include "CDocumentHost.h"
#include "CSettingsProfile.h"
#include "basalt.h"

#include <cstring>

ProgramCommand SplitCommand(const std::string& text) { return SplitCommandWords(text); }

ProgramCommand ConfiguredCommand(const char* key, ProgramCommand fallback)
{
    // Only an absent key gives the fallback; a key that is present, even with an empty value, is
    // split and used as it stands.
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

// Commands of the root: users, layers, macros, the online state, deferral files, programs
// of the system and the tool windows of other parts.

#include "KeywordHandlers.h"

#include "CCommandRunner.h"
#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "CSettingsProfile.h"
#include "FileHelpers.h"
#include "RequestValues.h"
#include "basalt.h"

#include "CInterpreter.h"
#include "CDocumentFrame.h"
#include "CommandIds.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace keywords {

namespace {

using Command = std::vector<std::string>;

constexpr const char* PROGRAMS_SECTION = CSettingsProfile::SECTION;

// A configured command line as an argument vector: words split at blanks, a word in double
// quotes may hold blanks. No shell ever sees it.
Command SplitCommand(const std::string& text)
{
    Command words;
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

// The program for `key` from the settings store; `fallback` when the store has no value. An
// empty value switches the program off.
Command ConfiguredCommand(const char* key, Command fallback)
{
    if (!CSettingsProfile::Contains(PROGRAMS_SECTION, key))
        return fallback;
    return SplitCommand(CSettingsProfile::ReadString(PROGRAMS_SECTION, key));
}

Command HomeFolderBrowser()
{
    const char* home = getenv("HOME");
    return {"xdg-open", home && *home ? home : "/"};
}

// Every program the document starts goes through the root's launcher, never a shell.
void StartProgram(CDocumentHost* root, const char* what, Command argv)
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

bool EndsWithNoCase(const std::string& text, const char* end)
{
    const size_t n = strlen(end);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

HWND MainFrameWindow(CDocumentHost* root, const char* what)
{
    CDocumentFrame* frame = FrameOf(root);
    if (!frame) {
        EDITTRACE(root->m_hTraceWnd, "%s: there is no main frame", what);
        return nullptr;
    }
    return frame->GetFrameWindow();
}

void ShowKeyboard(CDocumentHost* root)
{
    // The keyboard program brings its running window back itself.
    StartProgram(root, "update=osk", ConfiguredCommand("OnScreenKeyboard", {"onboard"}));
}

void StartUpdateMode(CDocumentHost* root, REQUESTITEM* request)
{
    ShowKeyboard(root);
    NotImplemented(request, root);  // the Update Mode dialog
}

void Reboot(CDocumentHost* root, REQUESTITEM*)
{
    const std::string temp = OwnTempFolder();
    if (temp.empty() || !ResetTempFolder(temp, true))
        EDITTRACE(root->m_hTraceWnd, "update=reboot: %s could not be emptied", a_MakeFullTempPathName("").c_str());
    StartProgram(root, "update=reboot", ConfiguredCommand("RebootCommand", {"shutdown", "-r", "now"}));
}

struct UpdateWord {
    const char* word;
    void (*run)(CDocumentHost* root, REQUESTITEM* request);
};

const std::array<UpdateWord, 6> UPDATE_WORDS = {{
    {"start", StartUpdateMode},
    {"osk", [](CDocumentHost* root, REQUESTITEM*) { ShowKeyboard(root); }},
    {"reboot", Reboot},
    {"screensaver",
     [](CDocumentHost* root, REQUESTITEM*) {
         StartProgram(root, "update=screensaver", ConfiguredCommand("ScreenSaverSettings", {"xscreensaver-settings"}));
     }},
    {"explorer",
     [](CDocumentHost* root, REQUESTITEM*) {
         StartProgram(root, "update=explorer", ConfiguredCommand("FileManager", HomeFolderBrowser()));
     }},
    {"taskmgr",
     [](CDocumentHost* root, REQUESTITEM*) {
         StartProgram(root, "update=taskmgr", ConfiguredCommand("TaskManager", {"gnome-system-monitor"}));
     }},
}};

}  // namespace

BOOL Exit(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation != REQ_SET)
        return 0;
    if (HWND frame = MainFrameWindow(root, "exit"))
        PostMessage(frame, WM_CLOSE, 0, 0);
    return 1;
}

BOOL Layer(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    CPNDoc* doc = DocumentOf(root);
    return value && doc && doc->GetLayerList().ApplyLine(value) ? 1 : 0;
}

BOOL Logout(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation != REQ_SET)
        return 0;
    if (HWND frame = MainFrameWindow(root, "logout"))
        PostMessage(frame, WM_COMMAND, ID_LOGOUT, 0);
    return 1;
}

BOOL Macro(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    int number = 0;
    if (!value || !ParseDecimal(value, number))
        return 0;
    if (CPNDoc* doc = DocumentOf(root))
        PushMacro(&doc->GetSchedulerContext(), number, MACRO_FROM_KEYWORD);
    else
        PushMacro(number, MACRO_FROM_KEYWORD);
    return 1;
}

BOOL NeverShowAgain(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_GET) {
        snprintf(text, REQUEST_TEXT_SIZE, "%u", root->GetNeverShowAgain());
        return 1;
    }
    if (request->dwOperation != REQ_SET || (text[0] != '0' && text[0] != '1'))
        return 0;
    root->SetNeverShowAgain(text[0] == '1' ? 1 : 0);
    return 1;
}

BOOL Online(REQUESTITEM* request, CDocumentHost* root)
{
    int* number = IntOf(request);
    char* text = TextOf(request);
    if (request->dwOperation == REQ_GET) {
        if (number)
            return WriteIntIfChanged(number, int(root->IsOnline()));
        return text ? WriteText(text, root->IsOnline() ? "1" : "0") : 0;
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    if (number) {
        root->SetOnline(*number != 0);
        return 1;
    }
    if (!text || (strcmp(text, "1") != 0 && strcmp(text, "0") != 0))
        return 0;
    root->SetOnline(text[0] == '1');
    return 1;
}

BOOL ParameterDlg(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation != REQ_SET)
        return 0;
    NotImplemented(request, root);  // the functions-and-connections dialog
    return 1;
}

BOOL Password(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    CPNDoc* doc = DocumentOf(root);
    if (!value || !doc)
        return 0;
    if (!doc->GetUserTable().ApplyLine(value)) {
        EDITTRACE(root->m_hTraceWnd, "password: a user needs a name");
        return 0;
    }
    return 1;
}

// Sound files go to the audio player, everything else full screen to the media player; the file
// is one argument of its own, whatever characters it holds.
BOOL Play(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    if (!*value) {
        EDITTRACE(root->m_hTraceWnd, "play: no file named");
        return 1;
    }
    std::string file = value[0] == '.' ? a_MakeFullTempPathName(value) : std::string(value);
    // A file name must never read as an option of the player.
    if (file[0] == '-')
        file = "./" + file;
    Command argv;
    if (EndsWithNoCase(file, ".mp3") || EndsWithNoCase(file, ".wav")) {
        argv = ConfiguredCommand("AudioPlayer", {"cvlc", "--play-and-exit"});
    } else {
        argv = ConfiguredCommand("MediaPlayer", {"vlc"});
        if (!argv.empty())
            argv.push_back("--fullscreen");
    }
    if (!argv.empty())
        argv.push_back(file);
    StartProgram(root, "play", std::move(argv));
    return 1;
}

BOOL RuntimeObject(REQUESTITEM* request, CDocumentHost* root)
{
    const char* name = SetTextOf(request);
    if (!name)
        return 0;
    if (!*name)
        return 1;
    if (!CDocumentHost::IsDeferralName(name)) {
        EDITTRACE(root->m_hTraceWnd, "runtimeobject: name refused: %s", name);
        return 0;
    }
    const std::string path = CDocumentHost::DeferralFilePath(name);
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "wb"), &fclose);
    if (!file) {
        EDITTRACE(root->m_hTraceWnd, "runtimeobject: can not create %s", path.c_str());
        return 0;
    }
    return 1;
}

BOOL ShowInterpreterDialog(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation != REQ_SET)
        return 0;
    if (a_FindHostinfo(root, CInterpreter::OBJECT_NAME))
        NotImplemented(request, root);  // the interpreter dialog
    return 1;
}

BOOL Update(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    for (const UpdateWord& word : UPDATE_WORDS)
        if (strcmp(value, word.word) == 0)
            word.run(root, request);
    return 1;
}

}  // namespace keywords

// Commands of the root: users, layers, macros, the online state, deferral files, programs
// of the system and the tool windows of other parts.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "FileHelpers.h"
#include "PlainFile.h"
#include "ProgramCommands.h"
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

using Command = ProgramCommand;

// With HOME unset or empty, the file manager opens the root folder.
Command HomeFolderBrowser()
{
    const char* home = getenv("HOME");
    return {"xdg-open", home && *home ? home : "/"};
}

bool EndsWithNoCase(const std::string& text, const char* end)
{
    // The length test comes before the pointer arithmetic, so text shorter than the ending is
    // simply false; "Song.MP3" matches ".mp3" because the test ignores case.
    const size_t n = strlen(end);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

HWND MainFrameWindow(CDocumentHost* root, const char* what)
{
    // Null, with a trace that names the keyword, when there is no main frame; callers then skip
    // their message.
    CDocumentFrame* frame = FrameOf(root);
    if (!frame) {
        EDITTRACE(root->m_hTraceWnd, "%s: there is no main frame", what);
        return nullptr;
    }
    return frame->GetFrameWindow();
}

// The keyboard, then the Update Mode dialog unless it is open already (the opener knows).
void StartUpdateMode(CDocumentHost* root, REQUESTITEM*)
{
    // The keyboard is shown whether or not the dialog opens.
    ShowKeyboard(root, "update=start");
    CPNDoc* doc = DocumentOf(root);
    if (!doc || !doc->OpenUpdateMode())
        EDITTRACE(root->m_hTraceWnd, "update=start: no Update Mode dialog in this program");
}

void Reboot(CDocumentHost* root, REQUESTITEM*)
{
    // A failure to empty the program's temporary folder is only traced; the reboot command runs
    // either way. "RebootCommand" in the configuration can replace the default.
    const std::string temp = OwnTempFolder();
    if (temp.empty() || !ResetTempFolder(temp, true))
        EDITTRACE(root->m_hTraceWnd, "update=reboot: %s could not be emptied", a_MakeFullTempPathName("").c_str());
    StartProgram(root, "update=reboot", ConfiguredCommand("RebootCommand", {"shutdown", "-r", "now"}));
}

struct UpdateWord {
    const char* word;
    void (*run)(CDocumentHost* root, REQUESTITEM* request);
};

// The words of the update keyword. Update compares them exactly, case included; an unknown word
// runs nothing, yet the request still succeeds.
const std::array<UpdateWord, 6> UPDATE_WORDS = {{
    {"start", StartUpdateMode},
    {"osk", [](CDocumentHost* root, REQUESTITEM*) { ShowKeyboard(root, "update=osk"); }},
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

// Only a set does anything. WM_CLOSE is posted, not sent, so the frame closes after this request
// returns. The result is 1 even when there is no frame.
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
    // 0 when there is no text, no document, or the layer list refuses the line.
    return value && doc && doc->GetLayerList().ApplyLine(value) ? 1 : 0;
}

BOOL Logout(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation != REQ_SET)
        return 0;
    // Posted as the logout menu command, so the frame's own logout handling runs.
    if (HWND frame = MainFrameWindow(root, "logout"))
        PostMessage(frame, WM_COMMAND, ID_LOGOUT, 0);
    return 1;
}

BOOL Macro(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    int number = 0;
    // The value must parse as a decimal number. With a document the macro goes to that document's
    // scheduler context, otherwise to the PushMacro overload that takes none.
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
    // A get writes the flag as a decimal number into the request text.
    if (request->dwOperation == REQ_GET) {
        snprintf(text, REQUEST_TEXT_SIZE, "%u", root->GetNeverShowAgain());
        return 1;
    }
    // A set looks only at the first character, so "10" sets the flag to 1 and "2" is refused.
    if (request->dwOperation != REQ_SET || (text[0] != '0' && text[0] != '1'))
        return 0;
    root->SetNeverShowAgain(text[0] == '1' ? 1 : 0);
    return 1;
}

BOOL Online(REQUESTITEM* request, CDocumentHost* root)
{
    int* number = IntOf(request);
    char* text = TextOf(request);
    // A request may carry a number or text, and the number is preferred. A number set treats any
    // nonzero value as online; text must be exactly "1" or "0".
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
    CPNDoc* doc = DocumentOf(root);
    // Without a document or its dialog, NotImplemented answers; the request still counts as
    // handled.
    if (!doc || !doc->OpenParameterDialog())
        NotImplemented(request, root);
    return 1;
}

BOOL Password(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    CPNDoc* doc = DocumentOf(root);
    if (!value || !doc)
        return 0;
    // ApplyLine refuses a line without a user name; the other fields of the line are the user
    // table's to check.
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
    // A name starting with '.' is made a full path by a_MakeFullTempPathName. The value is
    // non-empty here, so file[0] exists.
    std::string file = value[0] == '.' ? a_MakeFullTempPathName(value) : std::string(value);
    // A file name must never read as an option of the player.
    if (file[0] == '-')
        file = "./" + file;
    Command argv;
    if (EndsWithNoCase(file, ".mp3") || EndsWithNoCase(file, ".wav")) {
        argv = ConfiguredCommand("AudioPlayer", {"cvlc", "--play-and-exit"});
    } else {
        argv = ConfiguredCommand("MediaPlayer", {"vlc"});
        // An empty configured command gets neither --fullscreen nor the file, and StartProgram
        // receives it empty.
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
    // Creates an empty deferral file for the name; the deleter closes it when the function
    // returns. An empty name is accepted and does nothing.
    const char* name = SetTextOf(request);
    if (!name)
        return 0;
    if (!*name)
        return 1;
    // Only names that IsDeferralName accepts become file paths.
    if (!CDocumentHost::IsDeferralName(name)) {
        EDITTRACE(root->m_hTraceWnd, "runtimeobject: name refused: %s", name);
        return 0;
    }
    const std::string path = CDocumentHost::DeferralFilePath(name);
    std::unique_ptr<FILE, decltype(&fclose)> file(OpenPlainFileStream(path.c_str(), "wb"), &fclose);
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
    auto* interpreter = dynamic_cast<CInterpreter*>(a_FindHostinfo(root, CInterpreter::OBJECT_NAME));
    // Without an interpreter object the request succeeds and nothing opens.
    if (!interpreter)
        return 1;
    CPNDoc* doc = DocumentOf(root);
    if (!doc || !doc->OpenInterpreterDialog(*interpreter))
        EDITTRACE(root->m_hTraceWnd, "showinterpreterdialog: no interpreter dialog in this program");
    return 1;
}

BOOL Update(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    // The loop does not stop at a match; the words are all different, so at most one runs.
    for (const UpdateWord& word : UPDATE_WORDS)
        if (strcmp(value, word.word) == 0)
            word.run(root, request);
    return 1;
}

}  // namespace keywords

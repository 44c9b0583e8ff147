// Rows the root lists but never saves: facts about the machine, the project and the program,
// and the current user and layer.

#include "KeywordHandlers.h"

#include "CBrowserInputScope.h"
#include "CDocumentHost.h"
#include "CMachineInfo.h"
#include "CPNDoc.h"
#include "RequestValues.h"
#include "CMessageBox.h"
#include "CSettingsProfile.h"
#include "CBoardLibrary.h"
#include "CDocumentFrame.h"
#include "CDocumentView.h"
#include "basalt.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace keywords {

namespace {

struct VersionNumber {
    int major = 0, minor = 0, build = 0;
    bool operator>(const VersionNumber& other) const
    {
        if (major != other.major)
            return major > other.major;
        if (minor != other.minor)
            return minor > other.minor;
        return build > other.build;
    }
};

// "V %d.%d.%d"; what does not parse counts as 0.0.0.
VersionNumber ParseVersion(const char* text)
{
    VersionNumber version;
    if (sscanf(text, "V %d.%d.%d", &version.major, &version.minor, &version.build) != 3)
        version = VersionNumber{};
    return version;
}

constexpr size_t MACHINE_NAME_LIMIT = 128;
constexpr const char* UPDATE_PORT = "UpdatePort";
constexpr int DEFAULT_UPDATE_PORT = 21;
constexpr int WATCHDOG_ADDRESS = 0x50;
constexpr uint32_t WATCHDOG_REGISTER_MAX = 255;

// A read-only row: a get writes the text, everything else is refused.
BOOL ReadOnlyText(REQUESTITEM* request, const std::string& value)
{
    char* text = TextOf(request);
    if (!text || request->dwOperation != REQ_GET)
        return 0;
    return WriteText(text, value.c_str());
}

// The board library while a board is open; null otherwise, so nothing calls it with handle 0.
CBoardLibrary* OpenBoard(CDocumentHost* root)
{
    CDocumentFrame* frame = FrameOf(root);
    if (!g_hBoard || !frame)
        return nullptr;
    return frame->GetBoardLibrary();
}

// A whole decimal number, blanks around it allowed; "21x" and "" are not numbers.
bool ParseWholeNumber(const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    while (isspace(static_cast<unsigned char>(*end)))
        ++end;
    return *end == '\0';
}

// Lines run by a layer's select and deselect lines could select a layer again; one selection
// at a time keeps a layer that selects itself from recursing without end.
bool g_selectingLayer = false;

}  // namespace

// Thousandths of a degree from the board, read as unsigned; 0.00 without a board.
BOOL BoardTemp(REQUESTITEM* request, CDocumentHost* root)
{
    double degrees = 0.0;
    if (CBoardLibrary* board = OpenBoard(root)) {
        int thousandths = 0;
        if (board->GetTemperature(g_hBoard, &thousandths))
            degrees = static_cast<uint32_t>(thousandths) / 1000.0;
    }
    char formatted[64];
    snprintf(formatted, sizeof formatted, "%.2f [\xB0" "C]", degrees);  // 0xB0: the degree sign in CP1252
    return ReadOnlyText(request, formatted);
}

BOOL ChangeCurrentUser(REQUESTITEM* request, CDocumentHost* root)
{
    CPNDoc* doc = DocumentOf(root);
    char* text = TextOf(request);
    if (!doc || !text)
        return 0;
    CUserTable& users = doc->GetUserTable();
    if (request->dwOperation == REQ_GET)
        return WriteText(text, users.GetCurrentUserName().c_str());
    if (request->dwOperation != REQ_SET)
        return 0;
    if (!users.Find(text)) {
        EDITTRACE(root->m_hTraceWnd, "changecurrentuser: no user %s", text);
        return 0;
    }
    CLayerList& layers = doc->GetLayerList();
    const int remembered = layers.GetActiveLayerNumber();
    users.SetCurrentUser(text);
    doc->FillLayerTabs();
    layers.SelectLayer(remembered, false);
    if (CDocumentView* view = ViewOf(root))
        view->ShowActiveLayer();
    return 1;
}

// A number of no layer is refused: selecting it would leave no layer active. Run by a browser
// session's input, it reads and switches that session's layer, within its user's layers, and
// runs no layer's lines: those act on the station.
BOOL ChangeLayer(REQUESTITEM* request, CDocumentHost* root)
{
    CPNDoc* doc = DocumentOf(root);
    char* text = TextOf(request);
    if (!doc || !text)
        return 0;
    CLayerList& layers = doc->GetLayerList();
    const CBrowserInputScope* browser = CBrowserInputScope::Current();
    if (request->dwOperation == REQ_GET) {
        const int active = browser ? browser->ActiveLayer() : layers.GetActiveLayerNumber();
        return WriteText(text, active < 0 ? "" : std::to_string(active + 1).c_str());
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    int number = 0;
    if (!ParseDecimal(text, number) || number < 1 || number > CLayerList::MAX_LAYERS || !layers.FindLayer(number - 1)) {
        EDITTRACE(root->m_hTraceWnd, "changelayer: no layer %s", text);
        return 0;
    }
    if (browser) {
        if (browser->SelectLayer(number - 1))
            return 1;
        EDITTRACE(root->m_hTraceWnd, "changelayer=%s: not a layer of the browser's user", text);
        return 0;
    }
    if (g_selectingLayer) {
        EDITTRACE(root->m_hTraceWnd, "changelayer=%s ignored: a layer is being selected", text);
        return 0;
    }
    g_selectingLayer = true;
    layers.SelectLayer(number - 1, true);
    g_selectingLayer = false;
    if (CDocumentView* view = ViewOf(root))
        view->ShowActiveLayer();
    return 1;
}

BOOL ComputerName(REQUESTITEM* request, CDocumentHost*)
{
    return ReadOnlyText(request, CMachineInfo::Current().GetComputerName().substr(0, MACHINE_NAME_LIMIT));
}

BOOL DialogLayers(REQUESTITEM* request, CDocumentHost* root)
{
    return YesNoFlag(request, root->GetDialogLayers(), [root](bool on) { root->SetDialogLayers(on); });
}

// The file system that holds the program folder: available to this user, total, free.
BOOL DiskSpace(REQUESTITEM* request, CDocumentHost*)
{
    if (!TextOf(request) || request->dwOperation != REQ_GET)
        return 0;
    CMachineInfo::Disk disk;
    if (!CMachineInfo::Current().GetDiskSpace(a_GetProgramFolder(), disk))
        return 0;
    constexpr uint64_t MEGA = 1000000;
    char formatted[96];
    snprintf(formatted, sizeof formatted, "%llu M,%llu M,%llu M",
             static_cast<unsigned long long>(disk.availableToUser / MEGA),
             static_cast<unsigned long long>(disk.totalBytes / MEGA),
             static_cast<unsigned long long>(disk.freeBytes / MEGA));
    return ReadOnlyText(request, formatted);
}

// The project file's name without folder and extension; "Noname" before the first save.
BOOL DocumentName(REQUESTITEM* request, CDocumentHost* root)
{
    CPNDoc* doc = DocumentOf(root);
    if (!doc)
        return 0;
    const std::string& path = doc->GetPathName();
    return ReadOnlyText(request, path.empty() ? std::string("Noname") : a_GetFileTitle(path.c_str()));
}

BOOL DocumentPath(REQUESTITEM* request, CDocumentHost* root)
{
    CPNDoc* doc = DocumentOf(root);
    if (!doc)
        return 0;
    std::string path = a_MapPath(doc->GetPathName().empty() ? std::string("Temp\\Noname") : doc->GetPathName());
    const size_t slash = path.find_last_of('/');
    path.resize(slash == std::string::npos ? 0 : std::max<size_t>(slash, 1));
    a_MakeRelativePath(path);
    return ReadOnlyText(request, path);
}

BOOL UpdatePort(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_GET)
        return WriteText(text, std::to_string(CSettingsProfile::ReadInt(CPNDoc::SETTINGS, UPDATE_PORT,
                                                                         DEFAULT_UPDATE_PORT)).c_str());
    if (request->dwOperation != REQ_SET)
        return 0;
    long port = 0;
    if (!ParseWholeNumber(text, port) || port < 1 || port > 65535) {
        EDITTRACE(root->m_hTraceWnd, "updateport: no port number (1..65535): %s", text);
        return 0;
    }
    if (!CSettingsProfile::WriteInt(CPNDoc::SETTINGS, UPDATE_PORT, int(port))) {
        EDITTRACE(root->m_hTraceWnd, "updateport: the settings store cannot be written");
        return 0;
    }
    return 1;
}

BOOL UserName(REQUESTITEM* request, CDocumentHost*)
{
    return ReadOnlyText(request, CMachineInfo::Current().GetUserName().substr(0, MACHINE_NAME_LIMIT));
}

BOOL Version(REQUESTITEM* request, CDocumentHost*)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    const std::string& program = CPNDoc::GetProgramVersionText();
    if (request->dwOperation == REQ_GET)
        return WriteText(text, program.c_str());
    if (request->dwOperation != REQ_SET)
        return 0;
    if (program.empty()) {
        TRACE("version %s not compared: the program's version is not known\n", text);
        return 1;
    }
    if (ParseVersion(text) > ParseVersion(program.c_str()))
        a_MessageBox(std::string("You are opening a document which has been created\nwith a newer Version of Kelo-Net (") +
                         text + ").\nAvoid this, if you are not familiar with Kelo-Net!",
                     MB_OK | MB_ICONEXCLAMATION, "Kelo-Net");
    return 1;
}

// The board's watchdog: the device at 0x50 of the board's bus, register 0 its mode and register
// 1 its time. Without an open board nothing is called.
BOOL Watchdog(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    CBoardLibrary* board = OpenBoard(root);
    if (request->dwOperation == REQ_GET)
        return WriteText(text, std::to_string(board ? board->ReadWatchdog(g_hBoard, 0) : 0).c_str());
    if (request->dwOperation != REQ_SET)
        return 0;
    int value = 0;
    if (!ParseDecimal(text, value))
        return 0;
    if (!board) {
        EDITTRACE(root->m_hTraceWnd, "watchdog=%s: no board open", text);
        return 1;
    }
    const uint32_t time = static_cast<uint32_t>(value);  // a negative number counts as above 255
    board->WriteRegister(g_hBoard, 0, WATCHDOG_ADDRESS, 0, time > WATCHDOG_REGISTER_MAX ? WATCHDOG_ADDRESS : 0);
    board->WriteRegister(g_hBoard, 0, WATCHDOG_ADDRESS, 1, int(std::min(time, WATCHDOG_REGISTER_MAX)));
    return 1;
}

}  // namespace keywords

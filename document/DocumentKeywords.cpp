#include "DocumentKeywords.h"

#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "../platform/CMessageBox.h"
#include "../workspace/CMainFrame.h"
#include "basalt.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

char* TextOf(REQUESTITEM* request)
{
    return request->dwType == TYPE_TEXT ? static_cast<char*>(request->pValue) : nullptr;
}

int* IntOf(REQUESTITEM* request)
{
    return request->dwType == TYPE_INT ? static_cast<int*>(request->pValue) : nullptr;
}

const char* SetTextOf(REQUESTITEM* request)
{
    return request->dwOperation == REQ_SET ? TextOf(request) : nullptr;
}

BOOL WriteText(char* buffer, const char* text)
{
    snprintf(buffer, REQUEST_TEXT_SIZE, "%s", text);
    return 1;
}

// Gets that pollers use to notice changes: the caller's value is only overwritten when it differs.
BOOL WriteIntIfChanged(int* value, int current)
{
    if (*value == current)
        return 0;
    *value = current;
    return 1;
}

// y/Y is true, n/N false; anything else is not a yes/no text.
bool ParseYesNo(const char* text, bool& value)
{
    const int first = tolower(static_cast<unsigned char>(text[0]));
    if (first != 'y' && first != 'n')
        return false;
    value = first == 'y';
    return true;
}

// The name a control line asks for: the text between its first two double quotes.
std::string QuotedName(const char* value)
{
    const char* open = strchr(value, '"');
    const char* close = open ? strchr(open + 1, '"') : nullptr;
    return close ? std::string(open + 1, close) : std::string();
}

template <size_t Key>
BOOL FunctionKey(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_SET) {
        root->SetFunctionKeyText(Key, text);
        return 1;
    }
    if (request->dwOperation != REQ_GET)
        return 0;
    const std::string& current = root->GetFunctionKeyText(Key);
    if (current != text)
        WriteText(text, current.c_str());
    return 1;
}

template <bool (CDocumentHost::*Get)() const, void (CDocumentHost::*Set)(bool)>
BOOL YesNoFlag(REQUESTITEM* request, CDocumentHost* root)
{
    const bool on = (root->*Get)();
    int* number = IntOf(request);
    char* text = TextOf(request);
    if (request->dwOperation == REQ_GET) {
        if (number)
            return WriteIntIfChanged(number, on ? 1 : 0);
        return text ? WriteText(text, on ? "yes" : "no") : 0;
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    bool wanted = false;
    if (number)
        wanted = *number != 0;
    else if (!text || !ParseYesNo(text, wanted))
        return 0;
    (root->*Set)(wanted);
    return 1;
}

BOOL AutoOnline(REQUESTITEM* request, CDocumentHost* root)
{
    const bool on = root->GetAutoOnline();
    if (request->dwOperation == REQ_GET) {
        if (int* number = IntOf(request))
            return WriteIntIfChanged(number, on ? -1 : 0);
        char* text = TextOf(request);
        return text ? WriteText(text, on ? "yes" : "no") : 0;
    }
    const char* text = SetTextOf(request);
    bool wanted = false;
    if (!text || !ParseYesNo(text, wanted))
        return 0;
    root->SetAutoOnline(wanted);
    return 1;
}

BOOL Bandwidth(REQUESTITEM* request, CDocumentHost* root)
{
    int* number = IntOf(request);
    char* text = TextOf(request);
    if (request->dwOperation == REQ_GET) {
        if (number)
            return WriteIntIfChanged(number, root->GetBandwidth() ? 1 : 0);
        return text ? WriteText(text, root->GetBandwidth() ? "bw" : "q") : 0;
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    if (number) {
        root->SetBandwidth(*number != 0);
        return 1;
    }
    if (!text)
        return 0;
    root->SetBandwidth(text[0] == 'b' || text[0] == 'B');
    return WriteText(text, root->GetBandwidth() ? "bw" : "q");
}

BOOL GoingOnline(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_GET) {
        const UINT mode = root->GetGoingOnlineMode();
        return WriteText(text, mode == 1 ? "write" : mode == 2 ? "auto" : "read");
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    const int first = tolower(static_cast<unsigned char>(text[0]));
    root->SetGoingOnlineMode(first == 'a' ? 2 : first == 'w' ? 1 : 0);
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

// A control made with the popup style lives on the page as a child of the root window.
void MakeChildOfRoot(HWND window, HWND rootWindow)
{
    const uint32_t style = a_GetWindowStyle(window);
    if (!(style & WS_POPUP))
        return;
    a_SetWindowStyle(window, (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_POPUP);
    if (rootWindow && window->parentWidget() != rootWindow)
        window->setParent(rootWindow);
}

using CreateFunction = HWND (*)(int, HOSTINFO*, HWND, const char*);

template <CreateFunction Create, bool KeepOnPage>
BOOL CreateControl(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    HWND window = Create(0, root, root->m_hWnd, value);
    if (!window) {
        EDITTRACE(root->m_hTraceWnd, "Can not create Control: %s", value);
        return 0;
    }
    MakeChildOfRoot(window, root->m_hWnd);
    auto* object = reinterpret_cast<HOSTINFO*>(SendMessage(window, WM_APP_GETHOSTINFO, 0, 0));
    if (!object) {
        EDITTRACE(root->m_hTraceWnd, "Control has no object: %s", value);
        return 0;
    }
    root->PlaceNewObject(object, KeepOnPage);
    root->PrimeRenamingCache(QuotedName(value), object);
    return 1;
}

float* FloatOf(REQUESTITEM* request)
{
    return request->dwType == TYPE_FLOAT ? static_cast<float*>(request->pValue) : nullptr;
}

// A decimal number as "%d" reads it: leading blanks, a sign, digits; the rest is ignored.
bool ParseDecimal(const char* text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long number = strtol(text, &end, 10);
    if (end == text)
        return false;
    value = number > INT_MAX || errno == ERANGE ? (number < 0 ? INT_MIN : INT_MAX) : number < INT_MIN ? INT_MIN : int(number);
    return true;
}

// The mixer's volume and mute: gets answer only a changed value (pollers notice changes), sets
// pass int, float (cut) and decimal text to the mixer and succeed when the mixer does.
// A changed-only get of a number as int, float or text ("%d").
BOOL WriteNumberIfChanged(REQUESTITEM* request, int current)
{
    if (int* number = IntOf(request))
        return WriteIntIfChanged(number, current);
    if (float* real = FloatOf(request)) {
        if (*real == float(current))
            return 0;
        *real = float(current);
        return 1;
    }
    char* text = TextOf(request);
    if (!text)
        return 0;
    char formatted[16];
    snprintf(formatted, sizeof formatted, "%d", current);
    if (strcmp(text, formatted) == 0)
        return 0;
    return WriteText(text, formatted);
}

template <int (CAudioMixer::*Get)(), int (CAudioMixer::*Set)(int)>
BOOL MixerSetting(REQUESTITEM* request, CDocumentHost* root)
{
    int* number = IntOf(request);
    float* real = FloatOf(request);
    char* text = TextOf(request);
    if (request->dwOperation == REQ_GET)
        return WriteNumberIfChanged(request, (root->*Get)());
    if (request->dwOperation != REQ_SET)
        return 0;
    int wanted = 0;
    if (number)
        wanted = *number;
    else if (real && std::isfinite(*real))
        wanted = int(std::clamp(*real, -1000.0f, 1000.0f));  // the mixer clamps further
    else if (!text || !ParseDecimal(text, wanted))
        return 0;
    return (root->*Set)(wanted) == 0 ? 1 : 0;
}

// The log pane's height lives in the main frame's splitter; without a frame it reads 0.
BOOL LogView(REQUESTITEM* request, CDocumentHost*)
{
    if (request->dwOperation == REQ_GET)
        return WriteNumberIfChanged(request, g_pMainFrame ? g_pMainFrame->GetLogViewHeight() : 0);
    if (request->dwOperation != REQ_SET)
        return 0;
    int height = 0;
    if (int* number = IntOf(request))
        height = *number;
    else if (const char* text = TextOf(request); !text)
        return 0;
    else if (!ParseDecimal(text, height))
        return 1;  // text that does not parse is ignored
    if (g_pMainFrame)
        g_pMainFrame->SetLogViewHeight(height);
    return 1;
}

// ---- project, users, layers, macros ----

CPNDoc* DocumentOf(CDocumentHost* root) { return dynamic_cast<CPNDoc*>(root); }

BOOL Password(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    CPNDoc* doc = DocumentOf(root);
    if (!value || !doc)
        return 0;
    doc->GetUserTable().ApplyLine(value);
    return 1;
}

BOOL Layer(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    CPNDoc* doc = DocumentOf(root);
    return value && doc && doc->GetLayerList().ApplyLine(value) ? 1 : 0;
}

BOOL LayerActive(REQUESTITEM* request, CDocumentHost* root)
{
    CPNDoc* doc = DocumentOf(root);
    if (!doc)
        return 0;
    CLayerList& layers = doc->GetLayerList();
    if (request->dwOperation == REQ_GET) {
        if (int* number = IntOf(request)) {
            *number = layers.GetActiveLayerNumber();
            return 1;
        }
        char* text = TextOf(request);
        if (!text)
            return 0;
        if (const LAYERENTRY* active = layers.GetActiveLayer())
            snprintf(text, REQUEST_TEXT_SIZE, "%d,%s,%s,0x%08x", active->number + 1, active->name.c_str(),
                     active->background.c_str(), active->colour);
        return 1;
    }
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    int number = 0;
    if (!ParseDecimal(value, number) || number < 1 || number > CLayerList::MAX_LAYERS)
        return 0;
    const LAYERENTRY* layer = layers.FindLayer(number - 1);
    if (!layer)
        return 0;
    LAYERENTRY edited = *layer;
    std::string field;
    a_GetPartialStringFromLine(value, ',', field, 1);
    edited.name = field.substr(0, LAYERENTRY::TEXT_LIMIT);
    field.clear();
    a_GetPartialStringFromLine(value, ',', field, 2);
    edited.background = field.empty() ? std::string(CLayerList::DEFAULT_BACKGROUND) : field.substr(0, LAYERENTRY::TEXT_LIMIT);
    field.clear();
    a_GetPartialStringFromLine(value, ',', field, 3);
    edited.colour = uint32_t(strtoul(field.c_str(), nullptr, 16));
    layers.UpdateLayer(&edited);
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

BOOL ProjectFile(REQUESTITEM* request, CDocumentHost* root)
{
    CPNDoc* doc = DocumentOf(root);
    char* text = TextOf(request);
    if (!doc || !text)
        return 0;
    if (request->dwOperation == REQ_GET)
        return WriteText(text, doc->GetSavedPath().c_str());
    if (request->dwOperation == REQ_SET)
        doc->SetSavedPath(text);
    return 0;
}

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

BOOL Dummy(REQUESTITEM*, CDocumentHost*) { return 0; }

constexpr uint32_t S = KW_SAVED;
constexpr uint32_t I = KW_INFO;
constexpr uint32_t C = KW_COMMAND;

}  // namespace

const DOCKEYWORDENTRY g_documentKeywords[DOCUMENT_KEYWORD_ROWS + 1] = {
    {" ", Dummy, C},
    {"F1", FunctionKey<0>, S},
    {"F2", FunctionKey<1>, S},
    {"F3", FunctionKey<2>, S},
    {"F4", FunctionKey<3>, S},
    {"autologin", YesNoFlag<&CDocumentHost::GetAutologin, &CDocumentHost::SetAutologin>, S},
    {"autoonline", AutoOnline, S},
    {"bandwidth", Bandwidth, S},
    {"bitmap", nullptr, C},
    {"boardtemp", nullptr, I},
    {"changecurrentuser", nullptr, I},
    {"changelayer", nullptr, I},
    {"classdialog", nullptr, C},
    {"computername", nullptr, I},
    {"control", CreateControl<a_CreateControl, true>, C},
    {"creationdate", nullptr, S},
    {"dialog", nullptr, C},
    {"dialoglayers", YesNoFlag<&CDocumentHost::GetDialogLayers, &CDocumentHost::SetDialogLayers>, I},
    {"diskspace", nullptr, I},
    {"documentname", nullptr, I},
    {"documentpath", nullptr, I},
    {"dropcontrol", nullptr, C},
    {"eventlogger.file", nullptr, C},
    {"eventlogger.filesize", nullptr, C},
    {"eventlogger.filter", nullptr, C},
    {"eventlogger.period", nullptr, C},
    {"exit", nullptr, C},
    {"file", nullptr, C},
    {"fp", nullptr, C},
    {"fullscreen", nullptr, S},
    {"goingonline", GoingOnline, S},
    {"grid", nullptr, S},
    {"hidecursor", nullptr, S},
    {"importtemplate", nullptr, C},
    {"insertmenuitem", nullptr, C},
    {"inserttoolbaritem", nullptr, C},
    {"layer", Layer, C},
    {"layeractive", LayerActive, S},
    {"lbuttondblclk", nullptr, C},
    {"load", nullptr, C},
    {"logout", nullptr, C},
    {"logview", LogView, S},
    {"macro", Macro, C},
    {"memoryinfo", nullptr, S},
    {"menuitem", nullptr, C},  // one handler with removemenuitem
    {"message", nullptr, C},
    {"mfccontrol", CreateControl<a_CreateMFCControl, false>, C},
    {"mixer.mute", MixerSetting<&CAudioMixer::GetMute, &CAudioMixer::SetMute>, S},
    {"mixer.volume", MixerSetting<&CAudioMixer::GetVolume, &CAudioMixer::SetVolume>, S},
    {"nevershowagain", NeverShowAgain, C},
    {"newbitmap", nullptr, C},
    {"newobject", nullptr, C},
    {"newusercontrol", nullptr, C},
    {"online", Online, C},
    {"parameterdlg", nullptr, C},
    {"password", Password, C},
    {"play", nullptr, C},
    {"projectfile", ProjectFile, S},
    {"removemenuitem", nullptr, C},
    {"resourcefile", nullptr, C},
    {"runtimeobject", RuntimeObject, C},
    {"save", nullptr, C},
    {"script", nullptr, C},
    {"showinterpreterdialog", nullptr, C},
    {"template", nullptr, C},
    {"textbox", nullptr, C},
    {"toolbars", nullptr, S},
    {"ui", nullptr, S},
    {"update", nullptr, C},
    {"updateport", nullptr, I},
    {"username", nullptr, I},
    {"version", Version, I},
    {"watchdog", nullptr, I},
    {nullptr, nullptr, 0},
};

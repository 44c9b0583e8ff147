// The saved settings of the root: written by OnSave in table order and read back when a
// project opens.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "RequestValues.h"
#include "../workspace/CMainFrame.h"
#include "basalt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace keywords {

namespace {

BOOL FunctionKey(size_t key, REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_SET) {
        root->SetFunctionKeyText(key, text);
        return 1;
    }
    if (request->dwOperation != REQ_GET)
        return 0;
    const std::string& current = root->GetFunctionKeyText(key);
    if (current != text)
        WriteText(text, current.c_str());
    return 1;
}

// The mixer's volume and mute: gets answer only a changed value (pollers notice changes), sets
// pass int, float (cut) and decimal text to the mixer and succeed when the mixer does.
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

}  // namespace

BOOL FunctionKey1(REQUESTITEM* request, CDocumentHost* root) { return FunctionKey(0, request, root); }
BOOL FunctionKey2(REQUESTITEM* request, CDocumentHost* root) { return FunctionKey(1, request, root); }
BOOL FunctionKey3(REQUESTITEM* request, CDocumentHost* root) { return FunctionKey(2, request, root); }
BOOL FunctionKey4(REQUESTITEM* request, CDocumentHost* root) { return FunctionKey(3, request, root); }

BOOL AutoLogin(REQUESTITEM* request, CDocumentHost* root)
{
    return YesNoFlag(request, root->GetAutologin(), [root](bool on) { root->SetAutologin(on); });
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

BOOL CreationDate(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL FullScreen(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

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

BOOL Grid(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL HideCursor(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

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

BOOL MemoryInfo(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL MixerMute(REQUESTITEM* request, CDocumentHost* root)
{
    return MixerSetting<&CAudioMixer::GetMute, &CAudioMixer::SetMute>(request, root);
}

BOOL MixerVolume(REQUESTITEM* request, CDocumentHost* root)
{
    return MixerSetting<&CAudioMixer::GetVolume, &CAudioMixer::SetVolume>(request, root);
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

BOOL ToolBars(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords

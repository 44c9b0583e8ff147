// The saved settings of the root: written by OnSave in table order and read back when a
// project opens.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "CMachineInfo.h"
#include "CPNDoc.h"
#include "RequestValues.h"
#include "CDocumentFrame.h"
#include "CDocumentView.h"
#include "basalt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace keywords {

namespace {

BOOL FunctionKey(size_t key, REQUESTITEM* request, CDocumentHost* root)
{
    // Non-text requests are refused for both get and set.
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
    // The buffer is only rewritten when it differs, yet unlike the int getters the get still
    // returns 1.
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
    // The mixer's int is answered in whatever type the request carries: int, float or text.
    if (request->dwOperation == REQ_GET)
        return WriteNumberIfChanged(request, (root->*Get)());
    if (request->dwOperation != REQ_SET)
        return 0;
    // Preference runs int, then a finite float clamped to ±1000 and truncated (37.9 gives 37),
    // then decimal text; a NaN or infinite float falls through to the text check and is refused,
    // as a float request carries no text.
    int wanted = 0;
    if (number)
        wanted = *number;
    else if (real && std::isfinite(*real))
        wanted = int(std::clamp(*real, -1000.0f, 1000.0f));  // the mixer clamps further
    else if (!text || !ParseDecimal(text, wanted))
        return 0;
    // The mixer's setter gives 0 on success, which becomes the BOOL 1.
    return (root->*Set)(wanted) == 0 ? 1 : 0;
}

// The view's full-screen and cursor modes: 0 off, 1 only on the panel, 2 always.
struct ModeName {
    // Compared with the lowercased first character of a set text.
    char letter;
    int mode;
    const char* text;
};
// "Embedded" parses to 1 and mode 1 prints "embedded"; a mode outside 0..2 prints an empty text.
constexpr ModeName kModeNames[] = {{'n', 0, "no"}, {'e', 1, "embedded"}, {'y', 2, "yes"}};

const char* ModeText(int mode)
{
    for (const ModeName& name : kModeNames)
        if (name.mode == mode)
            return name.text;
    return "";
}

bool ParseMode(const char* text, int& mode)
{
    // Only the first character counts, so "y", "yes" and "YEP" all give 2; an empty text gives 0
    // here and matches no letter.
    const int first = tolower(static_cast<unsigned char>(text[0]));
    for (const ModeName& name : kModeNames) {
        if (name.letter == first) {
            mode = name.mode;
            return true;
        }
    }
    return false;
}

// A mode row of the view. Without a view the mode reads as off and a set has nowhere to go.
template <class Getter, class Applier>
BOOL ViewMode(REQUESTITEM* request, CDocumentHost* root, Getter get, Applier apply)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    CDocumentView* view = ViewOf(root);
    // A get without a view answers "no" (mode 0).
    if (request->dwOperation == REQ_GET)
        return WriteText(text, ModeText(view ? get(*view) : 0));
    if (request->dwOperation != REQ_SET)
        return 0;
    int mode = 0;
    // The text is parsed before the view is checked; a bad text and a missing view both refuse the
    // set.
    if (!ParseMode(text, mode) || !view)
        return 0;
    apply(*view, mode);
    return 1;
}

// "%b" follows the locale that Qt sets; the project text always carries English month names.
std::string FormatCreationTime(time_t when)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm local {};
    // A time that localtime_r cannot convert gives an empty text.
    if (!localtime_r(&when, &local))
        return {};
    char text[64];
    // Month name, two-digit day, four-digit year, two blanks, then hours, minutes and seconds in
    // 24-hour form, each zero-padded.
    snprintf(text, sizeof text, "%s/%02d/%04d  %02d:%02d:%02d", kMonths[local.tm_mon], local.tm_mday,
             local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

bool IsToolBarVisible(CDocumentHost* root)
{
    CDocumentFrame* frame = FrameOf(root);
    return frame && frame->IsToolBarVisible();
}

bool IsViewFullScreen(CDocumentHost* root)
{
    // The view's state wins; the frame's state only counts when there is no view.
    if (CDocumentView* view = ViewOf(root))
        return view->IsFullScreen();
    CDocumentFrame* frame = FrameOf(root);
    return frame && frame->IsFullScreen();
}

}  // namespace

// Keys are counted from 0 in the root, so key 1 is index 0.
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
        // The int answer is -1 for on, not the 1 that YesNoFlag gives.
        if (int* number = IntOf(request))
            return WriteIntIfChanged(number, on ? -1 : 0);
        char* text = TextOf(request);
        return text ? WriteText(text, on ? "yes" : "no") : 0;
    }
    // Only a text set gets past this point, so an int set or any other operation is refused.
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
        // The text answer is "bw" when on and "q" when off.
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
    // Any text starting with b or B turns it on and any other text, even empty, turns it off; the
    // buffer is then rewritten with the resulting answer.
    root->SetBandwidth(text[0] == 'b' || text[0] == 'B');
    return WriteText(text, root->GetBandwidth() ? "bw" : "q");
}

// Read from the project file itself; a set (the line of a saved project) changes nothing.
BOOL CreationDate(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    // Accepted without effect, so loading a saved project does not fail on this line.
    if (request->dwOperation == REQ_SET)
        return 1;
    if (request->dwOperation != REQ_GET)
        return 0;
    CPNDoc* doc = DocumentOf(root);
    time_t created = 0;
    // No document, an unsaved one or an unreadable creation time all answer an empty text, still
    // with success.
    if (!doc || doc->GetPathName().empty() ||
        !CMachineInfo::Current().GetCreationTime(a_MapPath(doc->GetPathName()), created))
        return WriteText(text, "");
    return WriteText(text, FormatCreationTime(created).c_str());
}

BOOL FullScreen(REQUESTITEM* request, CDocumentHost* root)
{
    return ViewMode(
        request, root, [](CDocumentView& view) { return view.GetFullScreen(); },
        [](CDocumentView& view, int mode) {
            // The mode is only applied when it differs from the current one; HideCursor applies
            // every set.
            if (view.GetFullScreen() != mode)
                view.SetFullScreenMode(mode);
        });
}

BOOL GoingOnline(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_GET) {
        const UINT mode = root->GetGoingOnlineMode();
        // 1 is "write", 2 is "auto", and any other mode is "read".
        return WriteText(text, mode == 1 ? "write" : mode == 2 ? "auto" : "read");
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    const int first = tolower(static_cast<unsigned char>(text[0]));
    // An unknown first letter falls back to read (0), so once text is present a set never fails.
    root->SetGoingOnlineMode(first == 'a' ? 2 : first == 'w' ? 1 : 0);
    return 1;
}

// The grid step in pixels, 0 = none. A negative step is no grid but a mistake: refused.
BOOL Grid(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    CDocumentView* view = ViewOf(root);
    if (request->dwOperation == REQ_GET)
        return WriteText(text, std::to_string(view ? view->GetGrid() : 0).c_str());
    if (request->dwOperation != REQ_SET)
        return 0;
    int step = 0;
    // The step is checked before the view, so a bad step is traced even when there is no view.
    if (!ParseDecimal(text, step) || step < 0) {
        EDITTRACE(root->m_hTraceWnd, "grid: no step in pixels: %s", text);
        return 0;
    }
    if (!view)
        return 0;
    view->SetGrid(step);
    return 1;
}

BOOL HideCursor(REQUESTITEM* request, CDocumentHost* root)
{
    return ViewMode(
        request, root, [](CDocumentView& view) { return view.GetHideCursor(); },
        [](CDocumentView& view, int mode) { view.SetHideCursor(mode); });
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
        // Number+1, name, background and the colour as 0x with eight hex digits; with no active
        // layer the buffer stays as it came and 1 is still returned.
        if (const LAYERENTRY* active = layers.GetActiveLayer())
            snprintf(text, REQUEST_TEXT_SIZE, "%d,%s,%s,0x%08x", active->number + 1, active->name.c_str(),
                     active->background.c_str(), active->colour);
        return 1;
    }
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    int number = 0;
    // The set text starts with the layer counted from 1 (1..MAX_LAYERS), followed by the name, the
    // background and the hex colour, separated by commas.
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
    // An empty background field gives the default background; name and background are cut to
    // TEXT_LIMIT.
    edited.background = field.empty() ? std::string(CLayerList::DEFAULT_BACKGROUND) : field.substr(0, LAYERENTRY::TEXT_LIMIT);
    field.clear();
    a_GetPartialStringFromLine(value, ',', field, 3);
    // A missing or non-hex colour field reads as 0.
    edited.colour = uint32_t(strtoul(field.c_str(), nullptr, 16));
    layers.UpdateLayer(&edited);
    // While a project file is read the view is composed once, after the last line.
    if (request->dwLoadCode != 1)
        if (CDocumentView* view = ViewOf(root))
            view->RebuildBackground();
    return 1;
}

// The log pane's height lives in the main frame's splitter; without a frame it reads 0.
BOOL LogView(REQUESTITEM* request, CDocumentHost* root)
{
    CDocumentFrame* frame = FrameOf(root);
    if (request->dwOperation == REQ_GET)
        return WriteNumberIfChanged(request, frame ? frame->GetLogViewHeight() : 0);
    if (request->dwOperation != REQ_SET)
        return 0;
    int height = 0;
    if (int* number = IntOf(request))
        height = *number;
    else if (const char* text = TextOf(request); !text)
        return 0;
    else if (!ParseDecimal(text, height))
        return 1;  // text that does not parse is ignored
    // Without a frame the set still reports success and changes nothing.
    if (frame)
        frame->SetLogViewHeight(height);
    return 1;
}

// Written into the project for reference only; never read back.
BOOL MemoryInfo(REQUESTITEM* request, CDocumentHost*)
{
    char* text = TextOf(request);
    if (!text || request->dwOperation != REQ_GET)
        return 0;
    CMachineInfo::Memory memory;
    // A failed memory read refuses the get instead of writing a partial text.
    if (!CMachineInfo::Current().GetMemory(memory))
        return 0;
    // Decimal megabytes, truncated: 8589934592 total bytes shows as 8589 M.
    constexpr uint64_t MEGA = 1000000;
    char formatted[64];
    snprintf(formatted, sizeof formatted, "%d%%, %llu M/%llu M", memory.loadPercent,
             static_cast<unsigned long long>(memory.availableBytes / MEGA),
             static_cast<unsigned long long>(memory.totalBytes / MEGA));
    return WriteText(text, formatted);
}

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
    // The path is stored, but a set still returns 0, like any other operation that is not a get.
    if (request->dwOperation == REQ_SET)
        doc->SetSavedPath(text);
    return 0;
}

// The main tool bar (the frame's first rebar). Gets answer changes only; in full screen the
// bars belong to the full-screen mode and a set is refused.
BOOL ToolBars(REQUESTITEM* request, CDocumentHost* root)
{
    int* number = IntOf(request);
    char* text = TextOf(request);
    const bool visible = IsToolBarVisible(root);
    if (request->dwOperation == REQ_GET) {
        if (number)
            return WriteIntIfChanged(number, visible ? 1 : 0);
        if (!text)
            return 0;
        // A text that is not exactly "1" or "0" is first reset to "0", so the comparison below
        // treats it as off.
        if (strcmp(text, "1") != 0 && strcmp(text, "0") != 0)
            WriteText(text, "0");
        // Returns 0 when the buffer already matches, so pollers see no change.
        if ((text[0] == '1') == visible)
            return 0;
        return WriteText(text, visible ? "1" : "0");
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    bool wanted = false;
    if (number)
        wanted = *number != 0;
    else if (text && (text[0] == '1' || text[0] == '0'))
        wanted = text[0] == '1';
    else
        return 0;
    CDocumentFrame* frame = FrameOf(root);
    // The text is parsed before the frame is checked; without a frame or in full screen the set is
    // refused, even when nothing would change.
    if (!frame || IsViewFullScreen(root))
        return 0;
    // ShowToolBar is only called on a change, but an unchanged set still succeeds.
    if (wanted != visible)
        frame->ShowToolBar(wanted);
    return 1;
}

}  // namespace keywords

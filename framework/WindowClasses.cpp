// Window classes registered by name, and windows created from control= and mfccontrol= lines.

#include "CFactoryRegistry.h"
#include "CModule.h"
#include "CPlaceholderWindow.h"
#include "WindowCreation.h"
#include "basalt.h"

#include <QWidget>

#include <cctype>
#include <map>
#include <mutex>
#include <string_view>

namespace {

using WindowClassRegistry = CFactoryRegistry<WINDOWFACTORY>;
using WindowClass = WindowClassRegistry::Entry;

// Every window class by name, with its factory and the module that was loading when it was
// registered; a_CreateControl turns to a placeholder for a class it does not find here.
WindowClassRegistry g_classes;

bool FindClass(const std::string& name, WindowClass& out) { return g_classes.Find(name, out); }

// ---- parsing of the definitions -------------------------------------------------------------

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& text)
{
    // The rest of the text is trimmed as well, so an empty text afterwards means no word follows.
    // For "  0x10 BUTTON " the word is "0x10" and the text becomes "BUTTON"; blank text gives an
    // empty word.
    text = TrimBlanks(text);
    size_t end = 0;
    while (end < text.size() && !isspace(static_cast<unsigned char>(text[end])))
        ++end;
    std::string_view word = text.substr(0, end);
    text = TrimBlanks(text.substr(end));
    return word;
}

// 1 to 8 hex digits with an optional 0x.
bool ParseHex(std::string_view text, uint32_t& value)
{
    // The prefix is removed only when something follows it, so "0x" alone stays and fails on the
    // 'x'. At most eight digits keep the shifts inside 32 bits: "0x1F" gives 1, then 1 << 4 | 15 =
    // 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 8)
        return false;
    uint32_t result = 0;
    for (char c : text) {
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
        int digit = isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        result = result << 4 | uint32_t(digit);
    }
    value = result;
    return true;
}

struct ControlDefinition {
    std::string module;  // mfccontrol only
    std::string className;
    std::string name;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    RECT rect;
    // Its address tells CreatePlaceholder where the rectangle begins in the text it is given, so
    // it is only valid while that text lives.
    std::string_view rectText;  // inside the definition text
};

// The text around the object name, which sits between the first two double quotes.
bool SplitAtName(std::string_view text, std::string_view& head, std::string& name, std::string_view& tail,
                 std::string& error)
{
    // With no opening quote, close stays npos, so a missing quote and an unclosed one give the
    // same error. For 0 BUTTON "Ok" 5 1,2,3x4 the head is "0 BUTTON " (untrimmed; NextWord trims
    // it), the name is Ok and the tail is "5 1,2,3x4".
    size_t open = text.find('"');
    size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
    if (close == std::string_view::npos) {
        error = "the object name must stand in double quotes";
        return false;
    }
    head = text.substr(0, open);
    name = std::string(text.substr(open + 1, close - open - 1));
    tail = TrimBlanks(text.substr(close + 1));
    if (name.empty()) {
        error = "empty object name";
        return false;
    }
    // Names of HOSTINFO_NAME_SIZE characters or more are refused here, before any window is made.
    if (name.size() >= HOSTINFO_NAME_SIZE) {
        error = "object name too long";
        return false;
    }
    return true;
}

bool ParseRect(std::string_view text, ControlDefinition& def, std::string& error)
{
    // The trimmed text is kept for a placeholder. The copy gives a_ParseRectString a terminated
    // string. An inverted rectangle is refused; a zero width or height is not.
    def.rectText = TrimBlanks(text);
    RECT& rect = def.rect;
    std::string copy(def.rectText);
    if (!a_ParseRectString(copy.c_str(), rect) || rect.right < rect.left || rect.bottom < rect.top) {
        error = "bad rectangle \"" + copy + "\" (x,y,wxh expected)";
        return false;
    }
    return true;
}

// <exstyle hex> <CLASS> "<name>" <style hex> x,y,wxh
bool ParseControl(std::string_view text, ControlDefinition& def, std::string& error)
{
    std::string_view head, tail;
    if (!SplitAtName(text, head, def.name, tail, error))
        return false;
    std::string_view exStyle = NextWord(head);
    std::string_view className = NextWord(head);
    if (!ParseHex(exStyle, def.exStyle)) {
        error = "bad extended style";
        return false;
    }
    // Exactly two words must come before the name: anything left in head after the class is a
    // third word.
    if (className.empty() || !head.empty()) {
        error = "one window class expected before the name";
        return false;
    }
    def.className = std::string(className);
    // The style is the first word after the name, and everything that follows it is the rectangle.
    if (!ParseHex(NextWord(tail), def.style)) {
        error = "bad style";
        return false;
    }
    return ParseRect(tail, def, error);
}

// <module> <class> "<name>" x,y,wxh, as plug-in windows save themselves
bool ParseBlankMfcControl(std::string_view head, std::string_view tail, ControlDefinition& def, std::string& error)
{
    // Exactly two words are expected, module then class; a third leaves head non-empty and is
    // refused.
    def.module = std::string(NextWord(head));
    def.className = std::string(NextWord(head));
    if (def.module.empty() || def.className.empty() || !head.empty()) {
        error = "module and class expected before the name";
        return false;
    }
    return ParseRect(tail, def, error);
}

// <module>, <class>, "<name>", x,y,wxh or the same parts separated by blanks
bool ParseMfcControl(std::string_view text, ControlDefinition& def, std::string& error)
{
    std::string_view head, tail;
    if (!SplitAtName(text, head, def.name, tail, error))
        return false;
    // A head without commas is the blank-separated form. With commas it needs two, and nothing but
    // blanks after the second: for Mod, Cls, "Name", 1,2,3x4 the head is "Mod, Cls, ". The comma
    // that follows the name is skipped before the rectangle.
    if (head.find(',') == std::string_view::npos)
        return ParseBlankMfcControl(head, tail, def, error);
    size_t first = head.find(',');
    size_t second = first == std::string_view::npos ? first : head.find(',', first + 1);
    if (second == std::string_view::npos || !TrimBlanks(head.substr(second + 1)).empty()) {
        error = "module and class expected before the name";
        return false;
    }
    def.module = std::string(TrimBlanks(head.substr(0, first)));
    def.className = std::string(TrimBlanks(head.substr(first + 1, second - first - 1)));
    if (def.module.empty() || def.className.empty()) {
        error = "module and class expected before the name";
        return false;
    }
    if (tail.empty() || tail.front() != ',') {
        error = "',' expected after the name";
        return false;
    }
    return ParseRect(tail.substr(1), def, error);
}

// ---- placing a new control ------------------------------------------------------------------

// A popup window becomes a child of the parent window; the window stays hidden for the view.
void PlaceWindow(HWND window, HWND parentWindow, const RECT& rect)
{
    // A popup style is replaced by a child style that clips its siblings, so the window lives
    // inside the page; a parent that is already the current one is not set again.
    uint32_t style = a_GetWindowStyle(window);
    if (style & WS_POPUP)
        a_SetWindowStyle(window, (style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS);
    if (parentWindow && window->parentWidget() != parentWindow)
        window->setParent(parentWindow);
    window->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    window->hide();  // explicitly, so showing the parent does not show it
}

// The end step for every created control, placeholder or not. The class name is set only when the
// window carries none; windows from a_CreateWindow already have the registry's name. A window
// without an object is returned as it is; one whose object can not be entered is deleted and null
// is returned.
HWND FinishControl(HOSTINFO* root, HWND parentWindow, HWND window, const ControlDefinition& def,
                   const std::string& name)
{
    if (a_GetWindowClassName(window).empty())
        a_SetWindowClassName(window, def.className);
    PlaceWindow(window, parentWindow, def.rect);
    auto* object = a_GetWindowHostinfo(window);
    if (object)
        object->m_rcPosition = def.rect;
    if (object && !EnterWindowObject("Can not create control", root, window, object, name)) {
        delete window;  // its class deletes the object with it
        return nullptr;
    }
    return window;
}

// A control of a class that no loaded module provides keeps its lines in a placeholder, so that
// saving the project writes them back.
HWND CreatePlaceholder(const char* keyword, HOSTINFO* root, HWND parentWindow, std::string_view text,
                       const ControlDefinition& def, const std::string& name)
{
    // The definition is cut into pieces that rebuild it around the name and the rectangle. rect is
    // the offset of rectText, which points into this same text because the callers pass the same
    // definition to the parser. For 0 FOO "A" 1 1,2,3x4: open is 6, close is 8 and rect is 12, so
    // beforeName is 0 FOO " and beforeRect is " 1 followed by a blank.
    const size_t open = text.find('"');
    const size_t close = text.find('"', open + 1);
    const size_t rect = size_t(def.rectText.data() - text.data());
    CPlaceholderObject::Definition definition;
    definition.keyword = keyword;
    definition.className = def.className;
    definition.beforeName = std::string(text.substr(0, open + 1));
    definition.name = def.name;
    definition.beforeRect = std::string(text.substr(close, rect - close));
    definition.rectText = std::string(def.rectText);
    definition.rect = def.rect;
    TRACE("%s \"%s\": class %s is not loaded; its lines are kept\n", keyword, name.c_str(), def.className.c_str());
    HWND window = new CPlaceholderWindow(root, parentWindow, std::move(definition));
    return FinishControl(root, parentWindow, window, def, name);
}

}  // namespace

void UnregisterModuleClasses(const CModule* module) { g_classes.RemoveOwnedBy(module); }

BOOL a_RegisterWindowClass(const char* className, WINDOWFACTORY factory)
{
    // The class belongs to the module being loaded at the time, so UnregisterModuleClasses can
    // remove it together with that module.
    return g_classes.Add("a_RegisterWindowClass", className, factory, LoadingModule());
}

BOOL a_UnregisterWindowClass(const char* className) { return g_classes.Remove(className); }

CModule* a_GetClassModule(const char* className)
{
    WindowClass wc;
    return className && FindClass(className, wc) ? wc.owner : nullptr;
}

// The factory makes the window; afterwards the registered name and the definition's style are set
// on it, replacing whatever the factory set. An unknown class, or a factory that makes no window,
// gives null and is traced.
HWND a_CreateWindow(const CREATESTRUCT& cs)
{
    WindowClass wc;
    if (!FindClass(cs.className, wc)) {
        TRACE("Can not create window \"%s\": unknown window class %s\n", cs.name.c_str(), cs.className.c_str());
        return nullptr;
    }
    HWND window = wc.factory(cs);
    if (!window) {
        TRACE("Can not create window \"%s\": class %s made none\n", cs.name.c_str(), cs.className.c_str());
        return nullptr;
    }
    a_SetWindowClassName(window, wc.name);
    a_SetWindowStyle(window, cs.style);
    return window;
}

// The mode is not used. The name is made free before the class is looked up, so a placeholder is
// also entered under a free name.
HWND a_CreateControl(int, HOSTINFO* root, HWND parentWindow, const char* definition)
{
    if (!CanCreateWindow("control", definition))
        return nullptr;
    ControlDefinition def;
    std::string error;
    if (!ParseControl(definition, def, error)) {
        TRACE("Can not create control: %s: %s\n", error.c_str(), definition);
        return nullptr;
    }
    CREATESTRUCT cs;
    cs.lpCreateParams = root;
    cs.hwndParent = parentWindow;
    cs.x = def.rect.left;
    cs.y = def.rect.top;
    cs.cx = def.rect.right - def.rect.left;
    cs.cy = def.rect.bottom - def.rect.top;
    cs.style = def.style;
    cs.exStyle = def.exStyle;
    cs.name = FreeObjectName("Can not create control", root, def.name);
    cs.className = def.className;
    if (cs.name.empty())
        return nullptr;
    WindowClass wc;
    if (!FindClass(def.className, wc))
        return CreatePlaceholder("control", root, parentWindow, definition, def, cs.name);
    HWND window = a_CreateWindow(cs);
    return window ? FinishControl(root, parentWindow, window, def, cs.name) : nullptr;
}

HWND a_CreateMFCControl(int, HOSTINFO* root, HWND parentWindow, const char* definition)
{
    if (!CanCreateWindow("mfccontrol", definition))
        return nullptr;
    ControlDefinition def;
    std::string error;
    if (!ParseMfcControl(definition, def, error)) {
        TRACE("Can not create mfccontrol: %s: %s\n", error.c_str(), definition);
        return nullptr;
    }
    std::string name = FreeObjectName("Can not create control", root, def.name);
    if (name.empty())
        return nullptr;
    // The module is found by the name in the definition. A module that is not loaded, or one
    // without a callback, leads to a placeholder, as an unknown class does for control=.
    FNCALLBACK callback = a_GetModuleCallback(a_GetModuleByName(def.module.c_str()));
    if (!callback) {
        TRACE("mfccontrol: module %s is not loaded or has no fnCallback\n", def.module.c_str());
        return CreatePlaceholder("mfccontrol", root, parentWindow, definition, def, name);
    }
    // The module is asked with MODULE_CREATE_WINDOW and the free name's characters, and its answer
    // is taken as the window.
    auto window = reinterpret_cast<HWND>(a_CallModule(callback, MODULE_CREATE_WINDOW, root, name.c_str()));
    if (!window) {
        TRACE("Can not create mfccontrol: module %s made no window for \"%s\"\n", def.module.c_str(), name.c_str());
        return nullptr;
    }
    return FinishControl(root, parentWindow, window, def, name);
}

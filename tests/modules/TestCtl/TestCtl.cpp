// Test plug-in: registers its window classes while it is loaded and answers the module entry.
// The calls it receives are recorded for the tests (TestCtlProbe.h).

#include "TestCtlProbe.h"
#include "TestCtlWindow.h"

#include <cstring>
#include <mutex>

namespace {

// Registered during static initialisation; TESTMFC windows are built by the same factory as
// TESTCTL.
[[maybe_unused]] const bool g_registered = [] {
    a_RegisterWindowClass("TESTCTL", &TestCtlWindow::Create);
    a_RegisterWindowClass("TESTMFC", &TestCtlWindow::Create);
    return true;
}();

const char kVersionText[] = "TestCtl " __DATE__ " " __TIME__ "\tRevision: 1";

// Guards g_calls, g_dropAnswer and g_propertiesAnswer, which both the module entry and the
// exported functions touch.
std::mutex g_probeMutex;
std::vector<TestCtlCall> g_calls;
TestCtlDropAnswer g_dropAnswer;
LRESULT g_propertiesAnswer = 0;

void Record(TestCtlCall call)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_calls.push_back(std::move(call));
}

// Returns a copy, so the answer can be used after the lock is released.
TestCtlDropAnswer DropAnswer()
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    return g_dropAnswer;
}

// Answers null when there is no name. The window is given no parent widget here.
HWND CreateMfcWindow(HOSTINFO* parent, const char* name)
{
    if (!name)
        return nullptr;
    CREATESTRUCT cs;
    cs.lpCreateParams = parent;
    cs.name = name;
    cs.className = "TESTMFC";
    return a_CreateWindow(cs);
}

// A dropped control enters the root's table itself, as a module's own windows do.
HWND CreateDropWindow(HOSTINFO* root, const TestCtlDropAnswer& answer)
{
    CREATESTRUCT cs;
    cs.lpCreateParams = root;
    cs.hwndParent = root->m_hWnd;
    // The name is derived from Drop1 by a_MakeUniqueName against the root.
    cs.name = a_MakeUniqueName(root, "Drop1");
    cs.className = "TESTCTL";
    HWND window = a_CreateWindow(cs);
    if (!window)
        return nullptr;
    window->resize(answer.width, answer.height);
    // The object is reached through its window and placed at the origin with the answer's size.
    auto* object = reinterpret_cast<HOSTINFO*>(SendMessage(window, WM_APP_GETHOSTINFO, 0, 0));
    object->m_rcPosition = RECT{0, 0, answer.width, answer.height};
    a_InitializeHostinfo(window, object, root);
    // When the root refuses the object, deleting the window runs its destructor. Because the
    // object is not in the table, the destructor only cleans it, and the drop entry becomes null.
    if (!a_AddHostinfo(root, object)) {
        delete window;
        return nullptr;
    }
    a_HostinfoCreated(root, object);
    return window;
}

HWND CreateAnswerWindow(char kind, HOSTINFO* root, const TestCtlDropAnswer& answer)
{
    switch (kind) {
    case 'w':
        return CreateDropWindow(root, answer);
    case 'p': {
        // The root window owns it.
        auto* plain = new QWidget(root->m_hWnd);
        plain->resize(answer.width, answer.height);
        return plain;
    }
    // Any other character, including '0', gives a null entry.
    default:
        return nullptr;
    }
}

LRESULT DropControl(HOSTINFO* root, DropControlParam* param)
{
    // The class is read only up to the length of its array, so an unterminated szClass stays
    // within bounds.
    Record({1, root, nullptr, {}, param->dwSize, std::string(param->szClass, strnlen(param->szClass, sizeof param->szClass))});
    const TestCtlDropAnswer answer = DropAnswer();
    // A zero result or an empty window list is returned as it is, and param's count and array are
    // left untouched.
    if (!answer.result || answer.windows.empty())
        return answer.result;
    // One entry per character of the answer. For example, "w0p" gives three entries: a TESTCTL
    // window, a null and a plain widget, with dwCount set to 3.
    auto* windows = static_cast<HWND*>(a_Alloc(answer.windows.size() * sizeof(HWND)));
    for (size_t i = 0; i < answer.windows.size(); ++i)
        windows[i] = CreateAnswerWindow(answer.windows[i], root, answer);
    param->dwCount = uint32_t(answer.windows.size());
    param->phWindows = windows;
    return answer.result;
}

LRESULT ModuleCommand(UINT message, HOSTINFO* object, const ModuleCommandParam* param)
{
    Record({message, object, param->pRoot, param->pArguments ? param->pArguments : "", 0, {}});
    return 1;
}

// Message 1 carries either record; a DropControlParam begins with its own size.
bool IsDropControlParam(intptr_t parameter)
{
    // memcpy reads the leading size without assuming anything about the record's alignment.
    uint32_t size = 0;
    memcpy(&size, reinterpret_cast<const void*>(parameter), sizeof size);
    return size == sizeof(DropControlParam);
}

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    switch (message) {
    case 1:
        if (!parameter)
            return 0;
        if (IsDropControlParam(parameter))
            return DropControl(object, reinterpret_cast<DropControlParam*>(parameter));
        return ModuleCommand(message, object, reinterpret_cast<const ModuleCommandParam*>(parameter));
    case 9:
        Record({9, object, nullptr, parameter ? reinterpret_cast<const char*>(parameter) : "", 0, {}});
        return reinterpret_cast<LRESULT>(CreateMfcWindow(object, reinterpret_cast<const char*>(parameter)));
    case 13:
        return reinterpret_cast<LRESULT>(kVersionText);
    case 10:  // from the view's context menu
    case 14: {
        // Here the parameter is the control and object is its root, which fills TestCtlCall's root
        // field for messages 10 and 14.
        Record({message, reinterpret_cast<HOSTINFO*>(parameter), object, {}, 0, {}});
        std::lock_guard<std::mutex> lock(g_probeMutex);
        return g_propertiesAnswer;
    }
    case 15:
        return 1;
    case 16:
        return parameter ? ModuleCommand(message, object, reinterpret_cast<const ModuleCommandParam*>(parameter)) : 0;
    default:
        return 0;
    }
}

// Hands the recorded calls over and forgets them.
MODULE_EXPORT void TestCtlTakeCalls(std::vector<TestCtlCall>* calls)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    // The swap hands the calls over in one step under the lock. The clear then drops whatever the
    // caller's vector held before.
    calls->swap(g_calls);
    g_calls.clear();
}

MODULE_EXPORT void TestCtlSetDropAnswer(const TestCtlDropAnswer* answer)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    // The answer is copied, so the caller's record may go away once this returns.
    g_dropAnswer = *answer;
}

MODULE_EXPORT void TestCtlSetPropertiesAnswer(LRESULT answer)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_propertiesAnswer = answer;
}

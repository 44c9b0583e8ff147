#pragma once
// Windows that answer the object protocol, and message delivery to them from any thread.

#include "basalt_export.h"
#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <string>

class QObject;

// The object protocol of a window as a function: (message, wParam, lParam) -> the answer.
using WINDOWPROC = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

// Mixed into a widget that answers the object protocol. Registration makes the widget reachable
// through SendMessage/PostMessage; after destruction messages to it answer 0.
class BASALT_EXPORT CObjectWindow {
public:
    explicit CObjectWindow(QWidget* self);
    virtual ~CObjectWindow();
    CObjectWindow(const CObjectWindow&) = delete;
    CObjectWindow& operator=(const CObjectWindow&) = delete;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    QWidget* GetSafeHwnd() const { return m_self; }

private:
    QWidget* m_self;
};

// On the user-interface thread: calls the window directly. From another thread: queues the call
// to the user-interface thread and blocks until it has run. 0 for windows that are gone and
// after shutdown.
BASALT_EXPORT LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A sender's memory of the object window behind a handle, for one that sends to the same window
// again and again: it holds while no object window has gone or taken over another's handle since,
// so such a send on the user-interface thread looks nothing up. A handle remembered without an
// object window is looked up again on every send. Blank at first; a_SendRemembered keeps it.
struct WindowTarget {
    HWND window = nullptr;
    CObjectWindow* object = nullptr;
    uint64_t changed = 0;
};
// SendMessage through the sender's memory of `window`: the same answer, the memory brought up to
// date when windows went or were replaced.
BASALT_EXPORT LRESULT a_SendRemembered(WindowTarget& target, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the memory of `window` now, for a sender that knows its handle before its first send.
BASALT_EXPORT void a_RememberWindow(WindowTarget& target, HWND window);
// Queues the call without waiting; FALSE after shutdown.
BASALT_EXPORT BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BASALT_EXPORT bool a_IsWindow(HWND window);
// The name an object's window gives itself (WM_APP+0x34), or `fallback` when there is no window,
// no answer or an empty one.
BASALT_EXPORT std::string a_GetDisplayName(HWND window, const std::string& fallback = {});
// A window's answer to WM_APP+0x34: writes `name` (cut to the buffer) into the asker's buffer;
// 0 when no buffer was given.
BASALT_EXPORT LRESULT a_AnswerDisplayName(LPARAM buffer, const char* name);
// Sends a message whose LPARAM carries an address (a record, a buffer, a menu, a window), as
// the message defines it.
BASALT_EXPORT LRESULT a_SendPointer(HWND window, UINT message, WPARAM wParam, const void* pointer);
BASALT_EXPORT bool a_IsUiThread();
// Marks the calling thread as the user-interface thread (done by the first QApplication user).
BASALT_EXPORT void a_SetUiThread();
// The one way from another thread to the user-interface thread: runs `call` there through the
// application's event queue, later, whatever thread queues it. What the caller did before is
// ordered before the call, for ThreadSanitizer too. With a context (an object of that thread) the
// call goes unrun when the context is destroyed first; the context must still live while the call
// into this function runs (a worker's EDITTRACE relies on its window living until the program
// stops its workers). A context that lives on another thread runs the call on that thread, not on
// the user-interface thread. False without an application.
BASALT_EXPORT bool a_QueueToUiThread(std::function<void()> call);
BASALT_EXPORT bool a_QueueToUiThread(QObject* context, std::function<void()> call);
// Runs the calls that other threads are waiting on; the user-interface thread calls this from
// any loop that waits for a worker, so the worker's SendMessage never deadlocks. Serves the calls
// waiting, and those that arrive meanwhile, in order, in a bounded batch, and answers how many it
// ran.
BASALT_EXPORT int a_ServePendingSends();
// A serving turn runs at most this many calls, then lets the event loop run its timers, signals
// and other events before the next turn.
inline constexpr size_t SENDS_PER_TURN = 64;
// How many calls from other threads wait to be served.
BASALT_EXPORT size_t a_PendingSendCount();
// Waits until `done` is true, serving pending sends meanwhile; false on time-out (ms, <0 = none).
BASALT_EXPORT bool a_WaitServing(const std::function<bool()>& done, int timeoutMs = -1);
// Ends message delivery: pending and later sends answer 0.
BASALT_EXPORT void a_ShutdownMessages();
BASALT_EXPORT void a_RestartMessages();  // for tests that run several lifecycles

// Per-window data the framework keeps: class name and style bits.
BASALT_EXPORT std::string a_GetWindowClassName(HWND window);
BASALT_EXPORT uint32_t a_GetWindowStyle(HWND window);
BASALT_EXPORT void a_SetWindowStyle(HWND window, uint32_t style);
BASALT_EXPORT void a_SetWindowClassName(HWND window, const std::string& className);

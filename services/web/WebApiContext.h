#pragma once
// What the web API is given by the door that runs it, and the threads it keeps to.
//
// Threads: the API lives on the door's thread (its HTTP server and WebSockets run there); every
// call into WebApi and WebRpcSession is made on that thread. The object tree, the project's users
// (`accounts`) and the project live on the window thread and are reached only in tasks handed to
// `runOnWindow`; what a task finds comes back in a task handed to `runOnDoor`. Neither runner runs
// its task before it returns (a queued call in production, a queue the test drains in tests).
// `runOnDoorAfter` runs a task on the door's thread once the time has passed (a timer, never a
// sleep); tasks that find the API gone do nothing. The root, the accounts, the project and the panel host
// must outlive every task the API handed to `runOnWindow`. A task may be handed to `runOnDoor` from the
// window thread a moment after the API was destroyed (an answer under way): the door's runner drops
// tasks once the door's thread is gone. In production, e.g. a queued QMetaObject::invokeMethod on
// a QObject living on that thread.

#include "PasswordDoorGuard.h"
#include "WebPanelSettings.h"

#include <chrono>
#include <functional>
#include <memory>

class ConsoleAccounts;
class ConsoleProject;
class HOSTINFO;
class WebPanelHost;
class WebTokenCheck;

struct WebApiContext {
    using Task = std::function<void()>;

    HOSTINFO* root = nullptr;                   // window thread only
    const ConsoleAccounts* accounts = nullptr;  // window thread only; null: nobody logs in
    const ConsoleProject* project = nullptr;    // window thread only; its layers bound the users
    WebPanelHost* panel = nullptr;              // window thread only; null: no browser panel
    WebPanelSettings panelSettings;             // the panels' bounds and compression

    std::function<void(Task)> runOnWindow;
    std::function<void(Task)> runOnDoor;
    std::function<void(std::chrono::milliseconds, Task)> runOnDoorAfter;

    // The guess budget shared with every password door, and the web room's bounds; its clock is
    // the API's clock (idle ends, push intervals).
    std::shared_ptr<PasswordDoorGuard> guard;
    // The machines' tokens; null: a bearer header names sessions only. Called on the door's thread.
    std::shared_ptr<WebTokenCheck> tokens;
    // A session without a request or a message from its client for this long ends.
    std::chrono::minutes idleLogout{30};
};

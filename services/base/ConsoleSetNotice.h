#pragma once
// Word of every set made through a console keyword request (the console's lines, the web door's
// sets), given on the user-interface thread right after the object took the value. Watchers of
// values (the web door's subscriptions) hear of such a change at once instead of at their next
// look; changes made by other writers are found by looking.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class HOSTINFO;

class ConsoleSetNotice {
public:
    using Listener = std::function<void(HOSTINFO* object)>;

    // Listens until the returned handle is dropped. Any thread; the listener runs on the
    // user-interface thread and must not listen or stop listening from inside.
    static std::shared_ptr<void> Listen(Listener listener);
    // A set reached the object. User-interface thread.
    static void Tell(HOSTINFO* object);

private:
    struct Listeners;
    static Listeners& Registry();
};

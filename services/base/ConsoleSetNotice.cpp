/*
 * Holds a process-wide listener list under a mutex; the token Listen returns removes its listener
 * when destroyed, and Tell calls a copy of the list outside the lock.
 */
#include "ConsoleSetNotice.h"

#include <algorithm>

struct ConsoleSetNotice::Listeners {
    std::mutex mutex;
    std::vector<std::shared_ptr<Listener>> listeners;
};

ConsoleSetNotice::Listeners& ConsoleSetNotice::Registry()
{
    static Listeners registry;
    return registry;
}

std::shared_ptr<void> ConsoleSetNotice::Listen(Listener listener)
{
    auto shared = std::make_shared<Listener>(std::move(listener));
    Listeners& registry = Registry();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.listeners.push_back(shared);
    }
    // The token points at nothing; its deleter erases the listener once the token's last copy
    // goes.
    return std::shared_ptr<void>(nullptr, [shared](void*) {
        Listeners& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto& all = registry.listeners;
        all.erase(std::remove(all.begin(), all.end(), shared), all.end());
    });
}

void ConsoleSetNotice::Tell(HOSTINFO* object)
{
    Listeners& registry = Registry();
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (registry.listeners.empty())
            return;
        // Listeners run unlocked, so they may listen or drop tokens themselves; one dropped
        // meanwhile still runs.
        listeners = registry.listeners;
    }
    for (const auto& listener : listeners)
        (*listener)(object);
}

#pragma once
// A name resolver that does not answer until the test lets it: each lookup tells the test it has
// begun, then blocks. Its state is shared with every lookup thread, so a thread that the code
// under test has given up may go on blocking after the test's objects are gone; Release at the
// end of the test lets such threads finish.

#include "CAddressLookup.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BlockedResolver {
public:
    BlockedResolver() = default;
    BlockedResolver(const BlockedResolver&) = delete;
    BlockedResolver& operator=(const BlockedResolver&) = delete;
    ~BlockedResolver() { Release(); }

    // The resolver to hand to the code under test.
    CAddressLookup::Resolve Function() const
    {
        return [state = m_state](const std::string& host) {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->names.push_back(host);
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
            return HostAddresses{};
        };
    }

    // Waits until `count` lookups have begun; false when they did not within 10 s.
    bool WaitForLookups(size_t count = 1)
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return m_state->names.size() >= count; });
    }

    std::vector<std::string> Names() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->names;
    }

    // Lets every lookup, begun or to come, answer "not found".
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> names;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

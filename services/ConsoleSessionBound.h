#pragma once
// The one bound on the console's sessions, shared by its doors (telnet and SSH): a session holds a
// place from its start to its end, and a session that finds none taken is refused. Any thread.

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

class ConsoleSessionBound {
public:
    // A place held; given back when it goes. Empty when none was free.
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept : m_bound(std::exchange(other.m_bound, nullptr)) {}
        Place& operator=(Place&&) = delete;
        ~Place();
        explicit operator bool() const { return m_bound != nullptr; }

    private:
        friend class ConsoleSessionBound;
        explicit Place(ConsoleSessionBound* bound) : m_bound(bound) {}
        ConsoleSessionBound* m_bound = nullptr;
    };

    explicit ConsoleSessionBound(size_t places) : m_places(places) {}

    // A place for a new session, or an empty one when all are held. The bound outlives its places.
    Place Take();
    size_t Held() const { return m_held; }

private:
    const size_t m_places;
    std::atomic<size_t> m_held{0};
};

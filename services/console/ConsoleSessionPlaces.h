#pragma once
// The places of the console's sessions when no login is asked for: the telnet and the SSH
// console take theirs from one count, so that together they serve no more sessions than the
// console's bound. (With a login the password-door guard bounds the console's room instead.)
// Shared by the doors' session threads.

#include <cstddef>
#include <mutex>

class ConsoleSessionPlaces {
public:
    // A place held by one session; it is handed back when the place goes, however the session ends.
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept : m_places(other.m_places) { other.m_places = nullptr; }
        Place& operator=(Place&&) = delete;
        Place(const Place&) = delete;
        ~Place();

        explicit operator bool() const { return m_places != nullptr; }

    private:
        friend class ConsoleSessionPlaces;
        explicit Place(ConsoleSessionPlaces* places) : m_places(places) {}
        ConsoleSessionPlaces* m_places = nullptr;
    };

    explicit ConsoleSessionPlaces(size_t capacity) : m_capacity(capacity) {}
    ConsoleSessionPlaces(const ConsoleSessionPlaces&) = delete;
    ConsoleSessionPlaces& operator=(const ConsoleSessionPlaces&) = delete;

    // A place, or an empty one when every place is held. The places outlive every Place taken.
    Place Take();
    size_t Held() const;

private:
    void GiveBack();

    const size_t m_capacity;
    mutable std::mutex m_mutex;
    size_t m_held = 0;
};

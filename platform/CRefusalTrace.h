#pragma once
// Who may trace a refusal: at most one line per address per interval, from a table of a fixed
// number of addresses, so a flood from many addresses neither grows the table nor fills the log
// (addresses beyond it are counted only). Any thread.

#include "basalt_export.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

class BASALT_EXPORT CRefusalTrace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t TRACED_ADDRESSES = 64;
    static constexpr std::chrono::seconds TRACE_INTERVAL{60};

    // Counts a refusal of the address (an IPv4 address in network order); true when it is to be
    // traced.
    bool Count(uint32_t address, Clock::time_point now = Clock::now());

    uint64_t Refusals() const { return m_refusals.load(); }
    // Refusals that were traced.
    uint64_t Traced() const { return m_traced.load(); }

private:
    struct Entry {
        uint32_t address = 0;
        Clock::time_point at{};
        bool used = false;
    };
    bool TakeTurn(uint32_t address, Clock::time_point now);

    std::atomic<uint64_t> m_refusals{0};
    std::atomic<uint64_t> m_traced{0};
    std::mutex m_mutex;  // guards m_table
    std::array<Entry, TRACED_ADDRESSES> m_table{};
};

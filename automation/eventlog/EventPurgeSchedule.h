#pragma once
// When the event log is purged on schedule: at the start, then once per local calendar day at or
// after 04:00, whatever daylight saving does and however long the program has run.

#include <cstdint>

class EventPurgeSchedule {
public:
    static constexpr int HOUR = 4;

    // True at the first call and then at the first call of each local day at or after HOUR;
    // `now` is seconds since 1970-01-01 00:00 UTC.
    bool Due(int64_t now);

private:
    bool m_started = false;
    long m_lastDay = 0;  // the local day (yyyymmdd) of the last purge at or after HOUR; 0 = none
};

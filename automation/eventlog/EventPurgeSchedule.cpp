#include "EventPurgeSchedule.h"

#include <ctime>

bool EventPurgeSchedule::Due(int64_t now)
{
    const time_t seconds = time_t(now);
    struct tm local {};
    localtime_r(&seconds, &local);
    const long day = (local.tm_year + 1900L) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    const bool afterHour = local.tm_hour >= HOUR;
    if (!m_started) {
        // A start before HOUR still owes the day its purge at HOUR.
        m_started = true;
        m_lastDay = afterHour ? day : 0;
        return true;
    }
    if (!afterHour || day == m_lastDay)
        return false;
    m_lastDay = day;
    return true;
}

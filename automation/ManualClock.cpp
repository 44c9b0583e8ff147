/*
 * Installs itself as the automation clock on construction and puts the previous clock back on
 * destruction.
 */
#include "ManualClock.h"

ManualClock::ManualClock(int64_t now) : m_now(now), m_previous(&AutomationClock::Current())
{
    AutomationClock::Install(this);
}

ManualClock::~ManualClock() { AutomationClock::Install(m_previous); }

// The idle service: object timers, and the framework's shut-down.

#include "IdleTimers.h"
#include "basalt.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Last tick per object, per root table. Objects that left the table drop out on the next pass.
std::mutex g_timersMutex;
std::map<HOSTINFO*, std::map<HOSTINFO*, uint32_t>> g_lastTicks;

std::vector<std::string> TimerObjectNames(CHashTable<HOSTINFO*>& table)
{
    std::vector<std::string> names;
    for (auto* e = table.GetFirst(); e; e = e->next)
        if (e->value && e->value->m_dwTimer > 0)
            names.emplace_back(e->key);
    return names;
}

// True when the object's interval has passed; a newly seen object starts its interval now.
bool TakeTick(std::map<HOSTINFO*, uint32_t>& ticks, std::map<HOSTINFO*, uint32_t>& seen, HOSTINFO* object,
              uint32_t now)
{
    auto it = ticks.find(object);
    uint32_t last = it == ticks.end() ? now : it->second;
    bool due = static_cast<uint32_t>(now - last) >= object->m_dwTimer;  // right across the wrap
    seen[object] = due ? now : last;
    return due;
}

void Tick(HOSTINFO* object)
{
    if (object->m_hWnd)
        SendMessage(object->m_hWnd, WM_TIMER, 0, 0);
    else
        object->OnTimer(0, 0);
}

}  // namespace

void a_ForgetTimer(HOSTINFO* object)
{
    std::lock_guard<std::mutex> lock(g_timersMutex);
    g_lastTicks.erase(object);
    for (auto& [root, ticks] : g_lastTicks)
        ticks.erase(object);
}

void a_OnIdle(HOSTINFO* root, HOSTINFO*, int, int)
{
    CHashTable<HOSTINFO*>* table = root ? root->GetHostinfoTable() : nullptr;
    if (!table)
        return;
    // A timer handler may remove objects: names first, each looked up again before its tick.
    std::vector<std::string> names = TimerObjectNames(*table);
    std::vector<std::string> due;
    {
        std::lock_guard<std::mutex> lock(g_timersMutex);
        auto& ticks = g_lastTicks[root];
        std::map<HOSTINFO*, uint32_t> seen;
        uint32_t now = a_GetTickCount();
        for (const std::string& name : names)
            if (TakeTick(ticks, seen, table->Find(name.c_str()), now))
                due.push_back(name);
        ticks.swap(seen);
    }
    for (const std::string& name : due) {
        HOSTINFO* object = table->Find(name.c_str());
        if (object && object->m_dwTimer > 0)
            Tick(object);
    }
}

void a_CleanUp()
{
    a_ShutdownMessages();
    a_UnloadLibrarys();
}

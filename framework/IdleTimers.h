#pragma once
// Framework-internal: the object tree tells the idle service which objects a table holds.

#include "CHashTable.h"
#include "basalt_export.h"

#include <cstdint>

class HOSTINFO;

// The object was entered in `table`; its timer (if any) starts at the table's next idle pass.
void a_EnterTimer(CHashTable<HOSTINFO*>* table, HOSTINFO* object);
// Drops what the idle service keeps for the object (call when it leaves its table or is deleted).
void a_ForgetTimer(HOSTINFO* object);
// The table that holds the object under its name, null when none does.
CHashTable<HOSTINFO*>* a_TableHolding(HOSTINFO* object);
// How many timers the idle passes have looked at so far: a pass looks only at the due ones.
BASALT_EXPORT uint64_t a_IdleTimerVisits();

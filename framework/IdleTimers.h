#pragma once
// Framework-internal: the idle service keeps the time of each object's last timer tick.

class HOSTINFO;

// Drops what the idle service keeps for the object (call before the object is deleted).
void a_ForgetTimer(HOSTINFO* object);

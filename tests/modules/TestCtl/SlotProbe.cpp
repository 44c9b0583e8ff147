// An object class that overrides only slots 2 to 7; each answers 100 + its slot number, so a
// caller going through the table sees which slot it reached.

#include "basalt.h"

namespace {

class SlotProbe final : public HOSTINFO {
public:
    long OnLoad(UINT, long) override { return 102; }
    long OnSave(UINT, long) override { return 103; }
    long OnSaveToListCtrl(UINT, long) override { return 104; }
    long OnTimer(UINT, long) override { return 105; }
    long OnMessage(UINT, long) override { return 106; }
    long OnSystem(UINT, long) override { return 107; }
};

}  // namespace

// The caller owns the probe until it hands it back to DestroySlotProbe.
MODULE_EXPORT HOSTINFO* CreateSlotProbe() { return new SlotProbe; }

MODULE_EXPORT void DestroySlotProbe(HOSTINFO* probe) { delete static_cast<SlotProbe*>(probe); }

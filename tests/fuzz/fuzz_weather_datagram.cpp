// A datagram on the weather stations' port, as any sender on the network may send it: the weather
// display's store step, the needle's way to the direction it carries, and the panel drawn from
// the record. Only a record of the accepted size changes anything; a second, identical one
// changes nothing; every direction ends the needle's animation.
#include "CWMR928Data.h"
#include "CWMR928Needle.h"
#include "CWMR928Panel.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    CWMR928Data record;
    const CWMR928Data::Stored stored = record.Store(data, size);
    if (size != CWMR928Data::DATAGRAM_SIZE) {
        if (stored.changed != 0 || record.ChangeMask() != 0)
            abort();
        return 0;
    }
    if (record.Store(data, size).changed != 0)
        abort();
    CWMR928Needle needle;
    if (stored.directionChanged)
        needle.Aim(stored.direction);
    int steps = 1;
    while (!needle.Step())
        ++steps;
    if (steps > CWMR928Needle::MAX_STEPS || needle.Target() >= 360 || needle.Angle() != needle.Target())
        abort();
    CWMR928Panel panel;
    panel.Resize(QSize(430, 400));
    panel.Paint(record, needle, {}, true);
    return 0;
}

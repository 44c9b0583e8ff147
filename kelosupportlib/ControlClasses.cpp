#include "ControlClasses.h"

#include "IAPPROXIMATIONPROPERTIES.h"
#include "LOUDSPEAKERPROPERTIES.h"
#include "WOLBUTTONPROPERTIES.h"

namespace {

// The controls still to come take their places in it: LOGAMATIC, FILEBROWSER, REMOTECMD, SOLAR,
// IDISPLAY, IAPPROXIMATION, WOLBUTTON, XPORTCTRL, ILCD, RS232PARSER, WMR928, PV, LOUDSPEAKER, STROM.
constexpr CSupportModule::ControlClass kControlClasses[] = {
    ControlClassOf<IAPPROXIMATIONPROPERTIES>("IAPPROXIMATION"),
    ControlClassOf<WOLBUTTONPROPERTIES>("WOLBUTTON"),
    ControlClassOf<LOUDSPEAKERPROPERTIES>("LOUDSPEAKER"),
};

}  // namespace

std::span<const CSupportModule::ControlClass> ControlClasses() { return kControlClasses; }

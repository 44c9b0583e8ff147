#include "ControlClasses.h"

#include "IAPPROXIMATIONPROPERTIES.h"
#include "IDISPLAYPROPERTIES.h"
#include "LOUDSPEAKERPROPERTIES.h"

namespace {

// The controls still to come take their places in it: LOGAMATIC, FILEBROWSER, REMOTECMD, SOLAR,
// IDISPLAY, IAPPROXIMATION, WOLBUTTON, XPORTCTRL, ILCD, RS232PARSER, WMR928, PV, LOUDSPEAKER, STROM.
constexpr CSupportModule::ControlClass kControlClasses[] = {
    ControlClassOf<IDISPLAYPROPERTIES>("IDISPLAY"),
    ControlClassOf<IAPPROXIMATIONPROPERTIES>("IAPPROXIMATION"),
    ControlClassOf<LOUDSPEAKERPROPERTIES>("LOUDSPEAKER"),
};

}  // namespace

std::span<const CSupportModule::ControlClass> ControlClasses() { return kControlClasses; }

#include "ControlClasses.h"

#include "CLogamaticInfoWindow.h"
#include "IAPPROXIMATIONPROPERTIES.h"
#include "IDISPLAYPROPERTIES.h"
#include "ILCDPROPERTIES.h"
#include "LOGAMATICPROPERTIES.h"
#include "LOUDSPEAKERPROPERTIES.h"
#include "WMR928PROPERTIES.h"
#include "WOLBUTTONPROPERTIES.h"
#include "XPORTCTRLPROPERTIES.h"

namespace {

constexpr CSupportModule::BesideClass kLogamaticInfo{CLogamaticInfoWindow::CLASS_NAME, &CLogamaticInfoWindow::Create,
                                                     "RegisterLogamaticInfo failed\n"};

// The controls still to come take their places in it: FILEBROWSER, REMOTECMD, SOLAR,
// RS232PARSER, WMR928, PV, STROM (the order: LOGAMATIC, FILEBROWSER, REMOTECMD, SOLAR, IDISPLAY,
// IAPPROXIMATION, WOLBUTTON, XPORTCTRL, ILCD, RS232PARSER, WMR928, PV, LOUDSPEAKER, STROM).
constexpr CSupportModule::ControlClass kControlClasses[] = {
    ControlClassOf<LOGAMATICPROPERTIES>("LOGAMATIC", kLogamaticInfo),
    ControlClassOf<IDISPLAYPROPERTIES>("IDISPLAY"),
    ControlClassOf<IAPPROXIMATIONPROPERTIES>("IAPPROXIMATION"),
    ControlClassOf<WOLBUTTONPROPERTIES>("WOLBUTTON"),
    ControlClassOf<XPORTCTRLPROPERTIES>("XPORTCTRL"),
    ControlClassOf<ILCDPROPERTIES>("ILCD"),
    ControlClassOf<WMR928PROPERTIES>("WMR928"),
    ControlClassOf<LOUDSPEAKERPROPERTIES>("LOUDSPEAKER"),
};

}  // namespace

std::span<const CSupportModule::ControlClass> ControlClasses() { return kControlClasses; }

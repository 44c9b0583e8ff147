/*
 * Holds the library's control classes as a constant table, in registration order, which
 * ControlClasses hands out as a span. Each entry pairs a class name with its properties type
 * through ControlClassOf. LOGAMATIC and WMR928 also carry beside-window classes, each given a
 * name, a create function and the trace text for a failed registration.
 */
#include "ControlClasses.h"

#include "house/CLogamaticInfoWindow.h"
#include "weather/CWMR928GraphWindow.h"
#include "weather/CWMR928InfoWindow.h"
#include "remote/FILEBROWSERPROPERTIES.h"
#include "curvefit/IAPPROXIMATIONPROPERTIES.h"
#include "display/IDISPLAYPROPERTIES.h"
#include "display/ILCDPROPERTIES.h"
#include "house/LOGAMATICPROPERTIES.h"
#include "loudspeaker/LOUDSPEAKERPROPERTIES.h"
#include "house/PVPROPERTIES.h"
#include "remote/REMOTECMDPROPERTIES.h"
#include "house/RS232PARSERPROPERTIES.h"
#include "house/SOLARPROPERTIES.h"
#include "house/STROMPROPERTIES.h"
#include "weather/WMR928PROPERTIES.h"
#include "network/WOLBUTTONPROPERTIES.h"
#include "network/XPORTCTRLPROPERTIES.h"

namespace {

// LOGAMATIC's one beside window; the array length gives the entry its count.
constexpr CSupportModule::BesideClass kLogamaticInfo[] = {
    {CLogamaticInfoWindow::CLASS_NAME, &CLogamaticInfoWindow::Create, "RegisterLogamaticInfo failed\n"}};
// WMR928 carries two beside windows, an info window and a graph window.
constexpr CSupportModule::BesideClass kWMR928Windows[] = {
    {CWMR928InfoWindow::CLASS_NAME, &CWMR928InfoWindow::Create, "RegisterWMR928Info failed\n"},
    {CWMR928GraphWindow::CLASS_NAME, &CWMR928GraphWindow::Create, "RegisterWMR928Graph failed\n"}};

// The library's classes in the order they are registered at load.
constexpr CSupportModule::ControlClass kControlClasses[] = {
    ControlClassOf<LOGAMATICPROPERTIES>("LOGAMATIC", kLogamaticInfo),
    ControlClassOf<FILEBROWSERPROPERTIES>("FILEBROWSER"),
    ControlClassOf<REMOTECMDPROPERTIES>("REMOTECMD"),
    ControlClassOf<SOLARPROPERTIES>("SOLAR"),
    ControlClassOf<IDISPLAYPROPERTIES>("IDISPLAY"),
    ControlClassOf<IAPPROXIMATIONPROPERTIES>("IAPPROXIMATION"),
    ControlClassOf<WOLBUTTONPROPERTIES>("WOLBUTTON"),
    ControlClassOf<XPORTCTRLPROPERTIES>("XPORTCTRL"),
    ControlClassOf<ILCDPROPERTIES>("ILCD"),
    ControlClassOf<RS232PARSERPROPERTIES>("RS232PARSER"),
    ControlClassOf<WMR928PROPERTIES>("WMR928", kWMR928Windows),
    ControlClassOf<PVPROPERTIES>("PV"),
    ControlClassOf<LOUDSPEAKERPROPERTIES>("LOUDSPEAKER"),
    ControlClassOf<STROMPROPERTIES>("STROM"),
};

}  // namespace

// The span views a static array, so it stays valid for the program's whole run.
std::span<const CSupportModule::ControlClass> ControlClasses() { return kControlClasses; }

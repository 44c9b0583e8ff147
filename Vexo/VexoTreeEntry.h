#pragma once
// The configuration window and its pages as objects of the tree: named, bound to their window,
// entered below their parent object with a timer interval, and taken out again.

#include <cstdint>
#include <string>

class HOSTINFO;
class QWidget;

// Names the object, sets its window text, binds window and object to `parent` and enters the
// object in the parent's table; false (traced) when it could not be entered.
bool EnterVexoTree(QWidget* window, HOSTINFO* object, HOSTINFO* parent, const std::string& name, uint32_t timerMs);
// Releases what the framework holds for the object and, when it was entered, takes it out.
void LeaveVexoTree(HOSTINFO* object, HOSTINFO* parent, bool entered);

#pragma once
// A control added to the library in its tests, written as a new control of the library is: a
// button with shared keywords and a label of its own.

#include "CUserControl.h"

#include <string>

class TESTBUTTONPROPERTIES : public CUserControl {
public:
    // The keyword table, named by the class's row in the library's class list.
    static const Keywords KEYWORDS;

    TESTBUTTONPROPERTIES();

private:
    static BOOL LabelRow(REQUESTITEM* request, TESTBUTTONPROPERTIES* control);
    static const CONTROLKEYWORD s_keywords[];

    std::string m_label;
};

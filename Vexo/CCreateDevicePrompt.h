#pragma once
// The create-stations dialog as an interface: the real dialog is one implementation, a script
// another. The prompt only shows and takes in the fields; what OK means is decided by `confirm`.

#include "basalt.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CCreateDeviceForm {
    enum Target { NoTarget = -1, Existing = 0, New = 1 };

    std::vector<std::string> devices;  // matrix devices; none = list and "Existing" disabled
    Target target = NoTarget;
    int device = -1;                   // selected entry of `devices`, -1 for none
    uint32_t count = 1;
    uint32_t startAddress = 1;
};

class CCreateDevicePrompt {
public:
    // Called on OK with the fields as entered; it may correct them and answers whether the
    // dialog closes (true) or shows the corrected fields and stays open (false).
    using Confirm = std::function<bool(CCreateDeviceForm& form)>;

    virtual ~CCreateDevicePrompt() = default;
    // Shows the form modally; true when it was closed with OK, false on Cancel.
    virtual bool Ask(CCreateDeviceForm& form, const Confirm& confirm) = 0;
};

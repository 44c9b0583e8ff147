#pragma once
// What "Save User Control ..." accepts, without the dialog: the categories and their library
// folders, the category chosen last in this run, and the checks of OK (name, files that would be
// overwritten), which ask through the message box interface.

#include "wintypes.h"

#include <span>
#include <string>

namespace saveusercontrol {

struct Category {
    UINT id;             // the radio button
    const char* text;    // its text
    const char* folder;  // the folder below the library
};

// In the order in which OK tests the radio buttons.
std::span<const Category> Categories();

// The radio button chosen last in this run; the last category at start.
UINT LastCategory();

// OK with the name and the first checked radio button (0 for none): true closes the dialog
// and gives the category folder (empty without a category); false keeps it open after the
// message or the question answered No.
bool Accept(const std::string& name, UINT checked, std::string& folder);

}  // namespace saveusercontrol

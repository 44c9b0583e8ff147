#pragma once
// Listing a folder given in Windows form (below the program folder when relative).

#include "HOSTINFO.h"
#include "basalt_export.h"

#include <string>

// Names of the plain files (no folders) that match folder + mask, sorted without regard to case.
// The mask's wildcards ignore case, as the project files expect; "*.*" matches every name.
BASALT_EXPORT CStringList ListFolder(const std::string& folder, const std::string& mask);

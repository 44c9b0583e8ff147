#pragma once
// The command line's --program-folder, taken by the program's start and by the event export alike.

#include <string>

// Makes `folder` (when given) the program folder, as an absolute path; false, said on stderr as
// "Kelonet: no program folder <folder>", when it is no folder.
bool UseProgramFolderOption(const std::string& folder);

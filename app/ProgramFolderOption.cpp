/*
 * Checks --program-folder and, when it names a folder, makes it the program folder.
 */
#include "ProgramFolderOption.h"

#include "basalt.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

bool UseProgramFolderOption(const std::string& folder)
{
    if (folder.empty())
        return true;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        fprintf(stderr, "Kelonet: no program folder %s\n", folder.c_str());
        return false;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    // When no absolute path can be formed, the folder is used as given. Otherwise "a/../b" run
    // from /w becomes "/w/b".
    a_SetProgramFolder(ec ? folder : absolute.lexically_normal().string());
    return true;
}

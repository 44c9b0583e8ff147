#include "SettingsFileCheck.h"

#include "PlainFile.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

std::string NotPlain(const char* what, const std::string& path)
{
    return std::string(what) + ' ' + path + " is not a plain file (a pipe, a device or a folder)";
}

}  // namespace

std::string CheckSettingsFile(const std::string& file)
{
    // The opener refuses (EINVAL) what is there but not a plain file, and traces it.
    const UniqueFd settings = OpenPlainFile(file.c_str());
    if (!settings.IsOpen() && errno == EINVAL)
        return NotPlain("the settings file", file);
    struct stat st;
    if (settings.IsOpen() && fstat(settings.Get(), &st) == 0 && st.st_size > SETTINGS_FILE_BOUND)
        return "the settings file " + file + " is larger than " + std::to_string(SETTINGS_FILE_BOUND) + " bytes";
    const std::string lock = file + ".lock";
    if (!OpenPlainFile(lock.c_str()).IsOpen() && errno == EINVAL)
        return NotPlain("the settings lock file", lock);
    return {};
}

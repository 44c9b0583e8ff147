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
    // The profile is never read through a link (CSettingsProfile): one there is refused here too.
    const UniqueFd settings = OpenPlainFile(file.c_str(), O_RDONLY | O_NOFOLLOW);
    if (!settings.IsOpen() && errno == EINVAL)
        return NotPlain("the settings file", file);
    if (!settings.IsOpen() && errno == ELOOP)
        return "the settings file " + file + " is a symbolic link";
    struct stat st;
    if (settings.IsOpen() && fstat(settings.Get(), &st) == 0 && st.st_size > SETTINGS_FILE_BOUND)
        return "the settings file " + file + " is larger than " + std::to_string(SETTINGS_FILE_BOUND) + " bytes";
    const std::string lock = file + ".lock";
    if (!OpenPlainFile(lock.c_str()).IsOpen() && errno == EINVAL)
        return NotPlain("the settings lock file", lock);
    return {};
}

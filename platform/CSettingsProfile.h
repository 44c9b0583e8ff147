#pragma once
// The program's settings profile (profile "Kelo", section "Settings"): an INI file. The default
// file is $KELONET_SETTINGS, else Kelo/Kelo.ini in the user's configuration folder; tests point
// it at a temporary file. It is read and written only through the plain-file opener: a pipe, a
// device, a folder or a link at its name, or a file larger than FILE_BOUND, is not read (traced
// once) and every setting answers its default; nothing waits on it.

#include "ProfileSetting.h"
#include "basalt_export.h"

#include <cstdint>
#include <string>

class BASALT_EXPORT CSettingsProfile {
public:
    // The section that holds every value of the program.
    static constexpr const char* SECTION = "Settings";
    // The largest profile read: far above what it holds (see SettingsFileCheck.h).
    static constexpr uint64_t FILE_BOUND = 512 * 1024;

    static void SetFile(const std::string& path);
    static std::string GetFile();

    static std::string ReadString(const std::string& section, const std::string& key,
                                  const std::string& fallback = std::string());
    static int ReadInt(const std::string& section, const std::string& key, int fallback = 0);
    // A value of section "Settings" that a settings table describes, its fallback without a line.
    static std::string Read(const ProfileSetting& setting);
    static int ReadNumber(const ProfileSetting& setting);
    static bool Contains(const std::string& section, const std::string& key);
    static bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    static bool WriteInt(const std::string& section, const std::string& key, int value);
};

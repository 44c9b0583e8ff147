#pragma once
// The settings profile of one test: a file of its own in a temporary folder, the profile used
// before restored when the object goes. `Write` puts lines into section [Settings] as a person
// types them (a value with commas is not quoted).

#include "CSettingsProfile.h"
#include "TestSupport.h"

#include <string>

class ScopedSettingsProfile {
public:
    ScopedSettingsProfile() { CSettingsProfile::SetFile(File()); }
    ~ScopedSettingsProfile() { CSettingsProfile::SetFile(m_previous); }
    ScopedSettingsProfile(const ScopedSettingsProfile&) = delete;
    ScopedSettingsProfile& operator=(const ScopedSettingsProfile&) = delete;

    std::string File() const { return m_folder.file("Kelo.ini"); }
    // Each call of its own length: the profile's cache goes by the file's size and time.
    void Write(const std::string& lines) const { m_folder.write("Kelo.ini", "[Settings]\n" + lines + "\n"); }

private:
    std::string m_previous = CSettingsProfile::GetFile();
    TempProgramFolder m_folder;
};

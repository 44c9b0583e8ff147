#pragma once
// The start's check of the settings profile. During the run, a profile that is no plain file is
// not read and every setting answers its default, and one that is refused at a write's lock file
// `<file>.lock` is not written: at the start, both are named and end it instead, before anything
// has started, so that a station never runs on defaults its owner did not mean.

#include "CSettingsProfile.h"

#include <sys/types.h>

#include <string>

// Far above what the file holds (the program's values under 1 KiB, an owner's a few tens of KiB),
// low enough that the start, which reads a file just under it some 30 times, still takes seconds.
constexpr off_t SETTINGS_FILE_BOUND = off_t(CSettingsProfile::FILE_BOUND);

// Empty when the start may go on with the settings file `file`; else the message that ends it: the
// file or its lock file is not a plain file (a pipe, a device or a folder), or the file is larger
// than SETTINGS_FILE_BOUND, or is a symbolic link. A file not there yet is a first start.
std::string CheckSettingsFile(const std::string& file);

#pragma once
// The start's check of the settings profile. The profile is read and written by name all through
// the run, its whole file each time, and a write takes its lock file `<file>.lock` by name: a pipe
// at either name would block the start for good, and a huge file would hold it for minutes. Both
// are looked at once, before anything has started.

#include <sys/types.h>

#include <string>

// Far above what the file holds (the program's values under 1 KiB, an owner's a few tens of KiB),
// low enough that the start, which reads a file just under it some 30 times, still takes seconds.
constexpr off_t SETTINGS_FILE_BOUND = 512 * 1024;

// Empty when the start may go on with the settings file `file`; else the message that ends it: the
// file or its lock file is not a plain file (a pipe, a device or a folder), or the file is larger
// than SETTINGS_FILE_BOUND. A file not there yet is a first start.
std::string CheckSettingsFile(const std::string& file);

#pragma once
// Folder listings of the FTP server, built in memory: one entry per line, each ended by CR LF.

#include <cstdint>
#include <ctime>
#include <string>

class CFtpRoot;

struct FtpListEntry {
    std::string name;
    bool directory = false;
    bool readOnly = false;
    uint64_t size = 0;
    time_t modified = 0;
};

// One line of the long form (without its line end). Times are shown in UTC; the year replaces
// hour and minute when it is not `currentYear`.
std::string FtpLongEntry(const FtpListEntry& entry, int currentYear);

// The listing of a folder inside the root, long form or names only, sorted by name. Entries
// whose links lead outside the root, or nowhere, are left out. False when the folder can not
// be read.
bool FtpBuildListing(const CFtpRoot& root, const std::string& folder, bool longForm, std::string& listing);

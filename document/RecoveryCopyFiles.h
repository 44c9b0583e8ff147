#pragma once
// The files a recovery copy may be written to, and how a start finds copies of earlier runs. The
// copy's usual name is "<title>.recovery.pn"; when that name can not be written, the copy takes a
// name of its own, "<title>.recovery.XXXXXX.pn", made exclusively so that nothing standing there
// before is ever written through, and cut from the title when the title leaves no room for it.

#include "CProjectArchive.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace RecoveryCopyFiles {

// The usual name of the copy of the project titled `title` in `folder`.
std::string UsualName(const std::string& folder, const std::string& title);

// Makes an empty owner-only file under a name of its own in `folder`, to be replaced by the copy;
// its path, or empty when the folder takes no new file (errno tells why). A title too long for the
// name and the writer's temporary name beside it is cut, at a whole UTF-8 character.
std::string MakeOwnName(const std::string& folder, const std::string& title);

// Packs Temp leniently (PackTempFolder with `leftOut`) into the copy's usual name; when that can
// not be written, under a name of its own beside it, then in the program folder. The path written,
// or empty.
std::string Pack(const std::string& usual, const std::string& title, std::vector<LeftOutFile>& leftOut);

// Most copies under names of their own kept for one title in one folder.
constexpr size_t OWN_NAMES_KEPT = 5;

// Holds the copies under names of their own of `title` beside `landed` (just written) to
// OWN_NAMES_KEPT: past it, the oldest one written at or before `named` (the newest copy a start
// has named in the log pane) is removed. What the log pane is to say, or empty: the copy removed,
// or that the bound is passed with none named yet (then none is removed).
std::string KeepOwnNames(const std::string& landed, const std::string& title, int64_t named);

// Removes a file MakeOwnName made when no copy replaced it: only while it is still empty.
void RemoveUnused(const std::string& path);

// A copy to name: its path, which file it is, and when it was last written.
struct Found {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t modified = 0;  // nanoseconds since the epoch
};

// The copies a start names: `remembered` (the one the settings name; named whether or not it is
// still there) first, then the non-empty regular files named as copies ("*.recovery.pn",
// "*.recovery.XXXXXX.pn") in the folders and written after `since`; each file once, however many
// of the folders are one.
std::vector<Found> CopiesToName(const std::string& remembered, const std::vector<std::string>& folders, int64_t since);

}  // namespace RecoveryCopyFiles

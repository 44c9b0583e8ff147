#pragma once
// A project file on disk is a zip archive of the temporary folder "Temp": packed when the
// document is saved, unpacked when a project or a resource file is opened.

#include "wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CModule;

// Longest entry name read or written (longer names are refused, never cut).
constexpr size_t ARCHIVE_NAME_LIMIT = 4095;
// An extraction that would write more than this fails.
constexpr uint64_t ARCHIVE_EXTRACT_LIMIT = uint64_t(1) << 30;
// Most entries an archive holds. The classic end record counts in 16 bits, and a count of 65,535
// there means "see the ZIP64 record": minizip writes 0xFFFF at 65,535 entries but its ZIP64 record
// only above that, so its reader walks past the directory. Archives stay within the classic record,
// which every reader opens.
constexpr size_t ARCHIVE_ENTRY_LIMIT = 65534;

// The bounds an open holds a project archive to. What the program writes, it opens: every archive
// it packs is held to the same bounds before it replaces anything.
struct ArchiveBounds {
    uint64_t unpacked = ARCHIVE_EXTRACT_LIMIT;  // bytes of all entries together
    size_t name = ARCHIVE_NAME_LIMIT;           // characters of one entry's name, below the folder unpacked into
    size_t entries = ARCHIVE_ENTRY_LIMIT;       // entries of the archive
};

// Unpacks every entry into "Temp". The archive path is made full below the program folder, or
// below the module's folder. Names that would leave "Temp" are skipped. FALSE when the archive
// cannot be opened or closed, when an entry cannot be read or written completely, or when the
// program is being stopped (StopRequested, asked before an entry and within one).
BOOL ExtractArchive(CModule* module, const char* archivePath, const char* expectedComment,
                    const ArchiveBounds& bounds = {});

// A file that a pack left out, and why.
struct LeftOutFile {
    std::string path;
    std::string reason;
};

// Writes the archive of the whole of "Temp" (comment "ARCHIV") to the path, made full as above.
// The previous archive is replaced only when the new one is complete, and only when it is a
// regular file. Partial files (CPartialFile::IsPartialFileName) are never packed. `systemError`
// receives the system's error number of a failed write (ENOSPC for a full disk), or 0. The archive
// is held to `bounds` (what an open accepts) before anything is written: a file that can not be
// packed (unreadable, a name over the bound, gone) or a folder that can not be listed fails the
// archive, and so do more files than the entries' bound or files that together unpack to more than
// the bytes' bound; `refusal` then receives why (the bound and the largest folders or files). With
// `leftOut` such a file or folder is left out instead and added there: the folders of Temp with
// the most files until the rest fits the entries, then the largest files until it fits the bytes
// (main.pn and mainp.pn last); only the archive itself can fail. The name bound is counted from
// Temp's full path, as the open makes it.
BOOL PackTempFolder(CModule* module, const char* archivePath, int* systemError = nullptr,
                    std::vector<LeftOutFile>* leftOut = nullptr, std::string* refusal = nullptr,
                    const ArchiveBounds& bounds = {});

// The bytes of the files a pack of "Temp" would take now, all of them.
uint64_t TempFolderSize();

// Whether the file opens as a zip archive at all (whatever its entries hold).
bool IsZipArchive(const std::string& fsPath);

/*
 * Builds FTP folder listings in memory: FtpBuildListing reads each entry with lstat, keeps links
 * only when their target lies inside the root, sorts by name and joins the lines with CR LF,
 * either bare names or FtpLongEntry lines, whose permissions come from ModeText.
 */
#include "FtpListing.h"

#include "FtpRoot.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string ModeText(const FtpListEntry& entry)
{
    // Directories get all bits; a file gets execute bits only when its name ends in .EXE, in any
    // case.
    std::string mode = "-rw-rw-rw-";
    if (entry.directory)
        mode = "drwxrwxrwx";
    else if (entry.name.size() >= 4 && strcasecmp(entry.name.c_str() + entry.name.size() - 4, ".EXE") == 0)
        mode = "-rwxrwxrwx";
    // Indexes 2, 5 and 8 are the write bits: "-rw-rw-rw-" becomes "-r--r--r--" when the owner
    // lacks write permission.
    if (entry.readOnly)
        mode[2] = mode[5] = mode[8] = '-';
    return mode;
}

int CurrentLocalYear()
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Reads one folder entry; false when it is to be left out.
bool ReadEntry(const CFtpRoot& root, const std::string& folder, const char* name, FtpListEntry& entry)
{
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    // A link shows its target's type, size and time; a dangling link, or one resolving outside the
    // root, fails here and is skipped.
    if (S_ISLNK(st.st_mode)) {
        std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
        if (!real || !root.Contains(real.get()) || ::stat(real.get(), &st) != 0)
            return false;
    }
    entry.name = name;
    entry.directory = S_ISDIR(st.st_mode);
    entry.readOnly = (st.st_mode & S_IWUSR) == 0;
    entry.size = uint64_t(st.st_size);
    entry.modified = st.st_mtim.tv_sec;
    return true;
}

struct FolderCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::string FtpLongEntry(const FtpListEntry& entry, int currentYear)
{
    struct tm utc {};
    gmtime_r(&entry.modified, &utc);
    char when[16];
    // Both forms are five characters wide so the columns line up: 9:05 gives " 9:05", another year
    // gives a space and four digits.
    if (utc.tm_year + 1900 == currentYear)
        snprintf(when, sizeof when, "%2d:%02d", utc.tm_hour, utc.tm_min);
    else
        snprintf(when, sizeof when, " %04d", utc.tm_year + 1900);
    char head[128];
    snprintf(head, sizeof head, "%s   1 %8s %8s   %-10llu %s %2d %s ", ModeText(entry).c_str(), "owner   ",
             "group   ", static_cast<unsigned long long>(entry.size), kMonths[utc.tm_mon], utc.tm_mday, when);
    return head + entry.name;
}

bool FtpBuildListing(const CFtpRoot& root, const std::string& folder, bool longForm, std::string& listing)
{
    std::unique_ptr<DIR, FolderCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return false;
    std::vector<FtpListEntry> entries;
    while (dirent* item = ::readdir(dir.get())) {
        const std::string name = item->d_name;
        FtpListEntry entry;
        if (name != "." && name != ".." && ReadEntry(root, folder, item->d_name, entry))
            entries.push_back(std::move(entry));
    }
    // Byte order, so upper-case names sort before lower-case ones.
    std::sort(entries.begin(), entries.end(),
              [](const FtpListEntry& a, const FtpListEntry& b) { return a.name < b.name; });
    const int year = CurrentLocalYear();
    // Cleared only once the folder has opened, so a failed listing leaves the caller's text
    // unchanged; the year is taken once for all entries.
    listing.clear();
    for (const auto& entry : entries)
        listing += (longForm ? FtpLongEntry(entry, year) : entry.name) + "\r\n";
    return true;
}

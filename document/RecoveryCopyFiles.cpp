/*
 * Chooses the files a recovery copy is packed into and gathers the copies of earlier runs at
 * start. Pack tries the usual name, then an own name made exclusively with mkostemps beside it and
 * in the program folder, and removes the empty placeholder again when packing into it fails.
 * KeepOwnNames removes at most one old own-named copy of a title per call; CopiesToName lists the
 * remembered copy and newer copies, each file once. Look is the shared test: a non-empty regular
 * file, checked with lstat, so links are not followed.
 */
#include "RecoveryCopyFiles.h"

#include "UniqueFd.h"
#include "basalt.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace RecoveryCopyFiles {

namespace {

constexpr const char USUAL_END[] = ".recovery.pn";
constexpr const char OWN_END[] = ".recovery.XXXXXX.pn";
// mkostemps is given a suffix length of 3, so the six X before ".pn" are the ones it replaces.
constexpr int OWN_SUFFIX = 3;  // ".pn" follows the letters mkstemps fills in
// The archive is written beside the copy as "<copy>.XXXXXX.tmp" and renamed over it.
constexpr size_t WRITER_SUFFIX = sizeof(".XXXXXX.tmp") - 1;

// The title as long as a copy's own name leaves room for, cut at a whole UTF-8 character.
std::string TitleForOwnName(const std::string& title)
{
    // Room is NAME_MAX less the own-name ending and the writer's temporary ending, so
    // "<copy>.XXXXXX.tmp" still fits into one name component.
    const size_t room = NAME_MAX - (sizeof(OWN_END) - 1) - WRITER_SUFFIX;
    if (title.size() <= room)
        return title;
    size_t cut = room;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls on a lead byte; when
    // title[room] is the second byte of a two-byte character, cut moves back one and the whole
    // character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80)
        --cut;
    return title.substr(0, cut);
}

bool EndsWith(const std::string& name, const std::string& end)
{
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// "*.recovery.XXXXXX.pn": six letters or digits where the X stand.
bool IsOwnName(const std::string& name)
{
    const std::string end = OWN_END;
    if (name.size() <= end.size())
        return false;
    const size_t at = name.size() - end.size();
    for (size_t i = 0; i < end.size(); ++i) {
        const char c = name[at + i];
        // Where the ending has an X, any letter or digit is accepted; every other position must
        // match the ending exactly.
        if (end[i] == 'X' ? !isalnum(static_cast<unsigned char>(c)) : c != end[i])
            return false;
    }
    return true;
}

bool IsCopyName(const std::string& name)
{
    return EndsWith(name, USUAL_END) || IsOwnName(name);
}

// What stands at `path` when it is a non-empty regular file (never followed through a link).
bool Look(const std::string& path, Found& found)
{
    struct stat st {};
    // A missing path, a link, a directory and an empty file are all not found; empty files are the
    // placeholders that MakeOwnName leaves.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return false;
    found = {path, st.st_dev, st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    return true;
}

}  // namespace

std::string UsualName(const std::string& folder, const std::string& title)
{
    return (fs::path(folder) / (title + USUAL_END)).string();
}

std::string MakeOwnName(const std::string& folder, const std::string& title)
{
    std::string path = (fs::path(folder) / (TitleForOwnName(title) + OWN_END)).string();
    // The descriptor only serves to create the file exclusively; mkostemps rewrites the X in
    // `path` in place, so `path` holds the name that was made.
    const UniqueFd made(mkostemps(path.data(), OWN_SUFFIX, O_CLOEXEC));
    return made.IsOpen() ? path : std::string();
}

void RemoveUnused(const std::string& path)
{
    struct stat st {};
    // Only a regular file that is still empty is removed, so a placeholder that a copy has filled
    // stays.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        unlink(path.c_str());
}

std::string Pack(const std::string& usual, const std::string& title, std::vector<LeftOutFile>& leftOut)
{
    const std::string folder = fs::path(usual).parent_path().string();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (PackTempFolder(nullptr, usual.c_str(), nullptr, &leftOut))
        return usual;
    for (const std::string& elsewhere : {folder, a_GetProgramFolder()}) {
        const std::string own = MakeOwnName(elsewhere, title);
        if (own.empty()) {
            TRACE("no recovery copy can be made in %s: %s\n", elsewhere.c_str(), strerror(errno));
            continue;
        }
        TRACE("the recovery copy %s could not be written; %s is tried\n", usual.c_str(), own.c_str());
        if (PackTempFolder(nullptr, own.c_str(), nullptr, &leftOut))
            return own;
        RemoveUnused(own);
    }
    return {};
}

std::string KeepOwnNames(const std::string& landed, const std::string& title, int64_t named)
{
    const fs::path folder = fs::path(landed).parent_path();
    const std::string start = TitleForOwnName(title);
    std::vector<Found> copies;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    while (const dirent* entry = listing ? readdir(listing.get()) : nullptr) {
        const std::string name = entry->d_name;
        Found found;
        // Counts only own names of exactly this (possibly cut) title: same prefix and length, so a
        // longer title sharing the prefix is left out.
        if (IsOwnName(name) && name.size() == start.size() + sizeof(OWN_END) - 1 && name.rfind(start, 0) == 0 &&
            Look((folder / name).string(), found))
            copies.push_back(found);
    }
    if (copies.size() <= OWN_NAMES_KEPT)
        return {};
    // Oldest first, so find_if picks the oldest copy written at or before `named` that is not the
    // one just written.
    std::sort(copies.begin(), copies.end(), [](const Found& a, const Found& b) { return a.modified < b.modified; });
    const auto oldest = std::find_if(copies.begin(), copies.end(),
                                     [&](const Found& copy) { return copy.modified <= named && copy.path != landed; });
    if (oldest == copies.end())
        return std::to_string(copies.size()) + " recovery copies of " + title + " in " + folder.string() +
               ", more than " + std::to_string(OWN_NAMES_KEPT) + ": none is removed, as no start has named any yet";
    if (unlink(oldest->path.c_str()) != 0)
        return "the recovery copy " + oldest->path + " could not be removed: " + strerror(errno);
    return "the recovery copy " + oldest->path + ", named at an earlier start, is removed: at most " +
           std::to_string(OWN_NAMES_KEPT) + " copies of " + title + " are kept";
}

std::vector<Found> CopiesToName(const std::string& remembered, const std::vector<std::string>& folders, int64_t since)
{
    std::vector<Found> copies;
    if (!remembered.empty()) {
        // The remembered path is listed even when Look fails; then its device, inode and time stay
        // zero.
        Found found{remembered};
        Look(remembered, found);
        copies.push_back(found);
    }
    auto known = [&](const Found& found) {
        // Files are matched by device and inode, so a file reached through two folder names is
        // listed once.
        return std::any_of(copies.begin(), copies.end(), [&](const Found& copy) {
            return copy.device == found.device && copy.inode == found.inode;
        });
    };
    for (const std::string& folder : folders) {
        std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
        while (const dirent* entry = listing ? readdir(listing.get()) : nullptr) {
            Found found;
            if (IsCopyName(entry->d_name) && Look((fs::path(folder) / entry->d_name).string(), found) &&
                found.modified > since && !known(found))
                copies.push_back(found);
        }
    }
    return copies;
}

}  // namespace RecoveryCopyFiles

#include "RecoveryCopyFiles.h"

#include "UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace RecoveryCopyFiles {

namespace {

constexpr const char USUAL_END[] = ".recovery.pn";
constexpr const char OWN_END[] = ".recovery.XXXXXX.pn";
constexpr int OWN_SUFFIX = 3;  // ".pn" follows the letters mkstemps fills in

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
    std::string path = (fs::path(folder) / (title + OWN_END)).string();
    const UniqueFd made(mkostemps(path.data(), OWN_SUFFIX, O_CLOEXEC));
    return made.IsOpen() ? path : std::string();
}

void RemoveUnused(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        unlink(path.c_str());
}

std::vector<Found> CopiesToName(const std::string& remembered, const std::vector<std::string>& folders, int64_t since)
{
    std::vector<Found> copies;
    if (!remembered.empty()) {
        Found found{remembered};
        Look(remembered, found);
        copies.push_back(found);
    }
    auto known = [&](const Found& found) {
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

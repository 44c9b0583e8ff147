#include "FolderListing.h"

#include "basalt.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

CStringList ListFolder(const std::string& folder, const std::string& mask)
{
    const std::string combined = folder + mask;
    const size_t separator = combined.find_last_of("/\\");
    const std::string where = separator == std::string::npos ? std::string(".") : combined.substr(0, separator + 1);
    std::string pattern = separator == std::string::npos ? combined : combined.substr(separator + 1);
    if (pattern == "*.*")
        pattern = "*";
    const std::string fsFolder = a_MapPath(where);
    CStringList names;
    DIR* dir = opendir(fsFolder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        struct stat st;
        if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0)
            continue;
        if (fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(dir);
    // The file system's own order differs between file systems (hash order on many): listings
    // come sorted without regard to case, ties by bytes, so that what they fill keeps its order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int folded = strcasecmp(a.c_str(), b.c_str());
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

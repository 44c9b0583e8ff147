#include "CFolderNameIndex.h"

#include "UniqueFd.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>

namespace {

thread_local CFolderNameIndex* t_current = nullptr;

// The name as strcasecmp compares it.
std::string Folded(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        c = char(tolower(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

CFolderNameIndex::CFolderNameIndex() : m_previous(t_current)
{
    t_current = this;
}

CFolderNameIndex::~CFolderNameIndex()
{
    t_current = m_previous;
}

CFolderNameIndex* CFolderNameIndex::Current()
{
    return t_current;
}

std::string CFolderNameIndex::EntryName(int folder, const std::string& name)
{
    struct stat st;
    if (fstat(folder, &st) != 0)
        return name;
    const auto [at, first] = m_folders.try_emplace({st.st_dev, st.st_ino});
    // The first of names that differ only in letter case wins, as a search through the listing
    // would find it.
    if (first)
        ListFolder(folder, [&names = at->second](const char* entry) {
            names.emplace(Folded(entry), entry);
            return true;
        });
    return at->second.emplace(Folded(name), name).first->second;
}

void CFolderNameIndex::ListFolder(int folder, const std::function<bool(const char* name)>& visit)
{
    UniqueFd listing(dup(folder));
    if (!listing.IsOpen())
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listing.Get()), closedir);
    if (!dir)
        return;
    listing.Release();  // the listing closes it
    rewinddir(dir.get());
    while (const dirent* entry = readdir(dir.get()))
        if (!visit(entry->d_name))
            return;
}

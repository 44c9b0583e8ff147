#include "CFolderNameIndex.h"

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

// Every name in the folder, listed through a descriptor of its own; the first of names that
// differ only in letter case wins, as a search through the listing would find it.
void ListInto(int folder, std::unordered_map<std::string, std::string>& names)
{
    const int listing = dup(folder);
    if (listing < 0)
        return;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listing), closedir);
    if (!dir) {
        close(listing);
        return;
    }
    rewinddir(dir.get());
    while (const dirent* entry = readdir(dir.get()))
        names.emplace(Folded(entry->d_name), entry->d_name);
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
    if (first)
        ListInto(folder, at->second);
    return at->second.emplace(Folded(name), name).first->second;
}

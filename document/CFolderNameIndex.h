#pragma once
// The names in folders with their letter case folded, for a run of opens that create what they
// name below one folder (an archive being unpacked). A folder is listed once, when a name is first
// missing from it, and each name the run makes is added as it is made; so a name that differs from
// an existing one only in letter case still finds it, at the cost of a look-up, not of a listing.
//
// While an index lives, l_FileOpen on the thread that made it looks missing names up in it. The
// index assumes that nothing else adds to or renames in those folders meanwhile.

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

class CFolderNameIndex {
public:
    CFolderNameIndex();
    ~CFolderNameIndex();
    CFolderNameIndex(const CFolderNameIndex&) = delete;
    CFolderNameIndex& operator=(const CFolderNameIndex&) = delete;

    // The index that l_FileOpen on this thread uses; null when none lives.
    static CFolderNameIndex* Current();

    // The entry of the open `folder` that the missing `name` means: one that differs only in letter
    // case (the first the folder listed), else `name` itself, which is then taken as made.
    std::string EntryName(int folder, const std::string& name);

    // Calls `visit` with each name in the open `folder`, listed through a descriptor of its own,
    // until it returns false.
    static void ListFolder(int folder, const std::function<bool(const char* name)>& visit);

private:
    // Folded name -> the name in the folder.
    using Names = std::unordered_map<std::string, std::string>;

    std::map<std::pair<dev_t, ino_t>, Names> m_folders;
    CFolderNameIndex* m_previous;
};

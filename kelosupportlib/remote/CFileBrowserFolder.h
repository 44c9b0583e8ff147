#pragma once
// The folders a file browser walks: the start folder set by its `dir` keyword, the current
// folder below it and the current folder's entries in the order the system delivers them. ".."
// goes up, never above the start folder; an entry is entered or handed on only where it lies in
// the start folder with its links followed, so a link leads nowhere outside. Names holding a
// carriage return or a line feed are not listed (they would split the lines that hand them on).
// No widgets.

#include <string>
#include <vector>

struct FILEBROWSERENTRY {
    std::string name;
    bool folder = false;
};

class CFileBrowserFolder {
public:
    // Starts over in `folder` (a trailing '/' is dropped) and reads its entries.
    void SetStart(const std::string& folder);
    const std::string& Start() const { return m_start; }
    const std::string& Folder() const { return m_folder; }
    // The current folder below the start folder ("sub/deeper"); empty at the start folder.
    std::string Below() const;
    const std::vector<FILEBROWSERENTRY>& Entries() const { return m_entries; }

    // Enters the folder entry `index` (".." goes up); false, and nothing changes, for a file, an
    // index out of range, ".." at the start folder or a folder outside the start folder.
    bool Enter(size_t index);
    // The path of entry `index`: the folder, '/' and the entry's name.
    std::string PathOf(size_t index) const;
    // Whether entry `index`, its links followed, is the start folder or lies in it.
    bool IsInside(size_t index) const;

    // The entries of `folder`: every name but "." (so ".." too), in the system's order; none
    // when the folder cannot be read.
    static std::vector<FILEBROWSERENTRY> ScanDirectory(const std::string& folder);

private:
    void Read();

    std::string m_start;
    std::string m_realStart;  // the start folder with its links followed; empty when it does not exist
    std::string m_folder;
    std::vector<FILEBROWSERENTRY> m_entries;
};

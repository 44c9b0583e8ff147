#pragma once
// The folder the FTP server serves. Maps client paths to file-system paths and refuses every
// path that leads outside it, through ".." or through links.

#include <optional>
#include <string>

struct FtpTarget {
    std::string path;  // links followed: what a read opens
    std::string entry; // the last name not followed: what a delete, a rename or an upload acts on
    bool isRoot = false;
};

class CFtpRoot {
public:
    // The folder is resolved once (links, "..") and must exist.
    explicit CFtpRoot(const std::string& folder);

    bool IsValid() const { return !m_folder.empty(); }
    const std::string& Folder() const { return m_folder; }

    // Maps a resolved client path ("\a\b", see FtpResolvePath) to the file system. Names that do
    // not exist yet are taken as they stand; a link on the way is followed and must stay inside.
    // Nothing when the path leaves the folder or a link cannot be resolved.
    std::optional<FtpTarget> Resolve(const std::string& clientPath) const;

    // True when a resolved file-system path lies inside the folder (or is the folder).
    bool Contains(const std::string& realPath) const;

private:
    std::optional<std::string> FollowLink(const std::string& link) const;

    std::string m_folder;
};

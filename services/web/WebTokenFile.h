#pragma once
// The token files in the program folder (Tokens, and Tokens.used beside it), read and written as
// files that decide who may come in: only a plain file that no one but its owner may read or
// write is read; a link, a pipe, a device or a folder at the name is refused, never opened for a
// wait and never written through. A file is written whole under a name of its own beside it, mode
// 0600, and renamed into place, so that a reader finds the old file or the new one, never a part.

#include <sys/types.h>

#include <ctime>
#include <string>

// What stands at a file's name now. Two stamps differ when the file was replaced (its inode),
// written (size, modification time to the nanosecond) or had its mode changed (change time).
struct WebTokenFileStamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static WebTokenFileStamp Of(const std::string& path);
    bool operator==(const WebTokenFileStamp& other) const;
    bool operator!=(const WebTokenFileStamp& other) const { return !(*this == other); }
};

// The bound of a token file: some thousands of tokens.
constexpr size_t WEB_TOKEN_FILE_BOUND = size_t(1) << 20;

// The file Tokens in the program folder.
std::string WebTokenFilePath();
// The file of the tokens' last uses beside the file of tokens `tokens`.
std::string WebTokenUsesPath(const std::string& tokens);

// "" with the file's text in `text` (none for a file that is not there), or why it is refused
// ("is a symbolic link", "may be read by others (mode 0644): ...", "is larger than ...").
std::string ReadWebTokenFile(const std::string& path, std::string& text);
// "" when `text` stands at `path` now, or why not (nothing changed then).
std::string WriteWebTokenFile(const std::string& path, const std::string& text);

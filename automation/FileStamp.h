#pragma once
// What tells that a file changed: its modification time with nanoseconds and its size. Access
// times are no use (relatime, noatime), and whole seconds miss edits within the same second.

#include <cstdint>
#include <string>

struct FileStamp {
    bool exists = false;  // false: the file's status could not be read, or it is no regular file
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    int64_t size = 0;

    static FileStamp Of(const std::string& fsPath);
    bool operator==(const FileStamp& other) const = default;
};

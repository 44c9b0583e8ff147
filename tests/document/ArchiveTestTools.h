#pragma once
// Helpers of the archive and reader tests: real command-line tools, files and folder listings.

#include "TestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace archivetest {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its output (stdout and stderr) and exit status.
inline std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

inline std::string ZipTool(const std::string& arguments)
{
    // The system's interpreter starts much faster than a version manager's wrapper.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    return Shell(std::string(python) + " " + Quote(std::string(KELONET_SOURCE_DIR) + "/tests/document/zip_tool.py") + " " + arguments);
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Every file and link below the folder, as paths relative to it with '/'.
inline std::set<std::string> FilesBelow(const std::string& folder)
{
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_directory() || it->is_symlink())
            files.insert(fs::relative(it->path(), folder).string());
    }
    return files;
}

inline time_t ModifiedTime(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtime;
}

inline mode_t Permissions(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The names of the archive's entries.
inline std::set<std::string> EntryNames(const std::string& archive)
{
    std::set<std::string> names;
    std::istringstream lines(ZipTool("names " + Quote(archive)));
    for (std::string name; std::getline(lines, name);)
        names.insert(name);
    return names;
}

}  // namespace archivetest

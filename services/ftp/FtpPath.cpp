/*
 * Normalises FTP paths into the server's internal form, components joined by backslashes with a
 * leading one: both slash kinds split components, "." and empty ones drop, and ".." removes the
 * previous one but never climbs above the root.
 */
#include "FtpPath.h"

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

void AddComponents(std::vector<std::string>& parts, const std::string& text)
{
    size_t start = 0;
    // `<=` lets a trailing separator give a last empty component, which is dropped.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        std::string name = text.substr(start, end - start);
        if (name == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!name.empty() && name != ".") {
            parts.push_back(std::move(name));
        }
        start = end + 1;
    }
}

} // namespace

std::vector<std::string> FtpSplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    AddComponents(parts, path);
    return parts;
}

std::optional<std::string> FtpResolvePath(const std::string& current, const std::string& argument)
{
    if (argument.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    // A relative argument starts from `current`, e.g. "\a\b" with "../c" gives "\a\c".
    if (argument.empty() || !IsSeparator(argument.front()))
        parts = FtpSplitPath(current);
    AddComponents(parts, argument);
    // Empty parts mean the root.
    if (parts.empty())
        return std::string(1, '\\');
    std::string path;
    for (const auto& name : parts) {
        path += '\\';
        path += name;
    }
    if (path.size() > kFtpMaxPath)
        return std::nullopt;
    return path;
}

std::string FtpDisplayPath(const std::string& path)
{
    std::string shown = path;
    for (char& c : shown)
        if (c == '\\')
            c = '/';
    return shown;
}

/*
 * Maps client paths into the served folder by walking them one name at a time with lstat. Each
 * link met on the way is resolved with realpath and must pass Contains before the walk goes on.
 * The constructor keeps the folder's real path only when it is a directory; otherwise m_folder
 * stays empty and every Contains and Resolve call fails.
 */
#include "FtpRoot.h"

#include "FtpPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : std::string();
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Keeps a root folder from giving a double slash: "/" and "a" join to "/a".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

CFtpRoot::CFtpRoot(const std::string& folder)
{
    struct stat st {};
    std::string real = RealPath(folder);
    if (!real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        m_folder = real;
}

bool CFtpRoot::Contains(const std::string& realPath) const
{
    if (m_folder.empty() || realPath.empty())
        return false;
    if (m_folder == "/")
        return realPath.front() == '/';
    // The '/' after the prefix keeps "/srv/ftp2" from counting as inside "/srv/ftp".
    return realPath == m_folder
        || (realPath.compare(0, m_folder.size(), m_folder) == 0 && realPath[m_folder.size()] == '/');
}

std::optional<std::string> CFtpRoot::FollowLink(const std::string& link) const
{
    std::string real = RealPath(link);
    if (!Contains(real))
        return std::nullopt;
    return real;
}

std::optional<FtpTarget> CFtpRoot::Resolve(const std::string& clientPath) const
{
    if (m_folder.empty())
        return std::nullopt;
    const auto names = FtpSplitPath(clientPath);
    FtpTarget target;
    target.path = target.entry = m_folder;
    target.isRoot = names.empty();
    std::string folder = m_folder;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::string candidate = Join(folder, names[i]);
        struct stat st {};
        // lstat rather than stat, so that a link is seen as a link and not as what it points to.
        if (::lstat(candidate.c_str(), &st) != 0) {
            // Errors other than a missing name, such as EACCES, refuse the whole path.
            if (errno != ENOENT && errno != ENOTDIR)
                return std::nullopt;
            // Missing from here on: no link can lie on the rest of the way.
            for (size_t j = i + 1; j < names.size(); ++j)
                candidate = Join(candidate, names[j]);
            target.path = target.entry = candidate;
            return target;
        }
        std::string next = candidate;
        if (S_ISLNK(st.st_mode)) {
            auto followed = FollowLink(candidate);
            if (!followed)
                return std::nullopt;
            next = *followed;
        }
        // For a final link, entry is the link itself and path is its target, so a delete removes
        // the link and a read opens the file it points to.
        if (last) {
            target.entry = candidate;
            target.path = next;
        }
        folder = next;
    }
    return target;
}

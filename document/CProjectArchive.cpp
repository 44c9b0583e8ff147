#include "CProjectArchive.h"

#include "CBoundedRead.h"
#include "CFolderNameIndex.h"
#include "CPartialFile.h"
#include "CUnzipFile.h"
#include "CZipWriter.h"
#include "FileHelpers.h"
#include "PlainFile.h"
#include "ProgressSignal.h"
#include "StopCheck.h"
#include "basalt.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr size_t COPY_BLOCK = 16384;

std::string FullArchivePath(CModule* module, const char* archivePath)
{
    if (module)
        return a_MakeFullPathName(GetModuleFolder(module).c_str(), archivePath);
    std::string path = archivePath;
    a_MakeFullPathName2(path);
    return path;
}

std::string TempFolder()
{
    std::string folder = "Temp";
    a_MakeFullPathName2(folder);
    return folder;
}

// The bounds as they apply below `folder`: a name leaves room for the folder's full path before it,
// so that the path an open makes of it stays within PATH_MAX.
ArchiveBounds Below(const std::string& folder, ArchiveBounds bounds)
{
    const size_t room = size_t(PATH_MAX - 1) > folder.size() + 1 ? size_t(PATH_MAX - 1) - folder.size() - 1 : 0;
    bounds.name = std::min(bounds.name, room);
    return bounds;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The entry's DOS date and time are local time.
time_t LocalTime(const tm_unz& date)
{
    struct tm local {};
    local.tm_year = int(date.tm_year) - 1900;
    local.tm_mon = int(date.tm_mon);
    local.tm_mday = int(date.tm_mday);
    local.tm_hour = int(date.tm_hour);
    local.tm_min = int(date.tm_min);
    local.tm_sec = int(date.tm_sec);
    local.tm_isdst = -1;
    return mktime(&local);
}

// Unpacks the entries of one archive into the destination folder.
class ArchiveExtractor {
public:
    ArchiveExtractor(CUnzipFile& zip, std::string archive, std::string destination, const ArchiveBounds& bounds)
        : m_zip(zip), m_archive(std::move(archive)), m_destination(std::move(destination)), m_bounds(bounds)
    {
    }

    // False when the extraction must fail.
    bool ExtractCurrent();

private:
    bool CopyEntry(const std::string& name, FILE* file);

    CUnzipFile& m_zip;
    std::string m_archive;
    std::string m_destination;
    ArchiveBounds m_bounds;
    uint64_t m_written = 0;
};

bool ArchiveExtractor::ExtractCurrent()
{
    unz_file_info64 info{};
    std::vector<char> nameBuffer(m_bounds.name + 1, '\0');
    int result = unzGetCurrentFileInfo64(m_zip.Get(), &info, nameBuffer.data(), uLong(nameBuffer.size()), nullptr, 0,
                                         nullptr, 0);
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile %s in unzGetCurrentFileInfo\n", result, m_archive.c_str());
        return false;
    }
    if (info.size_filename > m_bounds.name) {
        TRACE("entry name longer than %zu characters refused\n", m_bounds.name);
        return false;
    }
    const std::string name(nameBuffer.data(), info.size_filename);
    TRACE("%s (%llu)\n", name.c_str(), static_cast<unsigned long long>(info.uncompressed_size));
    if (!name.empty() && IsSeparator(name.back()))
        return true;  // folders arrive with their files
    if (!a_IsSafeRelativePath(name) || name.find('\0') != std::string::npos) {
        TRACE("entry %s would leave the temporary folder: skipped\n", name.c_str());
        return true;
    }
    if (info.uncompressed_size > m_bounds.unpacked - m_written) {
        TRACE("archive unpacks to more than %llu bytes: refused\n", static_cast<unsigned long long>(m_bounds.unpacked));
        return false;
    }
    result = m_zip.OpenEntry();
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile in unzOpenCurrentFile\n", result);
        return false;
    }
    FilePtr file(l_FileOpen(m_destination.c_str(), name.c_str(), "w+b"));
    if (!file) {
        TRACE("fopen\n");
        return false;
    }
    if (!CopyEntry(name, file.get()))
        return false;
    // The entry's time becomes the file's modification and access time.
    const time_t stamp = LocalTime(info.tmu_date);
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    if (futimens(fileno(file.get()), times) != 0)
        TRACE("can not set the time of %s: %s\n", name.c_str(), strerror(errno));
    if (fclose(file.release()) != 0) {
        TRACE("can not write %s: %s\n", name.c_str(), strerror(errno));
        return false;
    }
    result = m_zip.CloseEntry();
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile in unzCloseCurrentFile\n", result);
        return false;
    }
    return true;
}

bool ArchiveExtractor::CopyEntry(const std::string& name, FILE* file)
{
    int readError = 0;
    CBoundedRead reading(name, m_bounds.unpacked - m_written, [&](char* buffer, size_t size) {
        const int got = unzReadCurrentFile(m_zip.Get(), buffer, unsigned(size));
        readError = got < 0 ? got : 0;
        return ssize_t(got);
    });
    std::vector<char> block(COPY_BLOCK);
    while (const size_t got = reading.Read(block.data(), block.size())) {
        if (fwrite(block.data(), 1, got, file) != got || fflush(file) != 0) {
            TRACE("can not write %s: %s\n", name.c_str(), strerror(errno));
            return false;
        }
    }
    m_written += reading.Total();
    switch (reading.GetState()) {
    case CBoundedRead::State::AtEnd:
        return true;
    case CBoundedRead::State::OverBound:
        TRACE("archive unpacks to more than %llu bytes: refused\n",
              static_cast<unsigned long long>(m_bounds.unpacked));
        return false;
    case CBoundedRead::State::Failed:
        TRACE("error %d with zipfile in unzReadCurrentFile (%s)\n", readError, name.c_str());
        return false;
    default:
        return false;
    }
}

// Creates the temporary folder owner-only when it is missing.
bool EnsureFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    TRACE("can not create %s: %s\n", folder.c_str(), strerror(errno));
    return false;
}

// A file of Temp that a pack would take.
struct TempFile {
    std::string path;
    std::string entryName;
    uint64_t size;
};

uint64_t SaturatingSum(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Packs the files below a folder. A strict packer fails on a file that it can not take; a lenient
// one leaves the file out and names it, and fails only when the archive can not be written.
// Without an archive it packs nothing and lists the files it would take, with their sizes.
class FolderPacker {
public:
    FolderPacker(CZipWriter* archive, std::vector<LeftOutFile>* leftOut, const ArchiveBounds& bounds)
        : m_archive(archive), m_leftOut(leftOut), m_bounds(bounds)
    {
    }

    bool AddFolder(const std::string& folder, const std::string& prefix);
    // A file whose reading failed after its entry began: this archive is spoilt, one without the
    // file may be written.
    const LeftOutFile& Spoilt() const { return m_spoilt; }
    // The file a strict packer failed on, and why.
    const LeftOutFile& Refused() const { return m_refused; }
    const std::vector<TempFile>& Listed() const { return m_listed; }

private:
    bool AddOpenFolder(UniqueFd dir, const std::string& folder, const std::string& prefix);
    bool AddFile(int folder, const std::string& name, const std::string& path, const std::string& entryName);
    bool CopyFile(int fd, const std::string& path);
    // The file can not be taken: false for a strict packer; a lenient one notes it and goes on.
    bool LeaveOut(const std::string& path, const std::string& reason);
    bool IsLeftOut(const std::string& path) const;
    bool NotListed(const std::string& folder);

    CZipWriter* m_archive;
    std::vector<LeftOutFile>* m_leftOut;
    ArchiveBounds m_bounds;
    uint64_t m_packed = 0;
    LeftOutFile m_spoilt;
    LeftOutFile m_refused;
    std::vector<TempFile> m_listed;
};

std::string PastBound(uint64_t bound)
{
    return "the archive would unpack to more than " + std::to_string(bound) + " bytes";
}

bool FolderPacker::LeaveOut(const std::string& path, const std::string& reason)
{
    if (!m_leftOut) {
        m_refused = {path, reason};
        return false;
    }
    TRACE("%s left out: %s\n", path.c_str(), reason.c_str());
    m_leftOut->push_back({path, reason});
    return true;
}

bool FolderPacker::IsLeftOut(const std::string& path) const
{
    return m_leftOut && std::any_of(m_leftOut->begin(), m_leftOut->end(),
                                    [&](const LeftOutFile& file) { return file.path == path; });
}

// Packs the plain file `name` of the open folder; a link, pipe or device put there since the
// folder was listed is refused by its descriptor and left out.
bool FolderPacker::AddFile(int folder, const std::string& name, const std::string& path, const std::string& entryName)
{
    if (entryName.size() > m_bounds.name) {
        TRACE("name longer than %zu characters: %s\n", m_bounds.name, path.c_str());
        return LeaveOut(path, "name longer than " + std::to_string(m_bounds.name) + " characters");
    }
    const UniqueFd fd = OpenPlainFileAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW);
    if (!fd.IsOpen() && errno == EINVAL)
        return true;  // swapped for what is not a plain file since it was listed: not packed, as such
    struct stat st {};
    if (!fd.IsOpen() || fstat(fd.Get(), &st) != 0) {
        const int error = errno;
        TRACE("can not read %s: %s\n", path.c_str(), strerror(error));
        return LeaveOut(path, strerror(error));
    }
    if (!m_archive) {
        m_listed.push_back({path, entryName, uint64_t(st.st_size)});
        return true;
    }
    // The files were held to the bound before; one that has grown since is left out here.
    if (uint64_t(st.st_size) > m_bounds.unpacked - m_packed)
        return LeaveOut(path, PastBound(m_bounds.unpacked));
    if (!m_archive->BeginEntry(entryName, st.st_mtime) || !CopyFile(fd.Get(), path) || !m_archive->EndEntry())
        return false;
    TRACE("Adding %s\n", entryName.c_str());
    return true;
}

// Copies the file into the open entry; a file that fails here spoils the archive.
bool FolderPacker::CopyFile(int fd, const std::string& path)
{
    CBoundedRead reading(path, m_bounds.unpacked - m_packed, fd);
    std::vector<char> block(COPY_BLOCK);
    while (const size_t got = reading.Read(block.data(), block.size())) {
        if (!m_archive->Write(block.data(), got))
            return false;
    }
    switch (reading.GetState()) {
    case CBoundedRead::State::AtEnd:
        m_packed += reading.Total();
        return true;
    case CBoundedRead::State::Failed:
        m_spoilt = {path, strerror(errno)};
        TRACE("can not read %s: %s\n", path.c_str(), m_spoilt.reason.c_str());
        return false;
    case CBoundedRead::State::OverBound:
        m_spoilt = {path, PastBound(m_bounds.unpacked)};
        return false;
    default:
        return false;
    }
}

bool FolderPacker::AddFolder(const std::string& folder, const std::string& prefix)
{
    UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) {
        TRACE("can not list %s: %s\n", folder.c_str(), strerror(errno));
        return false;
    }
    return AddOpenFolder(std::move(dir), folder, prefix);
}

// Adds the plain files below the open folder `dir` (named `folder` in traces). Partial files, of
// this archive or left by a write that was ended, are never packed. What is not packed is named
// once, by the listing that comes before the pack.
bool FolderPacker::AddOpenFolder(UniqueFd dir, const std::string& folder, const std::string& prefix)
{
    const int dirFd = dir.Get();
    DIR* listing = fdopendir(dirFd);
    if (!listing)
        return NotListed(folder);
    dir.Release();
    std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, closedir);
    errno = 0;
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        const std::string path = folder + "/" + name;
        if (name == "." || name == ".." || IsLeftOut(path))
            continue;
        if (CPartialFile::IsPartialFileName(name)) {
            if (!m_archive)
                TRACE("%s has the form of a partial file: not packed\n", path.c_str());
            continue;
        }
        const std::string entryName = prefix.empty() ? name : prefix + "\\" + name;
        struct stat st {};
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            TRACE("can not read %s: %s\n", path.c_str(), strerror(error));
            if (!LeaveOut(path, strerror(error)))
                return false;
        } else if (S_ISDIR(st.st_mode)) {
            UniqueFd sub(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!(sub.IsOpen() ? AddOpenFolder(std::move(sub), path, entryName) : NotListed(path)))
                return false;
        } else if (!S_ISREG(st.st_mode)) {
            if (!m_archive)
                TRACE("%s is not a plain file: not packed\n", path.c_str());
        } else if (!AddFile(dirFd, name, path, entryName)) {
            return false;
        }
        errno = 0;
    }
    return errno == 0 || NotListed(folder);
}

// The folder (or the rest of it) can not be listed: left out like a file that can not be read.
bool FolderPacker::NotListed(const std::string& folder)
{
    const int error = errno;
    TRACE("can not list %s: %s\n", folder.c_str(), strerror(error));
    return LeaveOut(folder, strerror(error));
}

// The project's own files: a recovery copy without them holds no project, so they go last.
bool IsDocumentFile(const TempFile& file)
{
    return file.entryName == "main.pn" || file.entryName == "mainp.pn";
}

// The folder of Temp a file is in (its full path), or the file itself when it is at Temp's root.
std::string TopOf(const TempFile& file)
{
    const size_t separator = file.entryName.find('\\');
    if (separator == std::string::npos)
        return file.path;
    return file.path.substr(0, file.path.size() - file.entryName.size() + separator);
}

std::string PastEntries(size_t bound)
{
    return "the archive would hold more than " + std::to_string(bound) + " entries";
}

// Holds the files to the entries an open reads. A lenient pack leaves out the folders of Temp with
// the most files until the rest fits (main.pn and mainp.pn last); a strict one refuses, naming the
// bound and the largest folders. `files` keeps the files that stay.
bool FitEntries(std::vector<TempFile>& files, const ArchiveBounds& bounds, std::vector<LeftOutFile>* leftOut,
                std::string* refusal)
{
    if (files.size() <= bounds.entries)
        return true;
    std::map<std::string, size_t> counts;
    for (const TempFile& file : files)
        ++counts[TopOf(file)];
    std::vector<std::pair<std::string, size_t>> tops(counts.begin(), counts.end());
    std::set<std::string> documents;
    for (const TempFile& file : files)
        if (IsDocumentFile(file))
            documents.insert(file.path);
    auto isDocument = [&](const std::string& top) { return documents.contains(top); };
    std::stable_sort(tops.begin(), tops.end(), [&](const auto& a, const auto& b) {
        const bool aLast = isDocument(a.first), bLast = isDocument(b.first);
        return aLast != bLast ? bLast : a.second > b.second;
    });
    if (!leftOut) {
        std::string text = "Temp holds " + std::to_string(files.size()) + " files, more than the " +
                           std::to_string(bounds.entries) + " entries an open accepts; the largest folders:";
        for (size_t i = 0; i < std::min<size_t>(tops.size(), 3); ++i)
            text += std::string(i ? ", " : " ") + tops[i].first + " (" + std::to_string(tops[i].second) + " files)";
        TRACE("%s\n", text.c_str());
        if (refusal)
            *refusal = text;
        return false;
    }
    size_t kept = files.size();
    std::set<std::string> out;
    for (size_t i = 0; i < tops.size() && kept > bounds.entries; ++i) {
        const std::string reason = "holds " + std::to_string(tops[i].second) + " files; " + PastEntries(bounds.entries);
        TRACE("%s left out: %s\n", tops[i].first.c_str(), reason.c_str());
        leftOut->push_back({tops[i].first, reason});
        out.insert(tops[i].first);
        kept -= tops[i].second;
    }
    std::erase_if(files, [&](const TempFile& file) { return out.contains(TopOf(file)); });
    return true;
}

// Holds the files to the bytes an open unpacks. A lenient pack leaves out the largest files until
// the rest fits; a strict one refuses, naming the bound and the largest files.
bool FitBytes(std::vector<TempFile> files, const ArchiveBounds& bounds, std::vector<LeftOutFile>* leftOut,
              std::string* refusal)
{
    uint64_t total = 0;
    for (const TempFile& file : files)
        total = SaturatingSum(total, file.size);
    if (total <= bounds.unpacked)
        return true;
    std::stable_sort(files.begin(), files.end(), [](const TempFile& a, const TempFile& b) { return a.size > b.size; });
    const std::string reason = PastBound(bounds.unpacked);
    if (!leftOut) {
        std::string text = "Temp unpacks to " + std::to_string(total) + " bytes, more than the " +
                           std::to_string(bounds.unpacked) + " bytes an open accepts; the largest files:";
        for (size_t i = 0; i < std::min<size_t>(files.size(), 3); ++i)
            text += std::string(i ? ", " : " ") + files[i].path + " (" + std::to_string(files[i].size) + " bytes)";
        TRACE("%s\n", text.c_str());
        if (refusal)
            *refusal = text;
        return false;
    }
    std::stable_partition(files.begin(), files.end(), [](const TempFile& file) { return !IsDocumentFile(file); });
    // rest[i]: the bytes of the files from i on.
    std::vector<uint64_t> rest(files.size() + 1, 0);
    for (size_t i = files.size(); i > 0; --i)
        rest[i - 1] = SaturatingSum(rest[i], files[i - 1].size);
    for (size_t i = 0; rest[i] > bounds.unpacked; ++i) {
        TRACE("%s left out: %s\n", files[i].path.c_str(), reason.c_str());
        leftOut->push_back({files[i].path, reason});
    }
    return true;
}


bool FitBound(std::vector<TempFile> files, const ArchiveBounds& bounds, std::vector<LeftOutFile>* leftOut,
              std::string* refusal)
{
    return FitEntries(files, bounds, leftOut, refusal) && FitBytes(std::move(files), bounds, leftOut, refusal);
}

}  // namespace

BOOL ExtractArchive(CModule* module, const char* archivePath, const char* expectedComment, const ArchiveBounds& given)
{
    if (!archivePath) {
        TRACE("ExtractArchive: no archive given\n");
        return FALSE;
    }
    const std::string destination = TempFolder();
    const ArchiveBounds bounds = Below(destination, given);
    const std::string path = FullArchivePath(module, archivePath);
    CUnzipFile zip;
    if (!zip.Open(path)) {
        if (CUnzipFile::IsEmptyArchive(path)) {
            TRACE("no file found in the zipfile\n");
            return EnsureFolder(destination);
        }
        TRACE("Can not open %s\n", path.c_str());
        return FALSE;
    }
    const std::string comment = zip.Comment();
    if (expectedComment && comment != expectedComment)
        TRACE("archive comment \"%s\", expected \"%s\"\n", comment.c_str(), expectedComment);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.Get(), &global) != UNZ_OK || global.number_entry > bounds.entries) {
        TRACE("%s holds more than %zu entries: refused\n", path.c_str(), bounds.entries);
        return FALSE;
    }
    if (!EnsureFolder(destination))
        return FALSE;
    ArchiveExtractor extractor(zip, path, destination, bounds);
    // An entry's name matches files and folders in any letter case; each folder is listed once for
    // the whole archive, not once per entry.
    const CFolderNameIndex names;
    int result = unzGoToFirstFile(zip.Get());
    if (result == UNZ_END_OF_LIST_OF_FILE)
        TRACE("no file found in the zipfile\n");
    for (; result == UNZ_OK; result = unzGoToNextFile(zip.Get())) {
        SignalProgress();
        if (StopRequested()) {
            TRACE("unpacking %s stopped: the program ends\n", path.c_str());
            return FALSE;
        }
        if (!extractor.ExtractCurrent())
            return FALSE;
    }
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        TRACE("error %d with zipfile %s in unzGoToNextFile\n", result, path.c_str());
        return FALSE;
    }
    if (zip.Close() != UNZ_OK) {
        TRACE("Error in closing %s\n", path.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL PackTempFolder(CModule* module, const char* archivePath, int* systemError, std::vector<LeftOutFile>* leftOut,
                    std::string* refusal, const ArchiveBounds& given)
{
    if (systemError)
        *systemError = 0;
    if (!archivePath) {
        TRACE("PackTempFolder: no archive given\n");
        return FALSE;
    }
    const std::string source = TempFolder();
    const ArchiveBounds bounds = Below(source, given);
    const std::string path = FullArchivePath(module, archivePath);
    // Each file that spoils a lenient pack is left out of the next attempt, so attempts end.
    for (;;) {
        // Temp is held to the open's bounds before anything is written.
        FolderPacker listing(nullptr, leftOut, bounds);
        const bool fits = listing.AddFolder(source, "") && FitBound(listing.Listed(), bounds, leftOut, refusal);
        CZipWriter archive;
        FolderPacker packer(&archive, leftOut, bounds);
        if (fits && archive.Open(path) && packer.AddFolder(source, "") && archive.Commit("ARCHIV"))
            return TRUE;
        if (leftOut && !packer.Spoilt().path.empty()) {
            TRACE("%s left out: %s; packed again without it\n", packer.Spoilt().path.c_str(),
                  packer.Spoilt().reason.c_str());
            leftOut->push_back(packer.Spoilt());
            continue;
        }
        const LeftOutFile& refused = listing.Refused().path.empty() ? packer.Refused() : listing.Refused();
        if (refusal && refusal->empty() && !refused.path.empty())
            *refusal = refused.path + ": " + refused.reason;
        TRACE("Can not write %s; the previous file is kept\n", path.c_str());
        if (systemError)
            *systemError = archive.SystemError();
        return FALSE;
    }
}

uint64_t TempFolderSize()
{
    std::vector<LeftOutFile> unreadable;
    FolderPacker listing(nullptr, &unreadable, ArchiveBounds());
    listing.AddFolder(TempFolder(), "");
    uint64_t total = 0;
    for (const TempFile& file : listing.Listed())
        total = SaturatingSum(total, file.size);
    return total;
}

bool IsZipArchive(const std::string& fsPath)
{
    CUnzipFile zip;
    return zip.Open(fsPath) || CUnzipFile::IsEmptyArchive(fsPath);
}

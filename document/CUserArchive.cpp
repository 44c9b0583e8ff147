/*
 * Writes and reads the user archive. Write first checks with ReadsBack that every record would be
 * read back unchanged, and only then opens the archive, writes one formatted line per user and
 * commits it. Read loads the whole entry before it delivers anything, splits it at CR and LF, and
 * passes only "password=" lines to the sink.
 */
#include "CUserArchive.h"

#include "CUnzipFile.h"
#include "CZipWriter.h"
#include "basalt.h"

#include <cstring>
#include <ctime>

namespace {

constexpr char USER_PREFIX[] = "password=";
constexpr size_t USER_PREFIX_LENGTH = sizeof USER_PREFIX - 1;

bool Readable(const std::string& field, const char* forbidden)
{
    // True when the field holds none of the forbidden characters.
    return field.find_first_of(forbidden) == std::string::npos;
}

// Reads the whole entry, its checksum included; false on any error or an oversized entry.
bool ReadEntry(CUnzipFile& zip, const std::string& path, std::string& text)
{
    int result = zip.OpenEntry();
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile in unzOpenCurrentFile\n", result);
        return false;
    }
    char block[16384];
    for (;;) {
        const int got = unzReadCurrentFile(zip.Get(), block, sizeof block);
        if (got < 0) {
            TRACE("error %d with zipfile %s in unzReadCurrentFile\n", got, path.c_str());
            return false;
        }
        if (got == 0)
            break;
        // The limit is checked before appending, so a block that would pass ENTRY_LIMIT fails the
        // whole read.
        if (text.size() + size_t(got) > CUserArchive::ENTRY_LIMIT) {
            TRACE("%s: user entry larger than %zu bytes: not read\n", path.c_str(), CUserArchive::ENTRY_LIMIT);
            return false;
        }
        text.append(block, size_t(got));
    }
    // Closing after the last read also checks the checksum, so a damaged entry fails here.
    result = zip.CloseEntry();
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile in unzCloseCurrentFile\n", result);
        return false;
    }
    return true;
}

// Only user lines are executed: the archive must not carry other commands into the project.
void Deliver(const std::string& line, const CUserArchive::LineSink& sink)
{
    // Leading blanks are allowed before the prefix; a line of blanks only is dropped quietly.
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return;
    if (line.compare(start, USER_PREFIX_LENGTH, USER_PREFIX) != 0) {
        TRACE("user archive: a line that is not a user line was skipped\n");
        return;
    }
    // The sink gets the whole line, leading blanks included.
    sink(line.c_str());
}

}  // namespace

std::string CUserArchive::FormatLine(const UserRecord& user)
{
    // Name "ann", password "pw" and layers "1" give "password=ann,pw,1\r\n".
    return std::string(USER_PREFIX) + user.name + "," + user.password + "," + user.layers + "\r\n";
}

namespace {

// Whether Read gives the users back as written: every field readable, each line within a piece
// and the entry within what Read takes.
bool ReadsBack(const std::vector<UserRecord>& users)
{
    size_t entry = 0;
    for (const UserRecord& user : users) {
        // Layers may hold commas, since they are the last field; name and password may not.
        if (!Readable(user.name, ",\r\n") || !Readable(user.password, ",\r\n") || !Readable(user.layers, "\r\n")) {
            TRACE("user archive: the user %s holds ',', CR or LF and can not be saved\n",
                  Readable(user.name, "\r\n") ? user.name.c_str() : "(name with a line end)");
            return false;
        }
        const size_t line = CUserArchive::FormatLine(user).size();
        // Two characters fewer, for the CR LF; this is the length at which Read would cut the line
        // into pieces.
        if (line - 2 > CUserArchive::LINE_LIMIT) {
            TRACE("user archive: the line of the user %s is longer than %zu characters and can not be saved\n",
                  user.name.c_str(), CUserArchive::LINE_LIMIT);
            return false;
        }
        // The entry size counts the CR LF of every line.
        entry += line;
        if (entry > CUserArchive::ENTRY_LIMIT) {
            TRACE("user archive: the users are larger than %zu bytes and can not be saved\n", CUserArchive::ENTRY_LIMIT);
            return false;
        }
    }
    return true;
}

}  // namespace

bool CUserArchive::Write(const std::string& path, const std::vector<UserRecord>& users)
{
    // The check comes before the archive is opened, so a refused list leaves the file untouched.
    if (!ReadsBack(users))
        return false;
    const std::string fsPath = a_MapPath(path);
    CZipWriter archive;
    if (!archive.Open(fsPath)) {
        TRACE("Can not open %s\n", fsPath.c_str());
        return false;
    }
    if (!archive.BeginEntry(ENTRY, time(nullptr)))
        return false;
    for (const UserRecord& user : users) {
        const std::string line = FormatLine(user);
        if (!archive.Write(line.data(), line.size()))
            return false;
    }
    // True only when every line was written and the entry was ended and committed.
    return archive.EndEntry() && archive.Commit(COMMENT, CPartialFile::Permissions::OwnerOnly);
}

bool CUserArchive::Read(const std::string& path, const LineSink& sink)
{
    const std::string fsPath = a_MapPath(path);
    CUnzipFile zip;
    if (!zip.Open(fsPath))
        return false;
    // Mode 2 matches the entry name without regard to case.
    if (unzLocateFile(zip.Get(), ENTRY, 2) != UNZ_OK) {
        TRACE("%s holds no %s\n", fsPath.c_str(), ENTRY);
        return false;
    }
    std::string text;
    if (!ReadEntry(zip, fsPath, text))
        return false;
    std::string line;
    for (char c : text) {
        // CR LF ends a line and then leaves an empty one, which is skipped.
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                Deliver(line, sink);
            line.clear();
            continue;
        }
        line.push_back(c);
        // At LINE_LIMIT characters the piece goes out and the rest starts a new piece; that piece
        // lacks the prefix, so Deliver skips it.
        if (line.size() == LINE_LIMIT) {
            Deliver(line, sink);
            line.clear();
        }
    }
    // Text after the last line end is a last line.
    if (!line.empty())
        Deliver(line, sink);
    return true;
}

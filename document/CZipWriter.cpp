/*
 * Writes a zip archive through minizip into a temporary file beside the target, and puts it in the
 * target's place only when Commit succeeds. Open checks the target, creates the temporary file and
 * duplicates its descriptor into m_made. It then hands minizip the CZipWriterFiles functions,
 * which adopt that descriptor instead of opening a path. BeginEntry, Write and EndEntry add
 * entries one at a time, and each minizip result goes through Check into m_error. NoteSystemError
 * keeps the first errno seen. Discard, run by Open, the destructor and a failed open, closes an
 * unfinished archive and drops the temporary file.
 */
#include "CZipWriter.h"

#include "basalt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// minizip's file functions, except that the file is the one the writer created, that closing
// flushes it to the disk and reports every failure, and that the writer learns the system's error
// of a failed write or close.
struct CZipWriterFiles {
    // zipOpen2_64 calls this in place of fopen, and the path is ignored. A stream is made only for
    // a create mode while m_made still holds a descriptor. Once fdopen succeeds, the FILE owns the
    // descriptor, so Release keeps m_made from closing it a second time.
    static voidpf ZCALLBACK OpenMade(voidpf opaque, const void*, int mode)
    {
        CZipWriter* writer = static_cast<CZipWriter*>(opaque);
        if (!(mode & ZLIB_FILEFUNC_MODE_CREATE) || !writer->m_made.IsOpen())
            return nullptr;
        FILE* file = fdopen(writer->m_made.Get(), "w+b");
        if (!file) {
            writer->NoteSystemError(errno);
            return nullptr;
        }
        writer->m_made.Release();
        return file;
    }

    // A short write hands errno to the writer; minizip sees a count below size and fails its own
    // call.
    static uLong ZCALLBACK Write(voidpf opaque, voidpf stream, const void* buffer, uLong size)
    {
        const uLong written = uLong(fwrite(buffer, 1, size, static_cast<FILE*>(stream)));
        if (written != size)
            static_cast<CZipWriter*>(opaque)->NoteSystemError(errno);
        return written;
    }

    // fflush empties the stdio buffer and fsync puts the bytes on the disk before Commit replaces
    // the target. fclose runs even after an earlier failure so the stream is freed, but the first
    // failure's errno is the one kept. Any failure returns -1, which makes zipClose fail.
    static int ZCALLBACK CloseSynced(voidpf opaque, voidpf stream)
    {
        FILE* file = static_cast<FILE*>(stream);
        int error = fflush(file) == 0 && fsync(fileno(file)) == 0 ? 0 : errno;
        if (fclose(file) != 0 && error == 0)
            error = errno;
        if (error != 0)
            static_cast<CZipWriter*>(opaque)->NoteSystemError(error);
        return error == 0 ? 0 : -1;
    }

    // Starts from minizip's stdio functions, so seeking, telling and reading stay as they are, and
    // swaps in open, write and close; opaque carries the writer into every callback.
    static zlib_filefunc64_def For(CZipWriter* writer)
    {
        zlib_filefunc64_def functions;
        fill_fopen64_filefunc(&functions);
        functions.zopen64_file = OpenMade;
        functions.zwrite_file = Write;
        functions.zclose_file = CloseSynced;
        functions.opaque = writer;
        return functions;
    }
};

namespace {

// tm_zip wants the full year, so the years since 1900 of struct tm get 1900 added; month and day
// are copied as localtime_r gives them.
tm_zip ZipTime(time_t modified)
{
    struct tm local {};
    localtime_r(&modified, &local);
    tm_zip out{};
    out.tm_sec = uInt(local.tm_sec);
    out.tm_min = uInt(local.tm_min);
    out.tm_hour = uInt(local.tm_hour);
    out.tm_mday = uInt(local.tm_mday);
    out.tm_mon = uInt(local.tm_mon);
    out.tm_year = uInt(local.tm_year + 1900);
    return out;
}

}  // namespace

CZipWriter::~CZipWriter()
{
    Discard();
}

bool CZipWriter::Open(const std::string& target)
{
    // A second Open first drops any unfinished archive and its temporary file, then clears the
    // errors of the last use.
    Discard();
    m_target = target;
    m_error = ZIP_OK;
    m_systemError = 0;
    // Checked before anything is created, so a link or folder at the target leaves no temporary
    // file behind.
    if (!TargetReplaceable()) {
        m_error = ZIP_ERRNO;
        return false;
    }
    // "<target>.XXXXXX.tmp", owner-only: a name no other writer of the same target uses.
    if (!m_temporary.CreateBeside(m_target, 0600)) {
        NoteSystemError(errno);
        TRACE("can not create a temporary file beside %s: %s\n", m_target.c_str(), strerror(errno));
        m_error = ZIP_ERRNO;
        return false;
    }
    // The archive writes through a descriptor of its own (without one it does not open); the
    // temporary file keeps its own for the commit.
    m_made.Reset(fcntl(m_temporary.Descriptor(), F_DUPFD_CLOEXEC, 0));
    if (!m_made.IsOpen())
        NoteSystemError(errno);
    zlib_filefunc64_def functions = CZipWriterFiles::For(this);
    m_zip = zipOpen2_64(m_temporary.Path().c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    // If OpenMade took the descriptor this does nothing; if minizip never took it, the duplicate
    // is closed here.
    m_made.Reset();
    if (!m_zip) {
        m_error = ZIP_ERRNO;
        Discard();
        return false;
    }
    return true;
}

// Nothing or a regular file; never a link (not even a dangling one), a folder or a device.
bool CZipWriter::TargetReplaceable()
{
    struct stat st {};
    // lstat does not follow a link, so a link is judged as a link. A missing target (ENOENT) is
    // replaceable; any other lstat failure refuses.
    if (lstat(m_target.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISREG(st.st_mode))
        return true;
    TRACE("%s is no regular file: it is not replaced\n", m_target.c_str());
    // A folder reports EISDIR; a link, device or other non-regular file reports EEXIST.
    m_systemError = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    return false;
}

void CZipWriter::NoteSystemError(int error)
{
    // Only the first error is kept, so a later failure, such as the close after a failed write,
    // does not hide the cause.
    if (m_systemError == 0)
        m_systemError = error;
}

bool CZipWriter::Check(int result, const char* call)
{
    if (result == ZIP_OK)
        return true;
    TRACE("error %d with zipfile in %s\n", result, call);
    m_error = result;
    return false;
}

bool CZipWriter::BeginEntry(const std::string& name, time_t modified)
{
    // Needs an open archive and allows one entry at a time.
    if (!m_zip || m_entryOpen)
        return false;
    zip_fileinfo info{};
    info.tmz_date = ZipTime(modified);
    m_entryOpen = Check(zipOpenNewFileInZip64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                              Z_DEFAULT_COMPRESSION, 0),
                        "zipOpenNewFileInZip");
    return m_entryOpen;
}

bool CZipWriter::Write(const void* data, size_t size)
{
    if (!m_entryOpen)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // zipWriteInFileInZip takes an unsigned length, so data goes in blocks of at most 2^30
        // bytes; 3 GiB, for example, makes three calls of 1 GiB each.
        const unsigned block = size > (1u << 30) ? (1u << 30) : unsigned(size);
        if (!Check(zipWriteInFileInZip(m_zip, bytes, block), "zipWriteInFileInZip"))
            return false;
        bytes += block;
        size -= block;
    }
    return true;
}

bool CZipWriter::EndEntry()
{
    if (!m_entryOpen)
        return false;
    // Cleared before the close, so a failed close does not leave an entry that counts as open.
    m_entryOpen = false;
    return Check(zipCloseFileInZip(m_zip), "zipCloseFileInZip");
}

bool CZipWriter::Commit(const char* comment, CPartialFile::Permissions permissions)
{
    // Any earlier error refuses the commit. An entry still open is closed first, and a failure
    // there refuses too.
    if (!m_zip || m_error != ZIP_OK || (m_entryOpen && !EndEntry()))
        return false;
    zipFile zip = m_zip;
    // m_zip is cleared before zipClose, so Discard never closes the same handle a second time,
    // whether zipClose succeeds or fails.
    m_zip = nullptr;
    if (!Check(zipClose(zip, comment), "zipClose"))
        return false;
    // Checked again, because something other than a regular file may have taken the target's place
    // while the archive was written.
    if (!TargetReplaceable()) {
        m_error = ZIP_ERRNO;
        return false;
    }
    // The archive's file functions flushed it to the disk when it was closed.
    if (!m_temporary.Commit(m_target, permissions)) {
        NoteSystemError(errno);
        TRACE("can not replace %s: %s\n", m_target.c_str(), strerror(errno));
        m_error = ZIP_ERRNO;
        return false;
    }
    return true;
}

void CZipWriter::Discard()
{
    if (m_zip) {
        zipClose(m_zip, nullptr);
        m_zip = nullptr;
    }
    m_entryOpen = false;
    m_temporary.Discard();
}

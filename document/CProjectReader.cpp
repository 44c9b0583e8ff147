/*
 * Reads a project's keyword lines from a plain text file, from the first entry of a zip archive or
 * from a bzip2 stream, and hands them to a CLineAssembler that cuts them into lines for the sink.
 * Each loader bounds the data by CBoundedRead::TEXT_BOUND, pulls the bytes through a CBoundedRead
 * reading and reports progress as it goes. NotThisKind lets the caller try the next kind of file;
 * Damaged means the lines before the failure were already given. Only the text loader passes bytes
 * through TextModeFilter, so only there is CR LF read as LF.
 */
#include "CProjectReader.h"

#include "CBoundedRead.h"
#include "CUnzipFile.h"
#include "FileHelpers.h"
#include "PlainFile.h"
#include "basalt.h"

#include <bzlib.h>
#include <sys/stat.h>


namespace {

constexpr int ZIP_NAME_BUFFER = 256;

// A failed fstat gives 0, which later becomes a progress range of 0.
uint64_t FileSize(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Text mode: CR LF is read as LF; a CR at the end of one block waits for the next.
class TextModeFilter {
public:
    explicit TextModeFilter(CLineAssembler& lines) : m_lines(lines) {}

    // m_out is rebuilt on each call. For example, the block "a\r" gives "a" and holds the CR. A
    // next block "\nb" then gives "\nb" and drops the CR, while a next block "xb" gives "\rxb".
    void Feed(const char* data, size_t size)
    {
        m_out.clear();
        if (m_heldCr && size > 0 && data[0] != '\n')
            m_out.push_back('\r');
        m_heldCr = false;
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '\r') {
                m_out.push_back(data[i]);
            } else if (i + 1 == size) {
                m_heldCr = true;
            } else if (data[i + 1] != '\n') {
                m_out.push_back('\r');
            }
        }
        m_lines.Feed(m_out.data(), m_out.size());
    }

    // A CR held at the very end of the input is passed on unchanged.
    void Finish()
    {
        if (m_heldCr)
            m_lines.Feed("\r", 1);
        m_heldCr = false;
        m_lines.Finish(false);
    }

private:
    CLineAssembler& m_lines;
    std::string m_out;
    bool m_heldCr = false;
};

// Closes the bzip2 read handle on every return path. It is declared after the FILE in
// LoadBz2Stream, so it is destroyed before that stream.
struct Bz2Reader {
    BZFILE* handle = nullptr;
    ~Bz2Reader()
    {
        int error = BZ_OK;
        if (handle)
            BZ2_bzReadClose(&error, handle);
    }
};

}  // namespace

CProjectReader::CProjectReader(LineSink line, ProgressSink progress)
    : m_line(std::move(line)), m_progress(std::move(progress))
{
}

void CProjectReader::Progress(uint64_t position, uint64_t range) const
{
    if (m_progress)
        m_progress(position, range);
}

int CProjectReader::LoadTextFile(const std::string& path) const
{
    const std::string fsPath = a_MapPath(path);
    const UniqueFd file = OpenPlainFile(fsPath.c_str());
    // A file that cannot be opened counts as NotThisKind, not Damaged.
    return file.IsOpen() ? LoadTextFrom(file.Get(), path) : NotThisKind;
}

int CProjectReader::LoadTextFrom(int fd, const std::string& path, const CBoundedRead::Source& source) const
{
    const std::string fsPath = a_MapPath(path);
    // A file over the bound is refused before any byte is read or given.
    if (!CBoundedRead::SizeWithinBound(fd, fsPath, CBoundedRead::TEXT_BOUND))
        return NotThisKind;
    const uint64_t size = FileSize(fd);
    Progress(0, size);
    CLineAssembler lines(m_line);
    TextModeFilter text(lines);
    CBoundedRead reading = source ? CBoundedRead(fsPath, CBoundedRead::TEXT_BOUND, source)
                                  : CBoundedRead(fsPath, CBoundedRead::TEXT_BOUND, fd);
    const CBoundedRead::State end = reading.ReadAll([&](const char* data, size_t got) {
        text.Feed(data, got);
        Progress(reading.Total(), size);
    });
    // A read error or an overrun of the bound gives Damaged, and the filter and assembler are then
    // not finished.
    if (end != CBoundedRead::State::AtEnd) {
        TRACE("error while reading %s\n", path.c_str());
        return Damaged;
    }
    text.Finish();
    return LoadedToEnd;
}

int CProjectReader::LoadZipStream(const std::string& path) const
{
    const std::string fsPath = a_MapPath(path);
    CUnzipFile zip;
    if (!zip.Open(fsPath))
        return NotThisKind;
    // Only the archive's first entry is read; any other entries are ignored.
    if (unzGoToFirstFile(zip.Get()) != UNZ_OK) {
        TRACE("no file found in the zipfile\n");
        return NotThisKind;
    }
    unz_file_info64 info{};
    char name[ZIP_NAME_BUFFER] = {};
    int result = unzGetCurrentFileInfo64(zip.Get(), &info, name, sizeof name, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile %s in unzGetCurrentFileInfo\n", result, path.c_str());
        return NotThisKind;
    }
    result = zip.OpenEntry();
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile in unzOpenCurrentFile\n", result);
        return NotThisKind;
    }
    // This checks the size recorded in the entry, and CBoundedRead also bounds the bytes actually
    // read.
    if (info.uncompressed_size > CBoundedRead::TEXT_BOUND) {
        TRACE("%s is larger than %llu bytes: not read\n", path.c_str(),
              static_cast<unsigned long long>(CBoundedRead::TEXT_BOUND));
        return NotThisKind;
    }
    const uint64_t range = info.uncompressed_size;
    Progress(0, range);
    CLineAssembler lines(m_line);
    int readError = 0;
    // unzReadCurrentFile returns a byte count or a negative error, which is kept so that it can be
    // traced.
    CBoundedRead reading(fsPath, CBoundedRead::TEXT_BOUND, [&](char* buffer, size_t size) {
        const int got = unzReadCurrentFile(zip.Get(), buffer, unsigned(size));
        readError = got < 0 ? got : 0;
        return ssize_t(got);
    });
    const CBoundedRead::State end = reading.ReadAll([&](const char* data, size_t got) {
        lines.Feed(data, got);
        Progress(reading.Total(), range);
    });
    if (end != CBoundedRead::State::AtEnd) {
        if (readError < 0)
            TRACE("error %d with zipfile %s in unzReadCurrentFile\n", readError, path.c_str());
        return Damaged;
    }
    lines.Finish(true);
    // An error here, such as a checksum mismatch, gives Damaged after every line was already
    // handed on.
    result = zip.CloseEntry();
    if (result != UNZ_OK) {
        TRACE("error %d with zipfile in unzCloseCurrentFile\n", result);
        return Damaged;
    }
    return LoadedToEnd;
}

int CProjectReader::LoadBz2Stream(const std::string& path) const
{
    const std::string fsPath = a_MapPath(path);
    UniqueFd fd = OpenPlainFile(fsPath.c_str());
    if (!fd.IsOpen() || !CBoundedRead::SizeWithinBound(fd.Get(), fsPath, CBoundedRead::TEXT_BOUND))
        return NotThisKind;
    const uint64_t size = FileSize(fd.Get());
    // An empty file is not taken as bzip2, so the caller goes on to try it as text.
    if (size == 0)
        return NotThisKind;
    FilePtr file(fdopen(fd.Get(), "rb"));
    if (!file)
        return NotThisKind;
    // The FILE now owns the descriptor, so it is released to avoid a second close.
    fd.Release();
    int error = BZ_OK;
    Bz2Reader reader;
    reader.handle = BZ2_bzReadOpen(&error, file.get(), 0, 0, nullptr, 0);
    if (error != BZ_OK)
        return NotThisKind;
    // No progress before the first block says that this is bzip2 (a text file is tried next).
    CLineAssembler lines(m_line);
    bool first = true;
    bool wrongSignature = false;
    CBoundedRead reading(fsPath, CBoundedRead::TEXT_BOUND, [&](char* buffer, size_t size) -> ssize_t {
        // bzlib must not be read again after the stream end, so the end is reported as 0 bytes.
        if (error == BZ_STREAM_END)
            return 0;
        const int got = BZ2_bzRead(&error, reader.handle, buffer, int(size));
        if (error != BZ_OK && error != BZ_STREAM_END) {
            // Only a wrong signature at the very start says "this is no bzip2 file".
            wrongSignature = first && error == BZ_DATA_ERROR_MAGIC;
            return -1;
        }
        first = false;
        return got;
    });
    const CBoundedRead::State end = reading.ReadAll([&](const char* data, size_t got) {
        lines.Feed(data, got);
        // Progress uses the position in the compressed file, so the range is the file size, not
        // the unpacked size.
        Progress(uint64_t(ftello(file.get())), size);
    });
    // This is checked first because the first read failed before any line was given, so the caller
    // can still try the file as text.
    if (wrongSignature)
        return NotThisKind;
    if (end != CBoundedRead::State::AtEnd) {
        TRACE("error while reading %s\n", path.c_str());
        return Damaged;
    }
    lines.Finish(true);
    return LoadedToEnd;
}

#include "CProjectReader.h"

#include "CUnzipFile.h"
#include "FileHelpers.h"
#include "PlainFile.h"
#include "basalt.h"

#include <bzlib.h>
#include <sys/stat.h>

#include <vector>

namespace {

constexpr size_t READ_BLOCK = 65536;
constexpr int ZIP_NAME_BUFFER = 256;

uint64_t FileSize(FILE* file)
{
    struct stat st {};
    return fstat(fileno(file), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Text mode: CR LF is read as LF; a CR at the end of one block waits for the next.
class TextModeFilter {
public:
    explicit TextModeFilter(CLineAssembler& lines) : m_lines(lines) {}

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
    FilePtr file(OpenPlainFileStream(fsPath.c_str()));
    if (!file)
        return NotThisKind;
    const uint64_t size = FileSize(file.get());
    Progress(0, size);
    CLineAssembler lines(m_line);
    TextModeFilter text(lines);
    std::vector<char> block(READ_BLOCK);
    uint64_t position = 0;
    while (const size_t got = fread(block.data(), 1, block.size(), file.get())) {
        text.Feed(block.data(), got);
        position += got;
        Progress(position, size);
    }
    if (ferror(file.get())) {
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
    const uint64_t range = info.uncompressed_size;
    Progress(0, range);
    CLineAssembler lines(m_line);
    std::vector<char> block(READ_BLOCK);
    uint64_t position = 0;
    for (;;) {
        const int got = unzReadCurrentFile(zip.Get(), block.data(), unsigned(block.size()));
        if (got < 0) {
            TRACE("error %d with zipfile %s in unzReadCurrentFile\n", got, path.c_str());
            return Damaged;
        }
        if (got == 0)
            break;
        lines.Feed(block.data(), size_t(got));
        position += uint64_t(got);
        Progress(position, range);
    }
    lines.Finish(true);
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
    FilePtr file(OpenPlainFileStream(fsPath.c_str()));
    if (!file)
        return NotThisKind;
    const uint64_t size = FileSize(file.get());
    if (size == 0)
        return NotThisKind;
    int error = BZ_OK;
    Bz2Reader reader;
    reader.handle = BZ2_bzReadOpen(&error, file.get(), 0, 0, nullptr, 0);
    if (error != BZ_OK)
        return NotThisKind;
    // No progress before the first block says that this is bzip2 (a text file is tried next).
    CLineAssembler lines(m_line);
    std::vector<char> block(READ_BLOCK);
    for (bool first = true;; first = false) {
        const int got = BZ2_bzRead(&error, reader.handle, block.data(), int(block.size()));
        if (error != BZ_OK && error != BZ_STREAM_END) {
            // Only a wrong signature at the very start says "this is no bzip2 file".
            if (first && error == BZ_DATA_ERROR_MAGIC)
                return NotThisKind;
            TRACE("error while reading %s\n", path.c_str());
            return Damaged;
        }
        lines.Feed(block.data(), size_t(got));
        Progress(uint64_t(ftello(file.get())), size);
        if (error == BZ_STREAM_END)
            break;
    }
    lines.Finish(true);
    return LoadedToEnd;
}

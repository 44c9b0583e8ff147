/*
 * Wraps a minizip read handle that is opened only through the plain-file opener. A flag records
 * whether an entry is open, so CloseEntry runs before the archive is closed or another entry is
 * opened. Empty archives are recognised separately, by reading the end record straight from the
 * file.
 */
#include "CUnzipFile.h"

#include "PlainFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The fixed 22-byte part of the zip end-of-central-directory record.
constexpr size_t END_RECORD = 22;  // without the comment

unsigned Word(const unsigned char* bytes)
{
    // Little-endian 16-bit value, as zip records store it.
    return unsigned(bytes[0]) | unsigned(bytes[1]) << 8;
}

// minizip's file functions, except that only a plain file is opened.
voidpf ZCALLBACK OpenPlainArchive(voidpf, const void* filename, int mode)
{
    // Any mode but read-only gets no file, so the archive cannot be opened for writing.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return OpenPlainFileStream(static_cast<const char*>(filename));
}

}  // namespace

CUnzipFile::~CUnzipFile()
{
    Close();
}

bool CUnzipFile::Open(const std::string& path)
{
    Close();
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    // Only opening is replaced; the fopen64 defaults then read and seek the returned stream.
    functions.zopen64_file = OpenPlainArchive;
    m_zip = unzOpen2_64(path.c_str(), &functions);
    return m_zip != nullptr;
}

int CUnzipFile::OpenEntry()
{
    if (!m_zip)
        return UNZ_PARAMERROR;
    CloseEntry();
    const int result = unzOpenCurrentFile(m_zip);
    m_entryOpen = result == UNZ_OK;
    return result;
}

int CUnzipFile::CloseEntry()
{
    if (!m_entryOpen)
        return UNZ_OK;
    // The flag is cleared first, so a failed close is not tried again.
    m_entryOpen = false;
    return unzCloseCurrentFile(m_zip);
}

int CUnzipFile::Close()
{
    if (!m_zip)
        return UNZ_OK;
    CloseEntry();
    const int result = unzClose(m_zip);
    m_zip = nullptr;
    return result;
}

std::string CUnzipFile::Comment(size_t limit) const
{
    if (!m_zip)
        return {};
    std::vector<char> buffer(limit + 1, '\0');
    const int size = unzGetGlobalComment(m_zip, buffer.data(), uLong(buffer.size()));
    // A failure or an empty comment gives an empty string; a longer comment is cut to `limit`
    // bytes.
    return size > 0 ? std::string(buffer.data(), size_t(size) < limit ? size_t(size) : limit) : std::string();
}

bool CUnzipFile::IsEmptyArchive(const std::string& path)
{
    FILE* file = OpenPlainFileStream(path.c_str());
    if (!file)
        return false;
    // Room for the record plus the longest comment, 65535 bytes.
    unsigned char record[END_RECORD + 65535];
    const size_t size = fread(record, 1, sizeof record, file);
    // A byte left after the buffer means the file is larger than a bare end record.
    const bool whole = fgetc(file) == EOF;
    fclose(file);
    // Signature, disk numbers 0, no entries, and the comment up to the file's end.
    return whole && size >= END_RECORD && memcmp(record, "PK\x05\x06", 4) == 0 && Word(record + 4) == 0 &&
           Word(record + 6) == 0 && Word(record + 8) == 0 && Word(record + 10) == 0 &&
           Word(record + 20) == size - END_RECORD;
}

#include "TextFileLines.h"

#include "PrefaultedMemory.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

bool TextFileLines::Read(const std::string& fsPath)
{
    const std::unique_ptr<FILE, FileCloser> file(fopen(fsPath.c_str(), "rb"));
    if (!file) {
        TRACE("can not open %s\n", fsPath.c_str());
        return false;
    }
    struct stat info {};
    const size_t expected = fstat(fileno(file.get()), &info) == 0 && info.st_size > 0 ? size_t(info.st_size) : 0;
    // One read for a file that keeps its size; a file that grows meanwhile is read to its end.
    m_text.reserve(expected + 1);
    PrefaultForWrite(m_text.data(), m_text.capacity());
    m_text.resize(expected + 1);
    size_t got = 0;
    for (;;) {
        got += fread(m_text.data() + got, 1, m_text.size() - got, file.get());
        if (got < m_text.size())
            break;
        m_text.resize(m_text.size() * 2);
    }
    m_text.resize(got);
    if (ferror(file.get())) {
        TRACE("read error in %s\n", fsPath.c_str());
        return false;
    }
    return true;
}

size_t TextFileLines::LineCountBound() const
{
    size_t lines = 1;
    const char* const end = m_text.data() + m_text.size();
    for (const char* at = m_text.data(); (at = static_cast<const char*>(memchr(at, '\n', size_t(end - at)))); ++at)
        ++lines;
    return lines + m_text.size() / LINE_PIECE_SIZE;
}

/*
 * Reads a text file in chunks of CHUNK_SIZE through one reused buffer, bounded by
 * CBoundedRead::TEXT_BOUND. Read opens the file and checks it can be read to its end. ForEach
 * rewinds and splits the buffer into lines. Fill keeps the unfinished tail, m_rest, at the
 * buffer's start and reads more behind it.
 */
#include "TextFileLines.h"

#include "CBoundedRead.h"
#include "PlainFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool TextFileLines::Read(const std::string& fsPath)
{
    UniqueFd file = OpenPlainFile(fsPath.c_str());
    if (!file.IsOpen() || !CBoundedRead::SizeWithinBound(file.Get(), fsPath, CBoundedRead::TEXT_BOUND)) {
        TRACE("can not open %s\n", fsPath.c_str());
        return false;
    }
    m_file = std::move(file);
    m_path = fsPath;
    // The buffer is allocated once and reused by later reads.
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(CHUNK_SIZE);
    if (!Rewind())
        return false;
    // Each chunk is discarded as soon as it is read; this pass only proves the whole file is
    // readable within the bound.
    while (Fill())
        m_rest = {};
    return !m_failed;
}

bool TextFileLines::Rewind()
{
    m_rest = {};
    m_atEnd = false;
    m_failed = false;
    // A new CBoundedRead from offset 0 is made at each rewind, so every pass counts the bound from
    // the start of the file.
    if (lseek(m_file.Get(), 0, SEEK_SET) == 0) {
        m_reading.emplace(m_path, CBoundedRead::TEXT_BOUND, m_file.Get());
        return true;
    }
    TRACE("read error in %s: %s\n", m_path.c_str(), strerror(errno));
    m_failed = true;
    return false;
}

bool TextFileLines::Fill()
{
    if (m_atEnd)
        return false;
    char* const buffer = m_buffer.get();
    // When the rest already starts at the buffer's start, the move is skipped.
    if (!m_rest.empty() && m_rest.data() != buffer)
        memmove(buffer, m_rest.data(), m_rest.size());
    const size_t kept = m_rest.size();
    const size_t got = m_reading->Read(buffer + kept, CHUNK_SIZE - kept);
    if (got > 0) {
        m_rest = std::string_view(buffer, kept + got);
        return true;
    }
    // No bytes and no end means the read failed or hit the bound. Only the Failed state is traced
    // with errno, but both mark the reading as failed.
    if (!m_reading->AtEnd()) {
        if (m_reading->GetState() == CBoundedRead::State::Failed)
            TRACE("read error in %s: %s\n", m_path.c_str(), strerror(errno));
        m_failed = true;
    }
    m_atEnd = true;
    m_rest = std::string_view(buffer, kept);
    // At the end, true is returned only while unfinished bytes remain, so ForEach still receives
    // the last line without a line end.
    return m_reading->AtEnd() && kept > 0;
}

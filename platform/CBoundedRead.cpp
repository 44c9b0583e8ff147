/*
 * Reads a source block by block, counting bytes against a bound and checking for a stop before
 * each block. State moves from Reading or AtEnd to Stopped, OverBound or Failed, which are final:
 * after them Read returns 0 without touching the source.
 */
#include "CBoundedRead.h"

#include "PlatformTrace.h"
#include "ProgressSignal.h"
#include "ReadSome.h"
#include "StopCheck.h"

#include <sys/stat.h>

#include <vector>

namespace {

constexpr size_t BLOCK_SIZE = 65536;

}  // namespace

CBoundedRead::CBoundedRead(std::string path, uint64_t bound, Source source)
    : m_path(std::move(path)), m_bound(bound), m_source(std::move(source))
{
}

CBoundedRead::CBoundedRead(std::string path, uint64_t bound, int fd)
    : CBoundedRead(std::move(path), bound, [fd](char* buffer, size_t size) { return ReadSome(fd, buffer, size); })
{
}

size_t CBoundedRead::Read(char* buffer, size_t size)
{
    if ((m_state != State::Reading && m_state != State::AtEnd) || size == 0)
        return 0;
    SignalProgress();
    if (StopRequested()) {
        PlatformTrace("reading %s stopped: the program ends\n", m_path.c_str());
        m_state = State::Stopped;
        return 0;
    }
    const ssize_t got = m_source(buffer, size);
    if (got < 0) {
        m_state = State::Failed;
        return 0;
    }
    if (got == 0) {
        m_state = State::AtEnd;
        return 0;
    }
    m_state = State::Reading;
    // Compared as the room left, m_bound - m_total, which cannot wrap because m_total never passes
    // the bound. With bound 100 and 90 read, a 20-byte block (20 > 10) ends the reading and is
    // dropped, though the source has consumed it.
    if (uint64_t(got) > m_bound - m_total) {
        PlatformTrace("%s is longer than %llu bytes: read no further\n", m_path.c_str(),
                      static_cast<unsigned long long>(m_bound));
        m_state = State::OverBound;
        return 0;
    }
    m_total += uint64_t(got);
    return size_t(got);
}

CBoundedRead::State CBoundedRead::ReadAll(const std::function<void(const char* data, size_t size)>& use)
{
    std::vector<char> block(BLOCK_SIZE);
    while (const size_t got = Read(block.data(), block.size()))
        use(block.data(), got);
    return m_state;
}

bool CBoundedRead::SizeWithinBound(int fd, const std::string& path, uint64_t bound)
{
    struct stat st {};
    // A failed fstat counts as within the bound, leaving the decision to the bounded read itself.
    if (fstat(fd, &st) != 0 || uint64_t(st.st_size) <= bound)
        return true;
    PlatformTrace("%s is larger than %llu bytes: not read\n", path.c_str(), static_cast<unsigned long long>(bound));
    return false;
}

// The one read loop of files named from outside: it hands out blocks until the source's end, and
// ends without handing out more at the program's stop, at a block beyond its bound or at an error;
// a file whose size is already beyond the bound is not read at all.
#include "CBoundedRead.h"
#include "ScopedStopCheck.h"
#include "TestSupport.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// A source of `blocks` blocks of 10 bytes, then its end, or an error when `failAt` is reached.
CBoundedRead::Source Blocks(int blocks, int failAt = -1)
{
    return [blocks, failAt, given = 0](char* buffer, size_t size) mutable -> ssize_t {
        if (given == failAt) {
            errno = EIO;
            return -1;
        }
        if (given == blocks)
            return 0;
        ++given;
        const size_t got = std::min<size_t>(size, 10);
        std::fill_n(buffer, got, 'x');
        return ssize_t(got);
    };
}

TEST(BoundedRead, EndsAtTheEndTheStopTheBoundOrAnError)
{
    struct Case {
        const char* what;
        int blocks;
        uint64_t bound;
        int failAt;
        int asksBeforeStop;
        CBoundedRead::State end;
        uint64_t handedOut;
        const char* traced;
    } cases[] = {
        {"to the end", 3, CBoundedRead::NO_BOUND, -1, 1000, CBoundedRead::State::AtEnd, 30, nullptr},
        {"exactly the bound", 3, 30, -1, 1000, CBoundedRead::State::AtEnd, 30, nullptr},
        {"a block beyond the bound", 3, 25, -1, 1000, CBoundedRead::State::OverBound, 20,
         "data is longer than 25 bytes"},
        {"an endless source", 1 << 30, 1000, -1, 1 << 30, CBoundedRead::State::OverBound, 1000,
         "data is longer than 1000 bytes"},
        {"an error", 3, CBoundedRead::NO_BOUND, 2, 1000, CBoundedRead::State::Failed, 20, nullptr},
        {"a stop before the first block", 3, CBoundedRead::NO_BOUND, -1, 0, CBoundedRead::State::Stopped, 0,
         "reading data stopped"},
        {"a stop within", 1 << 30, CBoundedRead::NO_BOUND, -1, 2, CBoundedRead::State::Stopped, 20,
         "reading data stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceCollector trace;
        const ScopedStopCheck stop(c.asksBeforeStop);
        CBoundedRead reading("data", c.bound, Blocks(c.blocks, c.failAt));
        uint64_t handedOut = 0;
        EXPECT_EQ(reading.ReadAll([&](const char*, size_t size) { handedOut += size; }), c.end);
        EXPECT_EQ(handedOut, c.handedOut);
        EXPECT_EQ(reading.Total(), c.handedOut);
        char more[10];
        EXPECT_EQ(reading.Read(more, sizeof more), 0u) << "an ended reading stays ended, at the end until the source has more";
        EXPECT_EQ(reading.GetState(), c.end);
        if (c.traced) {
            EXPECT_TRUE(trace.contains(c.traced));
        }
    }
}

// /proc's files say they are plain and empty and may read without end; sparse files hold
// gigabytes without a byte on the disk.
TEST(BoundedRead, AFileThatNeverEndsOrIsTooLargeForTheBound)
{
    TempProgramFolder folder;
    TraceCollector trace;
    const std::string huge = folder.file("huge.pn");
    {
        const UniqueFd fd(open(huge.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_EQ(ftruncate(fd.Get(), 4LL << 30), 0);
    }
    const UniqueFd sparse(open(huge.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(CBoundedRead::SizeWithinBound(sparse.Get(), huge, CBoundedRead::TEXT_BOUND));
    EXPECT_TRUE(trace.contains(huge + " is larger than 268435456 bytes: not read"));
    EXPECT_TRUE(CBoundedRead::SizeWithinBound(sparse.Get(), huge, 4LL << 30));

    const UniqueFd endless(open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(endless.IsOpen());
    EXPECT_TRUE(CBoundedRead::SizeWithinBound(endless.Get(), "pagemap", 0));
    CBoundedRead reading("pagemap", 1 << 20, endless.Get());
    EXPECT_EQ(reading.ReadAll([](const char*, size_t) {}), CBoundedRead::State::OverBound);
}

}  // namespace

// A file named by outside input is opened only when it is a plain file: a pipe without a writer, a
// terminal device or a folder is refused at once (a blocking open would never return) and named in
// the trace; a plain file, also through a link, opens as a blocking descriptor. A name opened for
// writing is never followed when it is a link.
#include "CBoundedRead.h"
#include "PlainFile.h"
#include "ScopedFileSizeLimit.h"
#include "ScopedStopCheck.h"
#include "SwapWhenOpened.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

using Stream = std::unique_ptr<FILE, int (*)(FILE*)>;

class PlainFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.write("plain.txt", "line one\n");
        ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
        fs::create_directory(Path("folder"));
        fs::create_symlink(Path("fifo"), Path("link-to-fifo"));
        fs::create_symlink(Path("plain.txt"), Path("link-to-plain"));
    }

    std::string Path(const std::string& name) const { return m_folder.file(name); }

    std::set<std::string> Names(const std::string& folder) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Path(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempProgramFolder m_folder;
    TraceCollector m_trace;
};

TEST_F(PlainFile, RefusesWhatIsNotAPlainFileWithoutBlocking)
{
    const std::string refused[] = {Path("fifo"), Path("link-to-fifo"), Path("folder"), "/dev/ptmx", "/dev/null"};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_FALSE(OpenPlainFile(path.c_str()).IsOpen());
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(Stream(OpenPlainFileStream(path.c_str()), &fclose), nullptr);
        EXPECT_TRUE(m_trace.contains(path + " is not a plain file"));
    }
}

// Relative to a folder descriptor too, and for writing: a pipe opened for writing without a
// reader blocks as well.
TEST_F(PlainFile, RefusesAPipeBelowAFolderForWriting)
{
    const UniqueFd folder(open(m_folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.IsOpen());
    EXPECT_FALSE(OpenPlainFileAt(folder.Get(), "fifo", O_WRONLY | O_CREAT | O_TRUNC).IsOpen());
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(OpenPlainFileAt(folder.Get(), "new.txt", O_WRONLY | O_CREAT).IsOpen());
    EXPECT_TRUE(fs::is_regular_file(Path("new.txt")));
}

// A plain file when its name is looked at, something else when it is opened: the descriptor
// decides. A pipe opened for writing needs a reader to open at all; the test holds one.
struct SwapCase {
    const char* kind;
    int flags;
    std::function<void(const std::string&, UniqueFd&)> make;
};

TEST_F(PlainFile, RefusesWhatWasSwappedInAfterTheNameWasLookedAt)
{
    const SwapCase cases[] = {
        {"pipe", O_RDONLY, [](const std::string& path, UniqueFd&) { mkfifo(path.c_str(), 0600); }},
        {"pipe with a reader", O_WRONLY | O_CREAT | O_TRUNC,
         [](const std::string& path, UniqueFd& reader) {
             mkfifo(path.c_str(), 0600);
             reader.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
         }},
        {"device", O_RDONLY, [](const std::string& path, UniqueFd&) { fs::create_symlink("/dev/null", path); }},
        {"folder", O_RDONLY, [](const std::string& path, UniqueFd&) { fs::create_directory(path); }},
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = Path("swapped.txt");
        m_folder.write("swapped.txt", "plain\n");
        UniqueFd reader;
        const SwapWhenOpened swap(path, [&](const std::string& name) {
            fs::remove(name);
            c.make(name, reader);
        });
        errno = 0;
        EXPECT_FALSE(OpenPlainFile(path.c_str(), c.flags).IsOpen());
        EXPECT_EQ(errno, EINVAL);
        EXPECT_TRUE(swap.Swapped());
        EXPECT_TRUE(m_trace.contains(path + " is not a plain file"));
        fs::remove(path);
    }
}

// Every mode that writes, through a link to a file elsewhere or to a name not there yet: refused
// and named in the trace, and what the link leads to is neither changed nor made. So is a link
// swapped in after the name was looked at, and one below a folder descriptor.
TEST_F(PlainFile, NeverWritesThroughALink)
{
    m_folder.write("outside/victim.txt", "victim\n");
    fs::create_symlink(Path("outside/victim.txt"), Path("linked.pn"));
    fs::create_symlink(Path("outside/new.txt"), Path("dangling.pn"));
    const auto expectRefused = [this](const std::string& link) {
        EXPECT_EQ(errno, ELOOP);
        EXPECT_TRUE(m_trace.contains(link + " is a symbolic link; not written"));
        EXPECT_EQ(m_folder.read("outside/victim.txt"), "victim\n");
        EXPECT_FALSE(fs::exists(Path("outside/new.txt")));
        m_trace.clear();
    };
    for (const char* mode : {"wb", "ab", "r+b", "w+b", "a+b"}) {
        for (const std::string& link : {Path("linked.pn"), Path("dangling.pn")}) {
            SCOPED_TRACE(std::string(mode) + " " + link);
            errno = 0;
            EXPECT_EQ(Stream(OpenPlainFileStream(link.c_str(), mode), &fclose), nullptr);
            expectRefused(link);
        }
    }
    {
        SCOPED_TRACE("swapped in");
        m_folder.write("swapped.pn", "plain\n");
        const SwapWhenOpened swap(Path("swapped.pn"), [this](const std::string& name) {
            fs::remove(name);
            fs::create_symlink(Path("outside/victim.txt"), name);
        });
        EXPECT_FALSE(OpenPlainFile(Path("swapped.pn").c_str(), O_RDWR).IsOpen());
        EXPECT_TRUE(swap.Swapped());
        expectRefused(Path("swapped.pn"));
    }
    {
        SCOPED_TRACE("below a folder");
        const UniqueFd folder(open(m_folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        EXPECT_FALSE(OpenPlainFileAt(folder.Get(), "dangling.pn", O_WRONLY | O_CREAT | O_TRUNC).IsOpen());
        expectRefused("dangling.pn");
    }
    const Stream read(OpenPlainFileStream(Path("linked.pn").c_str(), "rb"), &fclose);
    EXPECT_NE(read, nullptr) << "reading follows the link";
}

TEST_F(PlainFile, OpensAPlainFileAsABlockingDescriptor)
{
    for (const std::string name : {"plain.txt", "link-to-plain"}) {
        SCOPED_TRACE(name);
        const UniqueFd fd = OpenPlainFile(Path(name).c_str());
        ASSERT_TRUE(fd.IsOpen());
        EXPECT_EQ(fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
        char text[32] = {};
        EXPECT_EQ(read(fd.Get(), text, sizeof text - 1), 9);
        EXPECT_STREQ(text, "line one\n");
    }
    const Stream stream(OpenPlainFileStream(Path("plain.txt").c_str()), &fclose);
    ASSERT_NE(stream, nullptr);
    char line[32] = {};
    EXPECT_STREQ(fgets(line, sizeof line, stream.get()), "line one\n");
    EXPECT_TRUE(m_trace.lines().empty());
}

TEST_F(PlainFile, AMissingFileFailsAsOpenDoesWithoutATrace)
{
    EXPECT_FALSE(OpenPlainFile(Path("missing").c_str()).IsOpen());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(m_trace.lines().empty());
}

// ---- copies ------------------------------------------------------------------------------------

TEST_F(PlainFile, ACopyIsTheWholeFileWithItsPermissions)
{
    m_folder.write("source.txt", "0123456789");
    ASSERT_EQ(chmod(Path("source.txt").c_str(), 0640), 0);
    const UniqueFd source = OpenPlainFile(Path("source.txt").c_str());
    ASSERT_EQ(lseek(source.Get(), 4, SEEK_SET), 4);

    uint64_t copied = 0;
    EXPECT_TRUE(CopyPlainFile(source.Get(), Path("copy.txt").c_str(), 10, &copied));
    EXPECT_EQ(m_folder.read("copy.txt"), "0123456789");
    EXPECT_EQ(copied, 10u);
    EXPECT_EQ(fs::status(Path("copy.txt")).permissions(), fs::perms(0640));
    EXPECT_EQ(lseek(source.Get(), 0, SEEK_CUR), 4) << "the source's offset stays";
    EXPECT_TRUE(CopyPlainFile(source.Get(), Path("source.txt").c_str(), 10)) << "onto itself: nothing to do";
    EXPECT_EQ(m_folder.read("source.txt"), "0123456789");
}

// Refused, failed or stopped, a copy leaves nothing behind, and what was at the target stays;
// errno says why.
TEST_F(PlainFile, ACopyThatDoesNotFinishLeavesNothing)
{
    m_folder.write("source.txt", std::string(100 * 1024, 'x'));  // more than one block of the copy
    m_folder.write("copies/earlier.txt", "an earlier copy");
    ASSERT_EQ(mkfifo(Path("copies/fifo").c_str(), 0600), 0);
    fs::create_symlink(Path("plain.txt"), Path("copies/link"));
    const std::set<std::string> before = Names("copies");
    const UniqueFd source = OpenPlainFile(Path("source.txt").c_str());
    const UniqueFd endless(open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC));  // plain, size 0
    const UniqueFd folder(open(Path("folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));  // reads fail
    constexpr uint64_t none = CBoundedRead::NO_BOUND;
    constexpr int never = 1000;
    constexpr rlim_t roomy = RLIM_INFINITY;
    struct Case {
        const char* what;
        int from;
        uint64_t bound;
        int asksBeforeStop;
        rlim_t diskRoom;
        const char* to;
        int error;
    } cases[] = {
        {"larger than the bound", source.Get(), 100 * 1024 - 1, never, roomy, "copies/new.txt", EFBIG},
        {"grows past the bound", endless.Get(), 1 << 20, never, roomy, "copies/new.txt", EFBIG},
        {"stopped after a block", source.Get(), none, 1, roomy, "copies/new.txt", ECANCELED},
        {"stopped over an earlier copy", source.Get(), none, 1, roomy, "copies/earlier.txt", ECANCELED},
        {"a read fails", folder.Get(), none, never, roomy, "copies/new.txt", EISDIR},
        {"a write fails", source.Get(), none, never, 1000, "copies/new.txt", EFBIG},
        {"a write fails over an earlier copy", source.Get(), none, never, 1000, "copies/earlier.txt", EFBIG},
        {"a pipe there", source.Get(), none, never, roomy, "copies/fifo", EINVAL},
        {"a link there", source.Get(), none, never, roomy, "copies/link", ELOOP},
        {"no folder there", source.Get(), none, never, roomy, "missing/new.txt", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedStopCheck stop(c.asksBeforeStop);
        std::optional<ScopedFileSizeLimit> diskFull;
        if (c.diskRoom != roomy)
            diskFull.emplace(c.diskRoom);
        errno = 0;
        const bool copied = CopyPlainFile(c.from, Path(c.to).c_str(), c.bound);
        const int error = errno;
        diskFull.reset();
        EXPECT_FALSE(copied);
        EXPECT_EQ(error, c.error) << strerror(error);
        EXPECT_EQ(Names("copies"), before);
        EXPECT_EQ(m_folder.read("copies/earlier.txt"), "an earlier copy");
    }
}

}  // namespace

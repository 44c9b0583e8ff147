// The open(2) that SQLite's unix layer makes for the event database's files, called as SQLite
// calls it: what stands at the name is opened without waiting and kept only when SQLite may use
// it, so that nothing put there after the name was looked at can hold or misdirect the writer.
#include "EventDatabaseVfs.h"
#include "TestSupport.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

using OpenCall = int (*)(const char*, int, int);

OpenCall SqliteOpen()
{
    sqlite3_vfs* vfs = EventDatabaseVfs::Get();
    return reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
}

// Each case makes what stands at a name (and gives the name), opens it with SQLite's flags, and
// tells whether the descriptor is kept.
struct OpenCase {
    const char* name;
    std::function<std::string(const TempProgramFolder&)> make;
    int flags;
    bool usable;
};

void PrintTo(const OpenCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string Pipe(const TempProgramFolder& f)
{
    const std::string path = f.file("Log/event.log-journal");
    mkfifo(path.c_str(), 0600);
    return path;
}

class EventDatabaseOpen : public ::testing::TestWithParam<OpenCase> {
protected:
    TempProgramFolder m_folder;
    TraceCollector m_trace;
};

// A pipe with no writer, opened read-only, held the opener for ever before: the case ends only
// when that open returns.
TEST_P(EventDatabaseOpen, KeepsWhatSqliteMayUseAndNeverWaits)
{
    const OpenCase& c = GetParam();
    const std::string path = c.make(m_folder);
    errno = 0;
    const UniqueFd fd(SqliteOpen()(path.c_str(), c.flags | O_CLOEXEC, 0644));
    const int error = errno;
    ASSERT_EQ(fd.IsOpen(), c.usable) << path;
    if (c.usable) {
        EXPECT_EQ(fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0) << "a kept descriptor blocks as usual";
        return;
    }
    EXPECT_EQ(error, EINVAL);
    EXPECT_TRUE(m_trace.contains(path + " is not a plain file; not opened"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventDatabaseOpen,
    ::testing::Values(
        OpenCase{"PipeReadOnly", Pipe, O_RDONLY | O_NOFOLLOW, false},
        OpenCase{"PipeReadWrite", Pipe, O_RDWR | O_CREAT | O_NOFOLLOW, false},
        OpenCase{"PlainFile",
                 [](const TempProgramFolder& f) {
                     f.write("Log/event.log", "x");
                     return f.file("Log/event.log");
                 },
                 O_RDWR | O_CREAT | O_NOFOLLOW, true},
        OpenCase{"NewFile", [](const TempProgramFolder& f) { return f.file("Log/event.log"); },
                 O_RDWR | O_CREAT | O_NOFOLLOW, true},
        // The database's folder, opened to sync it; written to, a folder is refused by open(2).
        OpenCase{"FolderReadOnly", [](const TempProgramFolder& f) { return f.file("Log"); }, O_RDONLY, true},
        OpenCase{"RandomSeed", [](const TempProgramFolder&) { return std::string("/dev/urandom"); }, O_RDONLY, true},
        OpenCase{"NullDevice", [](const TempProgramFolder&) { return std::string("/dev/null"); }, O_RDONLY, true},
        OpenCase{"OtherDevice", [](const TempProgramFolder&) { return std::string("/dev/zero"); }, O_RDONLY, false},
        // The folder's sync follows a link; a link to SQLite's own device is still no folder.
        OpenCase{"LinkToTheNullDevice",
                 [](const TempProgramFolder& f) {
                     fs::create_symlink("/dev/null", f.file("Log/event.log"));
                     return f.file("Log/event.log");
                 },
                 O_RDONLY, false}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

}  // namespace

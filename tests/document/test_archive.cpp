// Project archives against the real zip tools: unpacking archives that zip and python made,
// hostile and damaged archives, packing and what unzip sees of it, failures that must keep
// the previous archive; many entries, and two stations saving one archive at the same time.
#include "ArchiveTestTools.h"
#include "CBoundedRead.h"
#include "CPartialFile.h"
#include "CProjectArchive.h"
#include "CUnzipFile.h"
#include "CUserArchive.h"
#include "CZipWriter.h"
#include "PlainFile.h"
#include "ProgressSignal.h"
#include "RecoveryCopyFiles.h"
#include "ScopedFileSizeLimit.h"
#include "ScopedPermissionChecks.h"
#include "ScopedStopCheck.h"
#include "SwapWhenOpened.h"
#include "TestDates.h"
#include "TestSupport.h"
#include "basalt.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace archivetest;

namespace {

// The names read from folder listings in this program: an unpack that lists a folder for each
// entry reads a number of names in the square of the entries.
std::atomic<long> g_namesListed{0};

using Readdir = void* (*)(void*);

Readdir Next(const char* symbol)
{
    return reinterpret_cast<Readdir>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

// The C library's readdir and readdir64, counted: a file compiled for large files calls the
// second. Named by their symbols, since the headers may give either name to the other, and
// exported, so that the libraries' calls come here too.
extern "C" __attribute__((visibility("default"))) void* CountedReaddir(void* dir) __asm__("readdir");
extern "C" __attribute__((visibility("default"))) void* CountedReaddir64(void* dir) __asm__("readdir64");
extern "C" void* CountedReaddir(void* dir)
{
    static const Readdir next = Next("readdir");
    ++g_namesListed;
    return next(dir);
}
extern "C" void* CountedReaddir64(void* dir)
{
    static const Readdir next = Next("readdir64");
    ++g_namesListed;
    return next(dir);
}

namespace {

// Bytes that deflate cannot shrink, so size limits are reached quickly.
std::string Noise(size_t size, uint32_t seed = 2463534242u)
{
    std::string text(size, '\0');
    uint32_t x = seed;
    for (char& c : text) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return text;
}

class ProjectArchive : public ::testing::Test {
protected:
    std::string temp(const std::string& relative = "") const
    {
        return relative.empty() ? program.file("Temp") : program.file("Temp/" + relative);
    }
    std::string work(const std::string& relative) const { return program.file("work/" + relative); }

    // Files anywhere in the program folder that are neither in Temp nor the test's own.
    std::set<std::string> StrayFiles() const
    {
        std::set<std::string> stray;
        for (const std::string& file : FilesBelow(program.path()))
            if (file.rfind("Temp/", 0) != 0 && file.rfind("work/", 0) != 0)
                stray.insert(file);
        return stray;
    }

    // Writes the entries (name, content) into a new archive at `path`.
    static void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        fs::create_directories(fs::path(path).parent_path());
        CZipWriter zip;
        ASSERT_TRUE(zip.Open(path));
        for (const auto& [name, content] : entries)
            ASSERT_TRUE(zip.BeginEntry(name, time(nullptr)) && zip.Write(content.data(), content.size()) &&
                        zip.EndEntry())
                << name;
        ASSERT_TRUE(zip.Commit("ARCHIV"));
    }

    TempProgramFolder program;
    TraceCollector trace;
};

// Sets the local time zone while it lives (DOS times in archives are local time).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        const char* previous = getenv("TZ");
        m_had = previous != nullptr;
        if (m_had)
            m_previous = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_previous;
};

void SetModified(const std::string& path, time_t stamp)
{
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(ProjectArchive, RoundTripThroughRealTools)
{
    const std::string source = work("source");
    const std::string mainText = "version=V 1.0.0\r\npassword=Administrator,,1\r\nlayer=1,Page 1\r\n";
    const std::string bitmap = "BM" + Noise(3000);
    WriteFile(source + "/main.pn", mainText);
    WriteFile(source + "/Bitmaps/logo.bmp", bitmap);
    WriteFile(source + "/password.pn", "password=anna,secret,1,2\r\npassword=ben,,3\r\n");
    int status = -1;
    Shell("cd " + Quote(source) + " && echo PASSWORDS | zip -q -z mainp.pn password.pn && rm password.pn", &status);
    ASSERT_EQ(status, 0);
    Shell("cd " + Quote(source) + " && echo ARCHIV | zip -q -r -z ../project.pn .", &status);
    ASSERT_EQ(status, 0);
    ZipTool("add " + Quote(work("project.pn")) + " '..\\evil.txt' escaped");
    ASSERT_NE(ZipTool("names " + Quote(work("project.pn"))).find("..\\evil.txt"), std::string::npos);

    // A path in the stored form, below the program folder.
    ASSERT_TRUE(ExtractArchive(nullptr, "work\\project.pn", "ARCHIV"));
    EXPECT_EQ(FilesBelow(temp()), (std::set<std::string>{"main.pn", "mainp.pn", "Bitmaps/logo.bmp"}));
    EXPECT_EQ(ReadFile(temp("main.pn")), mainText);
    EXPECT_EQ(ReadFile(temp("Bitmaps/logo.bmp")), bitmap);
    EXPECT_EQ(StrayFiles(), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(fs::path(program.path()).parent_path() / "evil.txt"));
    EXPECT_TRUE(trace.contains("..\\evil.txt would leave the temporary folder"));

    std::vector<std::string> users;
    ASSERT_TRUE(CUserArchive::Read(temp("mainp.pn"), [&](const char* line) { users.push_back(line); }));
    EXPECT_EQ(users, (std::vector<std::string>{"password=anna,secret,1,2", "password=ben,,3"}));

    const std::string saved = work("saved.pn");
    ASSERT_TRUE(PackTempFolder(nullptr, saved.c_str()));
    EXPECT_EQ(Permissions(saved), 0600u);
    EXPECT_EQ(TemporaryFilesBeside(saved), std::vector<std::string>{});
    EXPECT_NE(Shell("unzip -z " + Quote(saved)).find("\nARCHIV"), std::string::npos);
    const std::string listing = Shell("unzip -l " + Quote(saved));
    for (const char* name : {"main.pn", "mainp.pn", "Bitmaps\\logo.bmp"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
    const std::string names = ZipTool("names " + Quote(saved));
    EXPECT_NE(names.find("Bitmaps\\logo.bmp\n"), std::string::npos) << names;
    EXPECT_EQ(names.find("Bitmaps/"), std::string::npos) << "folders have no entries";
    // Deflated (8), no extra field, no entry comment.
    EXPECT_NE(ZipTool("info " + Quote(saved) + " 'Bitmaps\\logo.bmp'").find(" 8 0 0"), std::string::npos);
    EXPECT_NE(Shell("unzip -t " + Quote(saved)).find("No errors detected"), std::string::npos);
}

TEST_F(ProjectArchive, EmptyTempFolderPacksToACommentedArchiveWithoutEntries)
{
    const std::string saved = work("empty.pn");
    fs::create_directories(work(""));
    ASSERT_TRUE(PackTempFolder(nullptr, saved.c_str()));
    EXPECT_NE(Shell("unzip -z " + Quote(saved)).find("ARCHIV"), std::string::npos);
    EXPECT_EQ(ZipTool("names " + Quote(saved)), "");
    EXPECT_TRUE(IsZipArchive(saved));
    ASSERT_TRUE(ExtractArchive(nullptr, saved.c_str(), "ARCHIV"));
    EXPECT_TRUE(trace.contains("no file found in the zipfile"));
    EXPECT_EQ(FilesBelow(temp()), std::set<std::string>{});
}

TEST_F(ProjectArchive, HostileNamesAreSkippedAndNothingLandsOutsideTemp)
{
    const std::string archive = work("hostile.pn");
    fs::create_directories(work(""));
    const char* hostile[] = {"..\\evil1.txt", "../evil2.txt",   "Sub\\..\\..\\evil3.txt", "/tmp/evil4.txt",
                             "\\evil5.txt",   "C:\\evil6.txt",  "C:evil7.txt",            "Sub\\.\\evil8.txt",
                             "Sub//evil9.txt", "..",            "Sub/../evil10.txt"};
    std::string entries;
    for (const char* name : hostile)
        entries += " " + Quote(name) + " bad";
    // A folder's name in another letter case leads into that folder.
    fs::create_directories(temp("Bitmaps"));
    ZipTool("add " + Quote(archive) + entries + " 'Good\\one.txt' fine 'Good/two.txt' fine 'bitmaps\\pic.bmp' pic");

    ASSERT_TRUE(ExtractArchive(nullptr, archive.c_str(), "COMMENT"));
    EXPECT_EQ(FilesBelow(temp()), (std::set<std::string>{"Good/one.txt", "Good/two.txt", "Bitmaps/pic.bmp"}));
    EXPECT_EQ(StrayFiles(), std::set<std::string>{});
    for (const char* name : hostile)
        EXPECT_TRUE(trace.contains(std::string(name) + " would leave the temporary folder")) << name;
    EXPECT_FALSE(fs::exists("/tmp/evil4.txt"));
}

TEST_F(ProjectArchive, ALinkOnTheWayIsNeverFollowed)
{
    const std::string outside = work("outside");
    fs::create_directories(outside);
    fs::create_symlink(outside, temp("Link"));
    const std::string archive = work("link.pn");
    ZipTool("add " + Quote(archive) + " 'Link\\planted.txt' bad");
    EXPECT_FALSE(ExtractArchive(nullptr, archive.c_str(), "ARCHIV"));
    EXPECT_EQ(FilesBelow(outside), std::set<std::string>{});
    EXPECT_TRUE(trace.contains("passes through a link"));
}

TEST_F(ProjectArchive, TimesSurviveARoundTripAsLocalTime)
{
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* file;
        const char* entry;
        int date[6];
    } cases[] = {
        {"summer.txt", "summer.txt", {2021, 7, 15, 10, 20, 30}},
        {"winter.txt", "winter.txt", {2021, 1, 15, 8, 9, 10}},
        {"Sub/late.txt", "Sub\\late.txt", {2019, 3, 30, 23, 59, 58}},
    };
    for (const Case& c : cases) {
        WriteFile(temp(c.file), c.file);
        SetModified(temp(c.file), LocalTime(c.date[0], c.date[1], c.date[2], c.date[3], c.date[4], c.date[5]));
    }
    const std::string saved = work("times.pn");
    fs::create_directories(work(""));
    ASSERT_TRUE(PackTempFolder(nullptr, saved.c_str()));
    for (const Case& c : cases) {
        char expected[64];
        snprintf(expected, sizeof expected, "%d %d %d %d %d %d ", c.date[0], c.date[1], c.date[2], c.date[3],
                 c.date[4], c.date[5]);
        EXPECT_EQ(ZipTool("info " + Quote(saved) + " " + Quote(c.entry)).rfind(expected, 0), 0u) << c.entry;
    }
    fs::remove_all(temp());
    ASSERT_TRUE(ExtractArchive(nullptr, saved.c_str(), "ARCHIV"));
    for (const Case& c : cases)
        EXPECT_EQ(ModifiedTime(temp(c.file)), LocalTime(c.date[0], c.date[1], c.date[2], c.date[3], c.date[4], c.date[5]))
            << c.file;
    // unzip reads the same times (it takes backslash names from this kind of archive as folders).
    int status = -1;
    Shell("TZ='CET-1CEST,M3.5.0,M10.5.0/3' unzip -q -o " + Quote(saved) + " -d " + Quote(work("unzipped")), &status);
    EXPECT_LE(status, 1);  // 1: warnings about the backslashes
    EXPECT_EQ(ModifiedTime(work("unzipped/summer.txt")), ModifiedTime(temp("summer.txt")));
}

TEST_F(ProjectArchive, AFailedPackLeavesTheOldArchiveByteIdentical)
{
    WriteFile(temp("main.pn"), "version=V 1.0.0\r\n");
    WriteFile(temp("Bitmaps/big.bmp"), Noise(512 * 1024));
    const std::string folder = work("keep");
    const std::string target = folder + "/project.pn";
    const std::string old = "PK old archive bytes " + Noise(100);
    std::optional<ScopedFileSizeLimit> full;
    struct Case {
        const char* what;
        bool rootBypasses;
        std::function<void()> arrange;
        std::function<void()> restore;
    } cases[] = {
        {"the disk fills up", false, [&] { full.emplace(64 * 1024); }, [&] { full.reset(); }},
        {"the folder can not be written", true, [&] { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(folder, fs::perms::owner_all); }},
        {"a file can not be read", true, [&] { fs::permissions(temp("main.pn"), fs::perms::none); },
         [&] { fs::permissions(temp("main.pn"), fs::perms::owner_read | fs::perms::owner_write); }},
    };
    for (const Case& c : cases) {
        if (c.rootBypasses && geteuid() == 0)
            continue;  // root writes and reads regardless of permissions
        WriteFile(target, old);
        c.arrange();
        const BOOL packed = PackTempFolder(nullptr, target.c_str());
        c.restore();
        EXPECT_FALSE(packed) << c.what;
        EXPECT_EQ(ReadFile(target), old) << c.what;
        EXPECT_EQ(FilesBelow(folder), std::set<std::string>{"project.pn"}) << c.what;
    }
    EXPECT_FALSE(PackTempFolder(nullptr, work("missing/project.pn").c_str()));
    // Nothing of the failures sticks: the next save works.
    ASSERT_TRUE(PackTempFolder(nullptr, target.c_str()));
    EXPECT_NE(ReadFile(target), old);
}

namespace {

// Writes `content` at `relative` below `root`, making its folders one by one through descriptors, so
// that the full path may be longer than the system takes in one call.
void WriteDeep(const std::string& root, const std::string& relative, const std::string& content)
{
    UniqueFd folder(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.IsOpen()) << root;
    size_t from = 0;
    for (size_t slash; (slash = relative.find('/', from)) != std::string::npos; from = slash + 1) {
        const std::string part = relative.substr(from, slash - from);
        mkdirat(folder.Get(), part.c_str(), 0700);
        folder.Reset(openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.IsOpen()) << part;
    }
    const UniqueFd file(openat(folder.Get(), relative.c_str() + from, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.IsOpen());
    ASSERT_EQ(write(file.Get(), content.data(), content.size()), ssize_t(content.size()));
}

// A relative name of exactly `size` characters in folders of at most 200.
std::string DeepName(size_t size)
{
    std::string name;
    while (size - name.size() > 200)
        name += std::string(199, 'd') + "/";
    return name + std::string(size - name.size(), 'f');
}

// A program folder whose full path has exactly `size` characters, removed with all below it.
class SizedProgramFolder {
public:
    explicit SizedProgramFolder(size_t size)
    {
        std::string base = "/tmp/knXXXXXX";
        m_base = mkdtemp(base.data()) ? base : std::string();
        std::string path = m_base;
        while (size - path.size() > 200)
            path += "/" + std::string(199, 'p');
        path += "/" + std::string(size - path.size() - 1, 'p');
        fs::create_directories(path + "/Temp");
        m_previous = a_GetProgramFolder();
        a_SetProgramFolder(path);
        m_path = path;
    }
    ~SizedProgramFolder()
    {
        a_SetProgramFolder(m_previous);
        Shell("rm -rf " + Quote(m_base));
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_base;
    std::string m_path;
    std::string m_previous;
};

}  // namespace

// What the program writes, it opens: each writer holds its archive to every bound of the open
// that reads it back, before anything is replaced. A save over a bound fails, names the bound and
// the largest files, and keeps the old archive; the recovery copy leaves out the largest files
// until the rest fits and the folders with the most files until the rest has entries the open
// reads; the user archive refuses users its reader would not give back as written. Small bounds
// stand in for the open's own, except in the rows of many entries and long names, which hold to the
// open's real bounds below a program folder of the given length.
TEST_F(ProjectArchive, WhatTheProgramWritesItOpens)
{
    const ArchiveBounds real;
    const std::string longName = "User Controls/" + std::string(27, 'n');  // 41 characters as an entry
    const auto user = [](const std::string& name, size_t layers) { return UserRecord{name, "", std::string(layers, '1')}; };
    const size_t lineRoom = CUserArchive::LINE_LIMIT - std::string("password=anna,,").size();
    enum class Writer { Save, RecoveryCopy, TitledCopy, Users };
    struct Case {
        const char* what;
        Writer writer;
        std::vector<std::pair<std::string, size_t>> files;  // Temp's files and their sizes
        std::vector<UserRecord> users;
        bool written;
        std::set<std::string> entries;  // of the archive written
        std::vector<std::string> traced;
        ArchiveBounds bounds = {1000, 40};
        size_t programFolder = 0;  // characters of its full path; 0: the fixture's
        size_t emptyFiles = 0;     // in Temp/Bitmaps besides `files`
        size_t title = 0;          // bytes of the title of a titled copy, in two-byte characters
    } cases[] = {
        {"a save at the bounds", Writer::Save, {{"main.pn", 399}, {"Bitmaps/a.bmp", 600}, {longName.substr(1), 1}}, {},
         true, {"main.pn", "Bitmaps\\a.bmp", "ser Controls\\" + std::string(27, 'n')}, {}},
        {"a save over the total", Writer::Save, {{"main.pn", 100}, {"Bitmaps/a.bmp", 600}, {"b.bin", 500}}, {}, false, {},
         {"unpacks to 1200 bytes, more than the 1000 bytes", "Bitmaps/a.bmp (600 bytes)", "b.bin (500 bytes)"}},
        {"a save with a name over the bound", Writer::Save, {{"main.pn", 100}, {longName, 1}}, {}, false, {},
         {"longer than 40 characters"}},
        {"the recovery copy over the total", Writer::RecoveryCopy,
         {{"main.pn", 100}, {"Bitmaps/a.bmp", 600}, {"b.bin", 500}, {"c.bin", 450}}, {}, true, {"main.pn", "c.bin"},
         {"Bitmaps/a.bmp left out", "b.bin left out"}},
        {"the recovery copy with a name over the bound", Writer::RecoveryCopy, {{"main.pn", 100}, {longName, 1}}, {},
         true, {"main.pn"}, {longName + " left out: name longer than 40 characters"}},
        {"a save of 65,535 entries", Writer::Save, {{"main.pn", 10}}, {}, false, {},
         {"Temp holds 65535 files, more than the 65534 entries an open accepts", "Bitmaps (65534 files)"}, real, 0,
         65534},
        {"a save of 70,000 entries", Writer::Save, {{"main.pn", 10}, {"b.bin", 1}}, {}, false, {},
         {"Temp holds 70000 files, more than the 65534 entries"}, real, 0, 69998},
        {"the recovery copy of 65,535 entries", Writer::RecoveryCopy, {{"main.pn", 10}}, {}, true, {"main.pn"},
         {"Bitmaps left out: holds 65534 files; the archive would hold more than 65534 entries"}, real, 0, 65534},
        {"the recovery copy of 70,000 entries", Writer::RecoveryCopy, {{"main.pn", 10}, {"b.bin", 1}}, {}, true,
         {"main.pn", "b.bin"}, {"Bitmaps left out: holds 69998 files"}, real, 0, 69998},
        {"a save of a name that fills the path", Writer::Save, {{"main.pn", 10}, {DeepName(4068), 1}}, {}, true,
         {"main.pn", DeepName(4068)}, {}, real, 21},
        {"a save of 4,080 characters below 21", Writer::Save, {{"main.pn", 10}, {DeepName(4080), 1}}, {}, false, {},
         {"name longer than 4068 characters"}, real, 21},
        {"a save of 4,095 characters below 21", Writer::Save, {{"main.pn", 10}, {DeepName(4095), 1}}, {}, false, {},
         {"name longer than 4068 characters"}, real, 21},
        {"a save of 4,080 characters below 200", Writer::Save, {{"main.pn", 10}, {DeepName(4080), 1}}, {}, false, {},
         {"name longer than 3889 characters"}, real, 200},
        {"the recovery copy of 4,095 characters below 200", Writer::RecoveryCopy,
         {{"main.pn", 10}, {DeepName(4095), 1}}, {}, true, {"main.pn"}, {"name longer than 3889 characters"}, real, 200},
        {"the recovery copy of 4,080 characters below 21", Writer::RecoveryCopy,
         {{"main.pn", 10}, {DeepName(4080), 1}}, {}, true, {"main.pn"}, {"name longer than 4068 characters"}, real, 21},
        {"the recovery copy of a title of 233 bytes", Writer::TitledCopy, {{"main.pn", 10}}, {}, true, {"main.pn"},
         {"is tried"}, real, 0, 0, 233},
        {"the recovery copy of a title of 255 bytes", Writer::TitledCopy, {{"main.pn", 10}}, {}, true, {"main.pn"},
         {"is tried"}, real, 0, 0, 255},
        {"users at the reader's line", Writer::Users, {}, {user("anna", lineRoom)}, true, {}, {}},
        {"a user over the reader's line", Writer::Users, {}, {user("ben", 1), user("anna", lineRoom + 1)}, false, {},
         {"longer than 4095 characters"}},
        {"users over the reader's entry", Writer::Users, {},
         std::vector<UserRecord>(CUserArchive::ENTRY_LIMIT / 4000 + 1, user("anna", 4000 - 17)), false, {},
         {"larger than 16777216 bytes"}},
    };
    const std::string project = work("project.pn");
    const std::string users = work("mainp.pn");
    const std::vector<UserRecord> oldUsers = {{"old", "", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteArchive(project, {{"main.pn", "old"}});
        ASSERT_TRUE(CUserArchive::Write(users, oldUsers));
        const std::string before = ReadFile(c.writer == Writer::Users ? users : project);
        std::optional<SizedProgramFolder> sized;
        if (c.programFolder)
            sized.emplace(c.programFolder);
        const std::string tempFolder = sized ? sized->path() + "/Temp" : temp();
        ASSERT_EQ(tempFolder.size(), (c.programFolder ? c.programFolder : program.path().size()) + 5);
        Shell("rm -rf " + Quote(tempFolder) + " && mkdir " + Quote(tempFolder));
        for (const auto& [name, size] : c.files)
            WriteDeep(tempFolder, name, Noise(size));
        for (size_t i = 0; i < c.emptyFiles; ++i)
            WriteDeep(tempFolder, "Bitmaps/" + std::to_string(i), "");
        trace.clear();
        std::vector<LeftOutFile> leftOut;
        bool written = false;
        std::string archive = project;
        std::string title;
        for (size_t i = 0; i + 1 < c.title; i += 2)
            title += "\xc3\xa4";
        title.resize(c.title, 'x');
        switch (c.writer) {
        case Writer::Save:
            written = PackTempFolder(nullptr, project.c_str(), nullptr, nullptr, nullptr, c.bounds);
            break;
        case Writer::RecoveryCopy:
            written = PackTempFolder(nullptr, project.c_str(), nullptr, &leftOut, nullptr, c.bounds);
            break;
        case Writer::TitledCopy:
            archive = RecoveryCopyFiles::Pack(RecoveryCopyFiles::UsualName(work(""), title), title, leftOut);
            written = !archive.empty();
            break;
        case Writer::Users:
            written = CUserArchive::Write(users, c.users);
            break;
        }
        EXPECT_EQ(written, c.written);
        for (const std::string& text : c.traced)
            EXPECT_TRUE(trace.contains(text)) << text;
        if (c.writer == Writer::Users) {
            EXPECT_EQ(ReadFile(users) == before, !c.written);
            std::vector<std::string> read;
            EXPECT_TRUE(CUserArchive::Read(users, [&](const char* line) { read.push_back(line + std::string("\r\n")); }));
            std::vector<std::string> expected;
            for (const UserRecord& record : c.written ? c.users : oldUsers)
                expected.push_back(CUserArchive::FormatLine(record));
            EXPECT_EQ(read, expected);
        } else if (c.writer == Writer::TitledCopy) {
            ASSERT_TRUE(written);
            // Beside the project, under the title cut at a whole character, and named at the next start.
            EXPECT_EQ(fs::path(archive).parent_path(), fs::path(work("")).parent_path());
            const std::string name = fs::path(archive).filename().string();
            const size_t cut = name.find(".recovery.");
            EXPECT_LE(name.size(), size_t(NAME_MAX));
            EXPECT_EQ(cut % 2, 0u);
            EXPECT_EQ(name.substr(0, cut), title.substr(0, cut));
            EXPECT_EQ(EntryNames(archive), c.entries);
            const auto named = RecoveryCopyFiles::CopiesToName("", {work("")}, 0);
            EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const auto& copy) { return copy.path == archive; }));
            fs::remove(archive);
        } else {
            EXPECT_EQ(ReadFile(project) == before, !c.written);
            if (c.written) {
                std::set<std::string> entries;
                for (std::string entry : c.entries)
                    entries.insert((std::replace(entry.begin(), entry.end(), '/', '\\'), entry));
                EXPECT_EQ(EntryNames(project), entries);
            }
            Shell("rm -rf " + Quote(tempFolder));
            EXPECT_TRUE(ExtractArchive(nullptr, project.c_str(), "ARCHIV", c.bounds));
        }
    }
}

// Copies under names of their own are held to five per title and folder: past it the oldest copy a
// start has named goes, and only such a copy; with none named, none goes and the bound is reported.
TEST_F(ProjectArchive, RecoveryCopiesUnderNamesOfTheirOwnAreBounded)
{
    struct Case {
        const char* what;
        size_t before;  // copies of the title there before, written at seconds 1, 2, ...
        int64_t named;  // the newest copy a start named, in seconds
        std::string said;
        std::optional<size_t> removed;  // the copy removed, by its second
    } cases[] = {
        {"within the bound", 4, 4, "", std::nullopt},
        {"past it, all named", 5, 5, "named at an earlier start, is removed: at most 5 copies of Plant", 1},
        {"past it, none named", 5, 0, "6 recovery copies of Plant in", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = work("copies");
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<std::string> copies;
        for (size_t second = 1; second <= c.before + 1; ++second) {
            const std::string copy = RecoveryCopyFiles::MakeOwnName(folder, "Plant");
            ASSERT_FALSE(copy.empty());
            WriteFile(copy, "PK copy");
            const struct timespec times[2] = {{time_t(second), 0}, {time_t(second), 0}};
            if (second <= c.before) {
                ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
            }
            copies.push_back(copy);
        }
        // Copies of another title and the usual name are not counted.
        for (int i = 0; i < 5; ++i)
            WriteFile(RecoveryCopyFiles::MakeOwnName(folder, "Plant2"), "PK other");
        WriteFile(RecoveryCopyFiles::UsualName(folder, "Plant"), "PK usual");
        const std::string said = RecoveryCopyFiles::KeepOwnNames(copies.back(), "Plant", c.named * 1000000000);
        EXPECT_EQ(said.empty(), c.said.empty()) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        for (size_t i = 0; i < copies.size(); ++i)
            EXPECT_EQ(fs::exists(copies[i]), c.removed != i + 1) << copies[i];
        EXPECT_EQ(FilesBelow(folder).size(), copies.size() + 6 - (c.removed ? 1 : 0));
    }
}

TEST_F(ProjectArchive, DamagedArchivesFailCleanly)
{
    const std::string text = "marker-" + std::string(20000, 'k') + "\r\n";
    WriteFile(work("good/main.pn"), text);
    int status = -1;
    Shell("cd " + Quote(work("good")) + " && zip -q -0 ../stored.pn main.pn && zip -q ../deflated.pn main.pn", &status);
    ASSERT_EQ(status, 0);
    const std::string stored = ReadFile(work("stored.pn"));
    const std::string deflated = ReadFile(work("deflated.pn"));
    const size_t content = stored.find("marker-");
    ASSERT_NE(content, std::string::npos);
    // The deflated data begin behind the local header, its name and its extra field.
    auto word = [&](size_t at) { return size_t(uint8_t(deflated[at])) | size_t(uint8_t(deflated[at + 1])) << 8; };
    const size_t packed = 30 + word(26) + word(28);
    auto changed = [](std::string bytes, size_t at) {
        bytes[at] = char(bytes[at] ^ 0x55);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in half", stored.substr(0, stored.size() / 2)},
        {"cut before the end record", stored.substr(0, stored.size() - 10)},
        {"stored content changed (checksum)", changed(stored, content + 5000)},
        {"deflated content changed", changed(deflated, packed + 3)},
        {"not an archive", "password=x,y,1\r\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(temp());
        WriteFile(work("damaged.pn"), c.bytes);
        trace.clear();
        EXPECT_FALSE(ExtractArchive(nullptr, work("damaged.pn").c_str(), "ARCHIV")) << c.what;
        EXPECT_FALSE(trace.lines().empty()) << c.what;
    }
    // A forged directory that promises more than a gigabyte is refused before anything is written.
    WriteFile(work("bomb.pn"), deflated);
    ZipTool("forge-size " + Quote(work("bomb.pn")) + " " + std::to_string(ARCHIVE_EXTRACT_LIMIT + 1));
    fs::remove_all(temp());
    EXPECT_FALSE(ExtractArchive(nullptr, work("bomb.pn").c_str(), "ARCHIV"));
    EXPECT_FALSE(fs::exists(temp("main.pn")));
    EXPECT_TRUE(trace.contains("more than 1073741824 bytes"));
}

// The program's stop ends an unpack within its one large entry and a save within its one large
// file: the save keeps the previous archive.
TEST_F(ProjectArchive, AStopEndsTheUnpackAndThePackWithinOneFile)
{
    const std::string large(4 << 20, 'x');
    WriteArchive(work("large.pn"), {{"main.pn", large}});
    {
        const ScopedStopCheck stop(3);
        EXPECT_FALSE(ExtractArchive(nullptr, work("large.pn").c_str(), "ARCHIV"));
    }
    EXPECT_TRUE(trace.contains("reading main.pn stopped: the program ends"));
    EXPECT_LT(fs::file_size(temp("main.pn")), large.size());

    WriteFile(temp("main.pn"), large);
    const std::string before = ReadFile(work("large.pn"));
    {
        const ScopedStopCheck stop(3);
        EXPECT_FALSE(PackTempFolder(nullptr, work("large.pn").c_str()));
    }
    EXPECT_TRUE(trace.contains("main.pn stopped: the program ends"));
    EXPECT_EQ(ReadFile(work("large.pn")), before);
}

// A save's pack, an archive's unpack and the copies of user controls tell the window thread's
// progress as they go, a file of 4 MiB many times over: the service manager's watchdog follows
// them.
TEST_F(ProjectArchive, TheLongStepsTellTheirProgressAsTheyGo)
{
    constexpr int MANY = 16;  // 4 MiB in blocks of 64 KiB would tell it 64 times
    const std::string large(4 << 20, 'x');
    WriteFile(temp("main.pn"), large);
    fs::create_directories(work(""));
    struct Case {
        const char* what;
        std::function<bool()> step;
    };
    const Case cases[] = {
        {"pack", [&] { return PackTempFolder(nullptr, work("large.pn").c_str()) == TRUE; }},
        {"unpack", [&] { return ExtractArchive(nullptr, work("large.pn").c_str(), "ARCHIV") == TRUE; }},
        {"copy of a file",
         [&] {
             const UniqueFd from = OpenPlainFile(temp("main.pn").c_str());
             return CopyPlainFile(from.Get(), work("copy.pn").c_str(), CBoundedRead::NO_BOUND);
         }},
        {"copy of a folder",
         [&] {
             return a_CopyDirectory(temp().c_str(), work("Copied").c_str(), CBoundedRead::NO_BOUND,
                                    CBoundedRead::NO_BOUND) == TRUE;
         }},
    };
    for (const Case& c : cases) {
        std::atomic<int> told{0};
        SetProgressSignal([&told] { ++told; });
        EXPECT_TRUE(c.step()) << c.what;
        SetProgressSignal({});
        EXPECT_GE(told, MANY) << c.what;
    }
}

// The packer reads each file from the descriptor it opened below the listed folder: a pipe
// swapped in after the listing is refused by that descriptor and left out, never read.
TEST_F(ProjectArchive, APipeSwappedInAfterTheListingIsLeftOutOfTheSave)
{
    WriteFile(temp("main.pn"), "version=V 1.0.0\r\n");
    WriteFile(temp("swapped.txt"), "plain when listed");
    fs::create_directories(work(""));
    const SwapWhenOpened swap("swapped.txt", [this](const std::string&) {
        fs::remove(temp("swapped.txt"));
        ASSERT_EQ(mkfifo(temp("swapped.txt").c_str(), 0600), 0);
    });
    ASSERT_TRUE(PackTempFolder(nullptr, work("saved.pn").c_str()));
    EXPECT_TRUE(swap.Swapped());
    EXPECT_TRUE(trace.contains("swapped.txt is not a plain file"));
    CUnzipFile zip;
    ASSERT_TRUE(zip.Open(work("saved.pn")));
    EXPECT_EQ(unzLocateFile(zip.Get(), "swapped.txt", 0), UNZ_END_OF_LIST_OF_FILE);
    EXPECT_EQ(unzLocateFile(zip.Get(), "main.pn", 0), UNZ_OK);
}

// A folder of Temp that the packer can not list fails a save, as an unreadable file does; a
// lenient pack (the recovery copy's) leaves the folder out, names it, and packs the rest.
TEST_F(ProjectArchive, AFolderThatCanNotBeListedFailsASaveAndIsLeftOutOfALenientPack)
{
    WriteFile(temp("main.pn"), "version=V 1.0.0\r\n");
    WriteFile(temp("Locked/inside.txt"), "behind a folder nobody may list");
    WriteFile(temp("Open/seen.txt"), "listed");
    fs::create_directories(work(""));
    ASSERT_EQ(chmod(temp("Locked").c_str(), 0), 0);
    {
        const ScopedPermissionChecks asAnyUser;
        EXPECT_FALSE(PackTempFolder(nullptr, work("saved.pn").c_str()));
        EXPECT_FALSE(fs::exists(work("saved.pn")));
        std::vector<LeftOutFile> leftOut;
        EXPECT_TRUE(PackTempFolder(nullptr, work("saved.pn").c_str(), nullptr, &leftOut));
        ASSERT_EQ(leftOut.size(), 1u);
        EXPECT_EQ(leftOut[0].path, temp("Locked"));
        EXPECT_EQ(leftOut[0].reason, strerror(EACCES));
    }
    ASSERT_EQ(chmod(temp("Locked").c_str(), 0700), 0);
    EXPECT_EQ(EntryNames(work("saved.pn")), (std::set<std::string>{"main.pn", "Open\\seen.txt"}));
}

// A write into Temp that a kill ended leaves its partial file there, named as its writer names it;
// a write under way has one too; a user's own file may have the same form. None is ever packed,
// and each is named once, as a link is.
TEST_F(ProjectArchive, PartialFilesInTempAreNeverPacked)
{
    WriteFile(temp("main.pn"), "version=V 1.0.0\r\n");
    WriteFile(temp("User Controls/Panel.pn"), "; a panel\r\n");
    for (const char* left : {"main.pn.k3J9xQ.tmp", "mainp.pn.Q1w2E3.tmp", "User Controls/.receiving-a1B2c3",
                             "backup.202401.tmp"})
        WriteFile(temp(left), "left by a write that was killed");
    fs::create_symlink(temp("main.pn"), temp("link.pn"));
    CPartialFile underWay;
    ASSERT_TRUE(underWay.CreateBeside(temp("User Controls/Panel.pn"), 0600));
    ASSERT_TRUE(underWay.Write("half", 4));
    fs::create_directories(work(""));
    ASSERT_TRUE(PackTempFolder(nullptr, work("saved.pn").c_str()));
    EXPECT_EQ(EntryNames(work("saved.pn")), (std::set<std::string>{"main.pn", "User Controls\\Panel.pn"}));
    const std::vector<std::string> lines = trace.lines();
    for (const std::string& name : {temp("backup.202401.tmp") + " has the form of a partial file: not packed",
                                    temp("link.pn") + " is not a plain file: not packed"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(name) != std::string::npos; }), 1)
            << name;
}

TEST_F(ProjectArchive, ManyEntriesListEachFolderOnceAndStillMatchAnyLetterCase)
{
    constexpr int ENTRIES = 1000;
    fs::create_directories(temp("Bitmaps"));
    std::vector<std::pair<std::string, std::string>> entries = {{"bitmaps\\logo.bmp", "logo"},
                                                                {"Sub\\Name.txt", "first"}};
    std::set<std::string> expected = {"Bitmaps/logo.bmp", "Sub/Name.txt"};
    for (int i = 0; i < ENTRIES; ++i) {
        entries.emplace_back("SUB\\e" + std::to_string(i), "x");
        expected.insert("Sub/e" + std::to_string(i));
    }
    entries.emplace_back("sub\\NAME.TXT", "second");  // the same file as Sub\Name.txt
    WriteArchive(work("many.pn"), entries);

    const long before = g_namesListed;
    ASSERT_TRUE(ExtractArchive(nullptr, work("many.pn").c_str(), "ARCHIV"));
    const long listed = g_namesListed - before;
    EXPECT_EQ(FilesBelow(temp()), expected);
    EXPECT_EQ(ReadFile(temp("Sub/Name.txt")), "second");
    // A listing per entry would read half a million names here.
    EXPECT_GT(listed, 0) << "the listings' calls are not counted";
    EXPECT_LT(listed, 4 * ENTRIES);
}

// One station's save of a shared project: the archive names the station and the save and holds
// bytes that both decide, so that a reader tells a whole archive from a torn one.
std::string SaveContent(int station, int save)
{
    return "station " + std::to_string(station) + " save " + std::to_string(save) + "\r\n" +
           Noise(64 * 1024, uint32_t(station * 1000 + save + 1));
}

bool SaveArchive(const std::string& target, int station, int save)
{
    const std::string content = SaveContent(station, save);
    CZipWriter zip;
    return zip.Open(target) && zip.BeginEntry("main.pn", time(nullptr)) && zip.Write(content.data(), content.size()) &&
           zip.EndEntry() && zip.Commit("ARCHIV");
}

// The save whose whole archive the file is (station, save); {-1, -1} when it opens not as one:
// it must open, its entry must read back with its checksum and hold what that save wrote.
std::pair<int, int> WholeSave(const std::string& path)
{
    CUnzipFile zip;
    if (!zip.Open(path) || unzLocateFile(zip.Get(), "main.pn", 0) != UNZ_OK || zip.OpenEntry() != UNZ_OK)
        return {-1, -1};
    std::string content;
    char block[16384];
    int got = 0;
    while ((got = unzReadCurrentFile(zip.Get(), block, sizeof block)) > 0)
        content.append(block, size_t(got));
    int station = 0, save = 0;
    if (got != 0 || zip.CloseEntry() != UNZ_OK || sscanf(content.c_str(), "station %d save %d", &station, &save) != 2 ||
        content != SaveContent(station, save))
        return {-1, -1};
    return {station, save};
}

TEST_F(ProjectArchive, TwoWritersOfOneArchiveNeverMeetInATemporaryFile)
{
    const std::string target = work("shared/Show.pn");
    fs::create_directories(work("shared"));
    const std::string first = SaveContent(1, 0), second = SaveContent(2, 0);
    CZipWriter one, two;
    ASSERT_TRUE(one.Open(target) && one.BeginEntry("main.pn", time(nullptr)) && one.Write(first.data(), first.size()));
    // The second station starts while the first still writes, and is half-way when the first ends.
    ASSERT_TRUE(two.Open(target) && two.BeginEntry("main.pn", time(nullptr)) && two.Write(second.data(), 100));
    EXPECT_TRUE(one.Commit("ARCHIV"));
    EXPECT_EQ(WholeSave(target), std::make_pair(1, 0));
    ASSERT_TRUE(two.Write(second.data() + 100, second.size() - 100));
    EXPECT_TRUE(two.Commit("ARCHIV"));
    EXPECT_EQ(WholeSave(target), std::make_pair(2, 0));
    EXPECT_EQ(FilesBelow(work("shared")), std::set<std::string>{"Show.pn"});
}

TEST_F(ProjectArchive, TwoStationsSavingWhileAThirdReadsAlwaysLeaveAWholeArchive)
{
    constexpr int SAVES = 100;
    const std::string target = work("shared/Show.pn");
    fs::create_directories(work("shared"));
    ASSERT_TRUE(SaveArchive(target, 0, 0));
    std::barrier start(3);
    std::atomic<int> failedSaves{0}, stationsDone{0};
    auto station = [&](int id) {
        start.arrive_and_wait();
        for (int save = 1; save <= SAVES; ++save)
            if (!SaveArchive(target, id, save))
                ++failedSaves;
        ++stationsDone;
    };
    std::thread one(station, 1), two(station, 2);
    start.arrive_and_wait();
    int reads = 0, torn = 0;
    do {
        ++reads;
        if (WholeSave(target).first < 0)
            ++torn;
    } while (stationsDone < 2);
    one.join();
    two.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(failedSaves, 0);
    const auto last = WholeSave(target);
    EXPECT_TRUE(last == std::make_pair(1, SAVES) || last == std::make_pair(2, SAVES));
    EXPECT_EQ(FilesBelow(work("shared")), std::set<std::string>{"Show.pn"});
}

}  // namespace

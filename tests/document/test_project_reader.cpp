// The three readers of keyword lines on files made by the real tools: plain text, the first
// entry of a zip archive, a bzip2 stream; overlong lines, damage, and telling the kinds apart.
#include "ArchiveTestTools.h"
#include "CBoundedRead.h"
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "ScopedStopCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace archivetest;

namespace {

using Loader = int (CProjectReader::*)(const std::string&) const;

// Pairs one reader method of CProjectReader, called through a member pointer on a fresh reader,
// with the command that packs a written file for it, so one test body can run the same text
// through every kind.
struct Kind {
    const char* name;
    Loader load;
    // Packs `file` (in the work folder) with the tool; the name of the packed file.
    std::function<std::string(const std::string& folder, const std::string& file)> pack;
};

// The text reader reads the written file itself, so packing hands back the name unchanged.
const Kind TEXT{"text", &CProjectReader::LoadTextFile,
                [](const std::string&, const std::string& file) { return file; }};
// zip runs inside the work folder, so the entry is named just by the file and carries no folder
// path.
const Kind ZIP{"zip", &CProjectReader::LoadZipStream, [](const std::string& folder, const std::string& file) {
                   Shell("cd " + Quote(folder) + " && zip -q " + Quote(file + ".zip") + " " + Quote(file));
                   return file + ".zip";
               }};
// -k keeps the written file, and -f overwrites a .bz2 that an earlier Make in the same test left
// under that name.
const Kind BZIP2{"bzip2", &CProjectReader::LoadBz2Stream, [](const std::string& folder, const std::string& file) {
                     Shell("cd " + Quote(folder) + " && bzip2 -k -f " + Quote(file));
                     return file + ".bz2";
                 }};

// Each test gets its own program folder; Load's callbacks gather every line a reader hands on and
// its latest progress report into the fixture's fields.
class ProjectReader : public ::testing::Test {
protected:
    std::string folder() const { return program.file("work"); }

    // Writes the text and packs it as the kind; the packed file's path.
    std::string Make(const Kind& kind, const std::string& text, const std::string& name = "main.pn")
    {
        WriteFile(folder() + "/" + name, text);
        // The pack function returns a name relative to the work folder, so the folder is put in
        // front to make a full path.
        return folder() + "/" + kind.pack(folder(), name);
    }

    int Load(const Kind& kind, const std::string& path)
    {
        // Cleared first, so a reader that refuses the file shows no lines from an earlier load.
        lines.clear();
        // The first callback receives each line as the reader hands it on; the second keeps only
        // the latest (position, range) report.
        CProjectReader reader([this](const char* line) { lines.push_back(line); },
                              [this](uint64_t position, uint64_t range) { progress = {position, range}; });
        return (reader.*kind.load)(path);
    }

    // The lines as the line parser sees them: without a trailing CR, empty ones dropped.
    std::vector<std::string> Parsed() const
    {
        // For example "a=1\r" becomes "a=1", and "" or a lone "\r" is dropped.
        std::vector<std::string> parsed;
        for (std::string line : lines) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                parsed.push_back(line);
        }
        return parsed;
    }

    TempProgramFolder program;
    TraceCollector trace;
    std::vector<std::string> lines;
    // Not reset by Load: it holds whatever report came last.
    std::pair<uint64_t, uint64_t> progress;
};

TEST_F(ProjectReader, EveryKindReadsTheSameLines)
{
    // The text mixes CRLF and bare LF endings, has an empty line, and ends without a line end, so
    // all four kinds of line end are checked.
    const std::string text = "version=V 1.0.0\r\npassword=Administrator,,1\r\n\r\nlayer=1,Page\nlast line";
    for (const Kind* kind : {&TEXT, &ZIP, &BZIP2}) {
        const std::string path = Make(*kind, text);
        EXPECT_EQ(Load(*kind, path), CProjectReader::LoadedToEnd) << kind->name;
        EXPECT_EQ(Parsed(), (std::vector<std::string>{"version=V 1.0.0", "password=Administrator,,1", "layer=1,Page",
                                                      "last line"}))
            << kind->name;
        EXPECT_GT(progress.second, 0u) << kind->name;
        // Position equal to range shows that the last report covered the whole file.
        EXPECT_EQ(progress.first, progress.second) << kind->name;
    }
}

TEST_F(ProjectReader, TextModeDropsTheCarriageReturnsOfLineEnds)
{
    // Raw lines are compared here, not Parsed(), so the CR must already be gone from what the text
    // reader hands on.
    Load(TEXT, Make(TEXT, "a=1\r\nb=2\r\n"));
    EXPECT_EQ(lines, (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(ProjectReader, LongLinesArriveInPiecesAndNothingIsLost)
{
    const std::string x(5000, 'x'), y(CLineAssembler::WINDOW, 'y'), z(3 * CLineAssembler::WINDOW + 7, 'z');
    const std::string text = x + "\r\n" + y + "\r\nshort=1\r\n" + z + "\nend=1\r\n";
    // The 5000-character x arrives as 4095 and 905; z, which ends with a bare LF, arrives as
    // 4095-character pieces plus 7. Any CR left on a piece is stripped by Parsed().
    const std::vector<std::string> expected = {
        x.substr(0, 4095), x.substr(4095), y, "short=1", z.substr(0, 4095), z.substr(0, 4095), z.substr(0, 4095),
        z.substr(0, 7),    "end=1"};
    for (const Kind* kind : {&TEXT, &ZIP, &BZIP2}) {
        EXPECT_EQ(Load(*kind, Make(*kind, text)), CProjectReader::LoadedToEnd) << kind->name;
        EXPECT_EQ(Parsed(), expected) << kind->name;
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), CLineAssembler::WINDOW) << kind->name;
    }
}

// Zip and bzip2 hand on the rest after the last line end even when it is empty; the text reader
// does not.
TEST_F(ProjectReader, StreamsHandOnTheirLastRestEvenWhenEmpty)
{
    // An empty first entry gives one empty line; the text reader gives none.
    for (const Kind* kind : {&ZIP, &BZIP2}) {
        EXPECT_EQ(Load(*kind, Make(*kind, "")), CProjectReader::LoadedToEnd) << kind->name;
        EXPECT_EQ(lines, std::vector<std::string>{""}) << kind->name;
    }
    EXPECT_EQ(Load(TEXT, Make(TEXT, "")), CProjectReader::LoadedToEnd);
    EXPECT_EQ(lines, std::vector<std::string>{});
}

TEST_F(ProjectReader, EachReaderTellsItsOwnKind)
{
    const std::string text = "password=a,,1\r\n";
    const std::string plain = Make(TEXT, text, "plain.pn");
    const std::string zipped = Make(ZIP, text, "zipped.pn");
    const std::string bzipped = Make(BZIP2, text, "bzipped.pn");
    const std::string empty = Make(TEXT, "", "empty.pn");
    const std::string missing = folder() + "/missing.pn";
    struct Case {
        const Kind& kind;
        std::string path;
        int result;
    } cases[] = {
        {ZIP, plain, CProjectReader::NotThisKind},   {ZIP, bzipped, CProjectReader::NotThisKind},
        {BZIP2, plain, CProjectReader::NotThisKind}, {BZIP2, zipped, CProjectReader::NotThisKind},
        {BZIP2, empty, CProjectReader::NotThisKind}, {ZIP, missing, CProjectReader::NotThisKind},
        {BZIP2, missing, CProjectReader::NotThisKind}, {TEXT, missing, CProjectReader::NotThisKind},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.kind, c.path), c.result) << c.kind.name << " on " << c.path;
        EXPECT_EQ(lines, std::vector<std::string>{}) << c.kind.name << " on " << c.path;
    }
    EXPECT_TRUE(IsZipArchive(zipped));
    EXPECT_FALSE(IsZipArchive(plain));
    EXPECT_FALSE(IsZipArchive(bzipped));
}

TEST_F(ProjectReader, ADamagedStreamIsNotTakenForAnotherKind)
{
    std::string text;
    // Twenty thousand varied lines make a stream large enough that the flipped middle byte falls
    // inside packed data rather than in a header.
    for (int i = 0; i < 20000; ++i)
        text += "Object" + std::to_string(i) + "*value=" + std::to_string(i * 7919 % 1000) + "\r\n";
    const std::string bzipped = Make(BZIP2, text, "big.pn");
    std::string bytes = ReadFile(bzipped);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
    WriteFile(bzipped, bytes);
    // The bzip2 signature at the start is untouched, so the load reports Damaged, not NotThisKind.
    EXPECT_EQ(Load(BZIP2, bzipped), CProjectReader::Damaged);
    EXPECT_TRUE(trace.contains("error while reading"));

    WriteFile(folder() + "/stored/main.pn", text);
    // -0 stores the entry unpacked, so the damaged byte lies in the entry's raw text while the
    // archive is still recognised as zip.
    Shell("cd " + Quote(folder() + "/stored") + " && zip -q -0 ../stored.zip main.pn");
    bytes = ReadFile(folder() + "/stored.zip");
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
    WriteFile(folder() + "/stored.zip", bytes);
    EXPECT_EQ(Load(ZIP, folder() + "/stored.zip"), CProjectReader::Damaged);
    EXPECT_TRUE(IsZipArchive(folder() + "/stored.zip"));
}

}  // namespace

// A file too large by its size is one that can not be opened; one that grows beyond the bound
// while read (/proc's pagemap is plain and empty by its size, endless when read), or the program's
// stop while a reader reads, ends the reading as damage after the lines before it.
TEST_F(ProjectReader, TheBoundAndTheStopEndTheReading)
{
    const std::string huge = folder() + "/huge.pn";
    // No Make has run yet in this test, so the work folder is created here. truncate makes a file
    // one byte over TEXT_BOUND by its size alone.
    Shell("mkdir -p " + Quote(folder()) + " && truncate -s " + std::to_string(CBoundedRead::TEXT_BOUND + 1) + " " +
          Quote(huge));
    // Zipping the sparse file gives an entry whose recorded size is over the bound.
    const std::string hugeZip = ZIP.pack(folder(), "huge.pn");
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "Object" + std::to_string(i) + "*value=" + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        const Kind& kind;
        std::string path;
        // Cases marked with 1 << 30 are read without a stop; a count of 2 lets the reading begin
        // before the stop ends it.
        int asksBeforeStop;
        int result;
        const char* traced;
    } cases[] = {
        {"too large by size", TEXT, huge, 1 << 30, CProjectReader::NotThisKind, "is larger than 268435456 bytes"},
        {"an entry too large by size", ZIP, folder() + "/" + hugeZip, 1 << 30, CProjectReader::NotThisKind,
         "is larger than 268435456 bytes"},
        {"endless", TEXT, "/proc/self/pagemap", 1 << 30, CProjectReader::Damaged, "is longer than 268435456 bytes"},
        {"stopped", TEXT, Make(TEXT, text), 2, CProjectReader::Damaged, "stopped: the program ends"},
        {"stopped", ZIP, Make(ZIP, text), 2, CProjectReader::Damaged, "stopped: the program ends"},
        {"stopped", BZIP2, Make(BZIP2, text), 2, CProjectReader::Damaged, "stopped: the program ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " " + c.what);
        trace.clear();
        const ScopedStopCheck stop(c.asksBeforeStop);
        EXPECT_EQ(Load(c.kind, c.path), c.result);
        EXPECT_TRUE(trace.contains(c.traced));
        // Only stopped reads: some lines arrived before the stop, but fewer than the 20000 that
        // were written.
        if (c.asksBeforeStop < 1 << 30) {
            EXPECT_FALSE(lines.empty());
            EXPECT_LT(lines.size(), 20000u);
        }
    }
}

// Start-up pieces of the application: the version text, the command line, the check of the
// settings file and the single instance lock.
#include "CSingleInstance.h"
#include "CommandLine.h"
#include "GuiPlatform.h"
#include "NotPlainFile.h"
#include "ProgramVersion.h"
#include "SettingsFileCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One formatting case: the file-version text handed to FormatProgramVersion and the text it must
// give back.
struct VersionCase {
    const char* fileVersion;
    const char* text;
};

class ProgramVersionTest : public testing::TestWithParam<VersionCase> {};

// Runs once per VersionCase below. Spaces around the parts are dropped, so " 2 ,5" gives "V 2.5",
// and a text of spaces only gives an empty result, just as an empty one does.
TEST_P(ProgramVersionTest, FormatsTheFileVersion)
{
    EXPECT_EQ(FormatProgramVersion(GetParam().fileVersion), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Versions, ProgramVersionTest,
                         testing::Values(VersionCase{"3, 1, 0, 12", "V 3.1.0"},   // cut at the third comma
                                         VersionCase{"3,1,0,12", "V 3.1.0"},
                                         VersionCase{"3.1.0.12", "V 3.1.0.12"},  // dots are kept
                                         VersionCase{"1, 0, 0", "V 1.0.0"},
                                         VersionCase{" 2 ,5", "V 2.5"},
                                         VersionCase{"", ""},                    // no version: empty
                                         VersionCase{"   ", ""}));

TEST(ProgramVersion, BuildVersionHasThreeParts)
{
    // The build's own version must have exactly three numeric parts after "V ", so a fourth
    // comma-separated part of the file version has to be cut off, as in the first case above.
    EXPECT_TRUE(std::regex_match(GetProgramVersion(), std::regex(R"(V \d+\.\d+\.\d+)"))) << GetProgramVersion();
}

// ---- command line ---------------------------------------------------------------------------

struct CommandLineCase {
    std::vector<const char*> args;  // without the program name
    const char* programFolder;
    const char* settingsFile;
    const char* projectFile;
    // Whether --embedded was given; it counts wherever it stands, before or after the project
    // name.
    bool embedded;
    const char* error;  // "" = accepted
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, Parses)
{
    const CommandLineCase& c = GetParam();
    // The program name goes first, as in main's argv, because ParseCommandLine is given the whole
    // vector and its count; each case lists only what follows it.
    std::vector<const char*> argv{"Kelonet"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLine cl = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(cl.error, c.error);
    // A refused line is checked only for its message; the other fields of a refused case are not
    // compared.
    if (*c.error)
        return;
    EXPECT_EQ(cl.programFolder, c.programFolder);
    EXPECT_EQ(cl.settingsFile, c.settingsFile);
    EXPECT_EQ(cl.projectFile, c.projectFile);
    EXPECT_EQ(cl.embedded, c.embedded);
}

// Cases worth noting: "--" ends option reading, so "--odd name.pn" and "-reverse" after it are
// project names. "--settings=" joins the value with "=". An empty project name or a second one is
// refused. Qt's options and their values are skipped wherever they stand, but -platform with no
// value is still an error.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    testing::Values(
        CommandLineCase{{}, "", "", "", false, ""},
        CommandLineCase{{"demo.pn"}, "", "", "demo.pn", false, ""},
        CommandLineCase{{"--program-folder", "/opt/k", "--settings", "/tmp/s.ini", "--embedded", "p.pn"},
                        "/opt/k", "/tmp/s.ini", "p.pn", true, ""},
        CommandLineCase{{"p.pn", "--embedded"}, "", "", "p.pn", true, ""},
        CommandLineCase{{"--", "--odd name.pn"}, "", "", "--odd name.pn", false, ""},
        CommandLineCase{{"--settings"}, "", "", "", false, "--settings needs a file"},
        CommandLineCase{{"--settings", ""}, "", "", "", false, "--settings needs a file"},
        CommandLineCase{{"--program-folder"}, "", "", "", false, "--program-folder needs a folder"},
        CommandLineCase{{"--bogus"}, "", "", "", false, "unknown option --bogus"},
        // Unknown options are named as typed, a single-dash word whole, never as its letters.
        CommandLineCase{{"--bogus=1"}, "", "", "", false, "unknown option --bogus"},
        CommandLineCase{{"p.pn", "-bogus"}, "", "", "", false, "unknown option -bogus"},
        CommandLineCase{{"-platform=xcb"}, "", "", "", false, "unknown option -platform=xcb"},
        CommandLineCase{{"-hbogus"}, "", "", "", false, "unknown option -hbogus"},
        CommandLineCase{{"a.pn", "b.pn"}, "", "", "", false, "only one project file can be opened"},
        CommandLineCase{{"--", "a.pn", "b.pn"}, "", "", "", false, "only one project file can be opened"},
        CommandLineCase{{""}, "", "", "", false, "empty project file name"},
        CommandLineCase{{"--settings=/tmp/s.ini", "p.pn"}, "", "/tmp/s.ini", "p.pn", false, ""},
        // Qt's own options are the application object's, wherever they stand; the rest is read.
        CommandLineCase{{"-platform", "xcb", "-display", ":5", "-style=Fusion", "-reverse", "--embedded", "p.pn",
                         "--qwindowtitle", "Hall"},
                        "", "", "p.pn", true, ""},
        CommandLineCase{{"-qdevel", "p.pn", "--qdebug", "-qdebug"}, "", "", "p.pn", false, ""},
        CommandLineCase{{"-platform", "offscreen", "--bogus"}, "", "", "", false, "unknown option --bogus"},
        CommandLineCase{{"p.pn", "-platform"}, "", "", "", false, "-platform needs a value"},
        CommandLineCase{{"--", "-reverse"}, "", "", "-reverse", false, ""}));

// The export's options: read into the query, refused with the reason, only beside --export-events.
TEST(CommandLineExport, ReadsTheQueryOrNamesWhatIsWrong)
{
    const struct {
        std::vector<const char*> args;
        const char* error;
        // Without --from and --to the query spans 0 to 4294967295, the largest 32-bit value, and
        // the level mask ~0u takes every level.
        int64_t from, to;
        // In the second row "error,1" gives the mask 0xa, which is bits 1 and 3: "1" sets bit 1,
        // so "error" sets bit 3.
        uint32_t levels;
        const char* database;
    } cases[] = {
        {{"--export-events"}, "", 0, 4294967295, ~0u, ""},
        {{"--export-events", "--from", "2026-07-01T12:30:15Z", "--to=2026-07-01T12:30:15Z", "--level", "error,1",
          "--db", "/tmp/e.db"},
         "", 1782909015, 1782909015, 0xa, "/tmp/e.db"},
        {{"--from", "2026-07-01Z", "--export-events", "--program-folder", "/opt/k"}, "", 1782864000, 4294967295, ~0u,
         ""},
        {{"--export-events", "--from", "2026-02-30"}, "--from needs a date: YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS], "
                                                      "optionally with Z or +HH:MM", 0, 0, 0, ""},
        {{"--export-events", "--to"}, "--to needs a date: YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS], optionally with Z or "
                                      "+HH:MM", 0, 0, 0, ""},
        {{"--export-events", "--level", "INFO,FATAL"}, "--level needs levels: a comma list of MESSAGE, INFO, "
                                                       "WARNING, ERROR or numbers 0 to 31", 0, 0, 0, ""},
        {{"--export-events", "--db", ""}, "--db needs a file", 0, 0, 0, ""},
        {{"--export-events", "--from", "2026-07-02Z", "--to", "2026-07-01Z"}, "--from is after --to", 0, 0, 0, ""},
        {{"--level", "INFO"}, "--level needs --export-events", 0, 0, 0, ""},
        {{"--raw"}, "--raw needs --export-events", 0, 0, 0, ""},
        {{"--db", "/tmp/e.db", "p.pn"}, "--db needs --export-events", 0, 0, 0, ""},
        {{"--export-events", "p.pn"}, "--export-events takes no project and no --embedded", 0, 0, 0, ""},
        {{"--export-events", "--embedded"}, "--export-events takes no project and no --embedded", 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"Kelonet"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine cl = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        // The first argument given labels each message, so a failing row can be told apart from
        // the others.
        const std::string given = argv[1];
        EXPECT_EQ(cl.error, c.error) << given;
        // Rows that expect an error stop here, once the parse has reported exactly that message.
        if (*c.error)
            continue;
        // Accepted rows must set exportEvents. The third row shows that --from may come before
        // --export-events and that --program-folder may stand beside it.
        EXPECT_TRUE(cl.exportEvents) << given;
        EXPECT_EQ(cl.exportQuery.from, c.from) << given;
        EXPECT_EQ(cl.exportQuery.to, c.to) << given;
        EXPECT_EQ(cl.exportQuery.levels, c.levels) << given;
        EXPECT_EQ(cl.exportQuery.database, c.database) << given;
    }
    // A plain project line leaves exportEvents unset, and the answer to --help names the export
    // option.
    const char* plain[] = {"Kelonet", "p.pn"};
    EXPECT_FALSE(ParseCommandLine(2, plain).exportEvents);
    const char* help[] = {"Kelonet", "--help"};
    EXPECT_NE(ParseCommandLine(2, help).answer.find("--export-events"), std::string::npos);
}

// --doors: alone, or with the settings, the program folder and Qt's display options.
TEST(CommandLineDoors, TakesOnlyWhatNamesTheStationsSettings)
{
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--doors"}, ""},
        {{"--doors", "--settings", "/tmp/s.ini", "--program-folder", "/opt/k", "-platform", "vnc:port=5901"}, ""},
        {{"--doors", "p.pn"}, "--doors takes no project, no --embedded and no --export-events"},
        {{"--embedded", "--doors"}, "--doors takes no project, no --embedded and no --export-events"},
        {{"--doors", "--export-events"}, "--doors takes no project, no --embedded and no --export-events"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"Kelonet"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine cl = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(cl.error, c.error) << argv.back();
        // An accepted line must set doors; a refused one is checked only for its message. The last
        // argument labels the row.
        EXPECT_TRUE(*c.error || cl.doors) << argv.back();
    }
}

// The token commands: one at a time, --user with --add-token only, and none beside a project or
// another command that ends the program.
TEST(CommandLineTokens, TakesOneCommandWithItsValues)
{
    // The one message any token command gives beside a project, --embedded, --export-events or
    // --doors; four rows below expect it.
    const char* alone = "the token commands take no project, no --embedded, no --export-events and no --doors";
    // Accepted rows must fill in the action, the token name and the user. Both "--opt value" and
    // "--opt=value" are read, and --user may come before --add-token.
    const struct {
        std::vector<const char*> args;
        const char* error;
        TokenAction action;
        const char* name;
        const char* user;
    } cases[] = {
        {{"--add-token", "ci", "--user", "ops", "--program-folder", "/opt/k"}, "", TokenAction::Add, "ci", "ops"},
        {{"--user=ops", "--add-token=ci"}, "", TokenAction::Add, "ci", "ops"},
        {{"--list-tokens"}, "", TokenAction::List, "", ""},
        {{"--revoke-token", "ci"}, "", TokenAction::Revoke, "ci", ""},
        {{"--add-token", "ci"}, "--add-token needs --user USER", TokenAction::None, "", ""},
        {{"--list-tokens", "--user", "ops"}, "--user needs --add-token", TokenAction::None, "", ""},
        {{"--add-token"}, "--add-token needs a name", TokenAction::None, "", ""},
        {{"--revoke-token="}, "--revoke-token needs a name", TokenAction::None, "", ""},
        {{"--add-token", "ci", "--user"}, "--user needs a project user", TokenAction::None, "", ""},
        {{"--list-tokens", "--revoke-token", "ci"}, "--add-token, --list-tokens and --revoke-token go one at a time",
         TokenAction::None, "", ""},
        {{"--list-tokens", "p.pn"}, alone, TokenAction::None, "", ""},
        {{"--list-tokens", "--embedded"}, alone, TokenAction::None, "", ""},
        {{"--list-tokens", "--doors"}, alone, TokenAction::None, "", ""},
        {{"--revoke-token", "ci", "--export-events"}, alone, TokenAction::None, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"Kelonet"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine cl = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(cl.error, c.error) << c.args.front();
        if (*c.error)
            continue;
        EXPECT_EQ(cl.tokenAction, c.action) << c.args.front();
        EXPECT_EQ(cl.tokenName, c.name) << c.args.front();
        EXPECT_EQ(cl.tokenUser, c.user) << c.args.front();
    }
}

// The platform Qt starts on: -platform's value wins over QT_QPA_PLATFORM.
TEST(PlatformSpec, TakesThePlatformOptionElseTheVariable)
{
    // The previous value is copied into kept before setenv, because the pointer getenv returns may
    // not stay valid once the environment changes.
    const char* previous = getenv("QT_QPA_PLATFORM");
    const std::string kept = previous ? previous : "";
    setenv("QT_QPA_PLATFORM", "vnc:port=5902", 1);
    // Each row holds the display text as the command line keeps it and the platform PlatformSpec
    // must choose. With no -platform or --platform in the text, the variable set above is used;
    // "--platform" is read too.
    const struct {
        const char* display;
        const char* platform;
    } cases[] = {
        {"-platform vnc:size=800x600:port=5901", "vnc:size=800x600:port=5901"},
        {"-display :5 --platform xcb", "xcb"},
        {"-display :5", "vnc:port=5902"},
        {"", "vnc:port=5902"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformSpec(c.display), c.platform) << c.display;
    // The variable is restored after the loop. A failing EXPECT does not return, so the
    // environment is put back, or the variable removed, in every outcome.
    if (previous)
        setenv("QT_QPA_PLATFORM", kept.c_str(), 1);
    else
        unsetenv("QT_QPA_PLATFORM");
}

// What the command line names of the platform and the display, as it was given.
TEST(CommandLineDisplay, NamesThePlatformAndTheDisplayAsGiven)
{
    const char* named[] = {"Kelonet", "-style", "Fusion", "-platform", "xcb", "p.pn", "--display", ":5"};
    // Only the platform and display options are kept, in their order and spelling; -style Fusion
    // and the project name are dropped. With neither option present the display text is empty.
    EXPECT_EQ(ParseCommandLine(8, named).display, "-platform xcb --display :5");
    const char* unnamed[] = {"Kelonet", "-reverse", "p.pn"};
    EXPECT_EQ(ParseCommandLine(3, unnamed).display, "");
}

TEST(CommandLineAnswers, HelpAndVersionAnswerWithoutRunning)
{
    const char* help[] = {"Kelonet", "--help"};
    const CommandLine helped = ParseCommandLine(2, help);
    EXPECT_EQ(helped.error, "");
    EXPECT_NE(helped.answer.find("--program-folder <DIR>"), std::string::npos) << helped.answer;
    EXPECT_NE(helped.answer.find("--embedded"), std::string::npos);
    const char* version[] = {"Kelonet", "--version"};
    // The version answer is the program name, the text of GetProgramVersion and a newline, and it
    // needs no project.
    EXPECT_EQ(ParseCommandLine(2, version).answer, "Kelonet " + GetProgramVersion() + "\n");
    const char* plain[] = {"Kelonet", "p.pn"};
    EXPECT_EQ(ParseCommandLine(2, plain).answer, "");
}

TEST(CommandLineAnswers, HelpAndVersionAnswerBesideQtOptions)
{
    // Qt options before or after --version or --help do not hide the answer or cause an error.
    const char* version[] = {"Kelonet", "-platform", "xcb", "--version"};
    EXPECT_EQ(ParseCommandLine(4, version).answer, "Kelonet " + GetProgramVersion() + "\n");
    const char* help[] = {"Kelonet", "--help", "-platform", "xcb", "-display", ":5"};
    const CommandLine helped = ParseCommandLine(6, help);
    EXPECT_EQ(helped.error, "");
    EXPECT_NE(helped.answer.find("--program-folder <DIR>"), std::string::npos) << helped.answer;
}

// ---- the settings file at the start -----------------------------------------------------------

// A pipe, a device or a folder as the settings file or as its lock file is named and refused.
TEST(SettingsFileCheck, RefusesTheFileOrItsLockWhenNotPlain)
{
    // The lock file's name is the settings file's name with ".lock" added. The second text of each
    // pair begins the expected message.
    const std::pair<const char*, const char*> places[] = {{"Kelo.ini", "the settings file "},
                                                          {"Kelo.ini.lock", "the settings lock file "}};
    // Every kind in NotPlainFile::KINDS is tried at both places, each in a fresh folder.
    for (const NotPlainFile::Kind kind : NotPlainFile::KINDS) {
        for (const auto& [at, what] : places) {
            TempProgramFolder folder;
            // When the lock is the entry under test, a real settings file is written first, so
            // only the lock can be the reason for the refusal.
            if (std::string_view(at) != "Kelo.ini")
                folder.write("Kelo.ini", "[Settings]\n");
            // made puts an entry of the given kind at the path; its Name labels a failing message.
            const NotPlainFile made(folder.file(at), kind);
            EXPECT_EQ(CheckSettingsFile(folder.file("Kelo.ini")),
                      what + folder.file(at) + " is not a plain file (a pipe, a device or a folder)")
                << made.Name() << " at " << at;
        }
    }
}

// A file up to the bound starts, a larger one is refused with the bound named, and so is a link
// to a plain file; a file not there yet is a first start, and a plain lock file is one a write left.
TEST(SettingsFileCheck, RefusesAFileOverTheBound)
{
    TempProgramFolder folder;
    const std::string settings = folder.file("Kelo.ini");
    // A settings file that is not there yet is a first start and gives an empty result.
    EXPECT_EQ(CheckSettingsFile(settings), "");
    // A plain lock file left beside the settings does not stop the start.
    folder.write("Kelo.ini.lock", "1234\nKelonet\nhost\n");
    folder.write("Kelo.ini", "[Settings]\n");
    // Exactly SETTINGS_FILE_BOUND bytes is accepted; one byte more is refused, with the bound in
    // the message.
    fs::resize_file(settings, SETTINGS_FILE_BOUND);
    EXPECT_EQ(CheckSettingsFile(settings), "");
    fs::resize_file(settings, SETTINGS_FILE_BOUND + 1);
    EXPECT_EQ(CheckSettingsFile(settings),
              "the settings file " + settings + " is larger than " + std::to_string(SETTINGS_FILE_BOUND) + " bytes");
    // The file is moved to Real.ini, shrunk to 12 bytes and linked to from the settings name. The
    // link is refused even though its target is small and plain.
    fs::rename(settings, folder.file("Real.ini"));
    fs::resize_file(folder.file("Real.ini"), 12);
    fs::create_symlink(folder.file("Real.ini"), settings);
    EXPECT_EQ(CheckSettingsFile(settings), "the settings file " + settings + " is a symbolic link");
}

// ---- single instance ------------------------------------------------------------------------

class SingleInstanceTest : public testing::Test {
protected:
    TempProgramFolder folder;
    // folder is declared first, so it already exists when LockFileFor is given its path.
    std::string lockFile = CSingleInstance::LockFileFor(folder.path());
};

TEST_F(SingleInstanceTest, LockFileLivesInAWritableProgramFolder)
{
    // The lock for a writable program folder sits in that folder as "Kelonet.lock".
    EXPECT_EQ(lockFile, folder.path() + "/Kelonet.lock");
}

TEST_F(SingleInstanceTest, SecondInstanceIsRefusedUntilTheFirstEnds)
{
    // first is held in a unique_ptr so its lock can be dropped halfway through the test with
    // reset.
    auto first = std::make_unique<CSingleInstance>(lockFile);
    EXPECT_EQ(first->GetState(), CSingleInstance::State::Acquired);
    {
        // second lives in a block so it is destroyed before the next check. The temporary on the
        // next line then proves that this destruction left the first lock in place.
        CSingleInstance second(lockFile);
        EXPECT_TRUE(second.IsAlreadyRunning());
    }
    EXPECT_EQ(CSingleInstance(lockFile).GetState(), CSingleInstance::State::AlreadyRunning)
        << "a refused instance must not drop the first one's lock";
    first.reset();
    // Once first is gone, a new instance gets the lock.
    EXPECT_EQ(CSingleInstance(lockFile).GetState(), CSingleInstance::State::Acquired);
}

TEST_F(SingleInstanceTest, LockFileIsOwnerOnly)
{
    CSingleInstance instance(lockFile);
    ASSERT_EQ(instance.GetState(), CSingleInstance::State::Acquired);
    // Masking with perms::all keeps only the permission bits; the lock must be 0600, read and
    // write for the owner alone.
    EXPECT_EQ(fs::status(lockFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SingleInstanceTest, LinkAsLockFileIsNotFollowed)
{
    const std::string target = folder.file("elsewhere");
    // The link points at a file that does not exist. Opening through the link would create that
    // file, which the exists check below rules out.
    fs::create_symlink(target, lockFile);
    TraceCollector trace;
    CSingleInstance instance(lockFile);
    // Instead of following the link, the instance ends with NoLock and traces that it can't open
    // the lock file.
    EXPECT_EQ(instance.GetState(), CSingleInstance::State::NoLock);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(trace.contains("can't open lock file"));
}

TEST_F(SingleInstanceTest, UnwritableProgramFolderUsesTheRuntimeFolder)
{
    const char* saved = getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    // The runtime folder is pointed at the test folder, so the fallback lock lands where it can be
    // checked and is removed with the folder.
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    const std::string missing = folder.file("no-such-folder");
    const std::string lock = CSingleInstance::LockFileFor(missing);
    const std::string other = CSingleInstance::LockFileFor(folder.file("another-missing-folder"));
    // The variable is restored right after the two paths are computed and before any expectation,
    // so nothing below depends on it.
    saved ? setenv("XDG_RUNTIME_DIR", previous.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");

    // For a program folder that does not exist, the lock goes in the runtime folder under a name
    // starting "kelonet-"; rfind at position 0 checks that prefix.
    EXPECT_EQ(lock.rfind(folder.path() + "/kelonet-", 0), 0u) << lock;
    EXPECT_NE(lock, other) << "each program folder has its own lock";
    // A lock at that fallback path can be acquired.
    EXPECT_EQ(CSingleInstance(lock).GetState(), CSingleInstance::State::Acquired);
}

}  // namespace

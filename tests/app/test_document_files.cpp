// The root's file commands (file, script, newobject, fp, load, save, resourcefile) and its
// system commands (play, update, macro, exit, logout and the dialogs not built yet).
#include "CFakeCommandRunner.h"
#include "CMainFrame.h"
#include "CPNView.h"
#include "CParameterDialog.h"
#include "CProjectArchive.h"
#include "CommandIds.h"
#include "CInterpreterDialog.h"
#include "CLineFileRun.h"
#include "CUpdaterDlg.h"
#include "ScopedMount.h"
#include "../dialogs/FakeUpdateTransfer.h"
#include "../document/DocumentTestFixture.h"

#include <QApplication>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <iterator>
#include <set>

namespace {

using doctest::Control;
using doctest::DocumentTest;
namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// The checksum computed here independently: rotate right by one bit, add the byte, 16 bits.
long BsdSum(const std::string& bytes)
{
    // Worked example for "abc": 'a' gives 97. 97 is odd, so it rotates to 48 + 32768 = 32816, and
    // adding 98 gives 32914. That rotates to 16457, and adding 99 gives 16556, the value the fp
    // test expects.
    unsigned sum = 0;
    // The comma applies the 16-bit mask in the same step, after the add, so a carry above bit 15
    // is dropped before the next rotate.
    for (unsigned char c : bytes)
        sum = ((sum >> 1) | ((sum & 1) << 15)) + c, sum &= 0xFFFF;
    return long(sum);
}

// Reads the whole file in binary mode, so the checksums cover exactly the bytes on disk, with no
// newline translation.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder outside the program folder.
class OutsideFolder {
public:
    OutsideFolder()
    {
        // mkdtemp replaces the XXXXXX in the pattern with a unique name and creates that folder in
        // the system's temporary folder, outside the program folder.
        std::string pattern = (fs::temp_directory_path() / "kelonet-outside-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~OutsideFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(m_path, ec);
    }
    // file("") gives the folder's path with a trailing slash; the reboot test uses it as a link
    // target.
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }

private:
    std::string m_path;
};

// A bound of what one line's runs may read in all (CLineFileRun::SetReadLimit, SetLineLimit),
// while this lives.
class ScopedRunLimit {
public:
    using Setter = uint64_t (*)(uint64_t);
    // Each setter returns the limit it replaced. That value is kept and put back by the
    // destructor, so a limit set in one case does not reach the next.
    ScopedRunLimit(Setter set, uint64_t value) : m_set(set), m_previous(set(value)) {}
    ~ScopedRunLimit() { m_set(m_previous); }
    // Not copyable, so the previous limit is restored exactly once.
    ScopedRunLimit(const ScopedRunLimit&) = delete;
    ScopedRunLimit& operator=(const ScopedRunLimit&) = delete;

private:
    Setter m_set;
    uint64_t m_previous;
};

// A main frame that records the messages posted to it.
class RecordingFrame : public CMainFrame {
public:
    // Every message is recorded with its wParam and answered with 0. lParam is ignored, and the
    // base class is never called.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        received.push_back({message, wParam});
        return 0;
    }
    std::vector<std::pair<UINT, WPARAM>> received;
};

class FileKeywords : public DocumentTest {
protected:
    // Each call attaches m_runner to the document, so every command the document starts reaches
    // the fake, whose Commands the tests compare.
    CPNDoc& Root()
    {
        CPNDoc& doc = Doc();
        doc.SetCommandRunner(m_runner);
        return doc;
    }
    // Passes one line to the document's OnLoad, with the text's address as the long argument, and
    // returns the answer.
    long Run(const std::string& line) { return Root().OnLoad(0, reinterpret_cast<long>(line.c_str())); }

    // A request as the telnet console or a plug-in makes it; the text it leaves in the buffer.
    std::string Request(UINT operation, const char* keyword, const std::string& value = {}, long* result = nullptr)
    {
        // The buffer is zeroed and at most its size minus one byte is copied, so the text always
        // ends in a zero. The document writes its answer into the same buffer.
        char buffer[REQUEST_TEXT_SIZE] = {};
        value.copy(buffer, sizeof buffer - 1);
        REQUESTITEM request;
        request.dwOperation = operation;
        // Keywords are addressed by index; FindKeyword gives the index for the name.
        request.dwIndex = uint32_t(Root().FindKeyword(keyword));
        request.dwType = TYPE_TEXT;
        request.pValue = buffer;
        const long answer = Root().OnMessage(0, reinterpret_cast<long>(&request));
        // The optional result receives OnMessage's own answer, which is separate from the text
        // left in the buffer.
        if (result)
            *result = answer;
        return buffer;
    }

    Argv LastCommand() const
    {
        const auto commands = m_runner->Commands();
        // Gives an empty Argv when nothing was started, so a comparison fails readably instead of
        // calling back on an empty list.
        return commands.empty() ? Argv{} : commands.back();
    }

    // One shared fake for the whole test; Clear resets it between cases.
    std::shared_ptr<CFakeCommandRunner> m_runner = std::make_shared<CFakeCommandRunner>();
};

// ---- play ------------------------------------------------------------------------------------

TEST_F(FileKeywords, PlayStartsThePlayerWithTheFileAsOneArgument)
{
    // The full path of the temporary folder. Values starting ".\\" resolve under it, with
    // backslashes turned into slashes.
    const std::string temp = a_MakeFullTempPathName("");
    // The value stays one argument, quotes included. A value starting with '-' gets "./" in front
    // so the player cannot read it as an option. Names ending in .mp3 or .wav, in any letter case,
    // go to cvlc and the rest to vlc; only the last extension counts, as "show.mp3.avi" shows.
    struct Case {
        const char* value;
        Argv argv;
    } cases[] = {
        {"clip\" --extraintf=http \"x.avi", {"vlc", "--fullscreen", "clip\" --extraintf=http \"x.avi"}},
        {"-rf.avi", {"vlc", "--fullscreen", "./-rf.avi"}},
        {"--help", {"vlc", "--fullscreen", "./--help"}},
        {"Song.MP3", {"cvlc", "--play-and-exit", "Song.MP3"}},
        {"/media/stick/bell.Wav", {"cvlc", "--play-and-exit", "/media/stick/bell.Wav"}},
        {"show.mp3.avi", {"vlc", "--fullscreen", "show.mp3.avi"}},
        {".\\intro.avi", {"vlc", "--fullscreen", temp + "/intro.avi"}},
        {".\\Bitmaps\\gong.wav", {"cvlc", "--play-and-exit", temp + "/Bitmaps/gong.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_runner->Clear();
        EXPECT_EQ(Run(std::string("play=") + c.value), 1);
        ASSERT_EQ(m_runner->Count(), 1u);
        EXPECT_EQ(LastCommand(), c.argv);
        // Every play request has a waitMs of 0.
        EXPECT_EQ(m_runner->Requests().back().waitMs, 0);
    }
}

TEST_F(FileKeywords, PlayUsesTheConfiguredPlayers)
{
    // The configured command is split into words, with the quoted path kept as one; its own
    // options come before "--fullscreen" and the file.
    CSettingsProfile::WriteString("Settings", "MediaPlayer", "\"/opt/my player/vlc\" --no-osd");
    CSettingsProfile::WriteString("Settings", "AudioPlayer", "paplay");
    Run("play=a.avi");
    EXPECT_EQ(LastCommand(), (Argv{"/opt/my player/vlc", "--no-osd", "--fullscreen", "a.avi"}));
    Run("play=a.wav");
    EXPECT_EQ(LastCommand(), (Argv{"paplay", "a.wav"}));

    // An empty setting switches the player off; a player that cannot start is reported.
    m_runner->Clear();
    CSettingsProfile::WriteString("Settings", "MediaPlayer", "");
    EXPECT_EQ(Run("play=a.avi"), 1);
    EXPECT_EQ(m_runner->Count(), 0u);
    EXPECT_TRUE(m_trace.contains("play: no program configured"));
    // The next command reports NotStarted with ENOENT, so the trace names the program that could
    // not start.
    m_runner->PushResult(CommandResult::Of(CommandResult::Status::NotStarted, 0, ENOENT));
    Run("play=a.wav");
    EXPECT_TRUE(m_trace.contains("play: can not start paplay"));
}

// ---- update -----------------------------------------------------------------------------------

TEST_F(FileKeywords, UpdateWordsStartTheirPrograms)
{
    // explorer opens HOME, or "/" when HOME is unset or empty.
    const char* home = getenv("HOME");
    // Words are matched case-sensitively: "Reboot" starts nothing, while "reboot" in a later test
    // runs the reboot command. "shutdown" and the empty word start nothing either, yet each still
    // answers 1.
    struct Case {
        const char* word;
        std::vector<Argv> started;
    } cases[] = {
        {"osk", {{"onboard"}}},
        {"start", {{"onboard"}}},
        {"screensaver", {{"xscreensaver-settings"}}},
        {"taskmgr", {{"gnome-system-monitor"}}},
        {"explorer", {{"xdg-open", home && *home ? home : "/"}}},
        {"Reboot", {}},
        {"shutdown", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        m_runner->Clear();
        EXPECT_EQ(Run(std::string("update=") + c.word), 1);
        EXPECT_EQ(m_runner->Commands(), c.started);
    }
    // With no Update Mode opener, "start" still starts the keyboard and traces that the dialog is
    // missing.
    EXPECT_TRUE(m_trace.contains("update=start: no Update Mode dialog in this program"));

    m_runner->Clear();
    // A configured keyboard command replaces onboard and is split into words.
    CSettingsProfile::WriteString("Settings", "OnScreenKeyboard", "florence --focus");
    Run("update=osk");
    EXPECT_EQ(m_runner->Commands(), (std::vector<Argv>{{"florence", "--focus"}}));
}

TEST_F(FileKeywords, UpdateStartOpensOneUpdateModeDialog)
{
    // Every transfer the factory makes shares this service state, so its counts cover both dialogs
    // below.
    auto service = std::make_shared<FakeUpdateTransferState>();
    int made = 0;
    QWidget frame;
    // The opener gets the document, the parent widget and a factory; made counts the factory's
    // calls, one per dialog built.
    Root().SetUpdateModeOpener(CUpdaterDlg::MakeOpener(Root(), &frame, [&] {
        ++made;
        return std::make_unique<FakeUpdateTransfer>(service);
    }));
    const auto dialogs = [&frame] { return frame.findChildren<CUpdaterDlg*>(); };

    // A second start while the dialog is open makes no second dialog and no second transfer, but
    // it does start the keyboard again.
    EXPECT_EQ(Run("update=start"), 1);
    EXPECT_EQ(Run("update=start"), 1);
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(dialogs().front()->isVisible());
    EXPECT_FALSE(dialogs().front()->isModal());
    EXPECT_EQ(m_runner->Commands(), (std::vector<Argv>{{"onboard"}, {"onboard"}})) << "the keyboard both times";

    // Closed and gone, the next start opens a new one.
    dialogs().front()->close();
    // close() only schedules the dialog's deletion. Sending the deferred-delete events removes it
    // from frame's children now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogs().empty());
    Run("update=start");
    EXPECT_EQ(dialogs().size(), 1);
    EXPECT_EQ(made, 2);
    // Each dialog started the service's receiver once, both times with the same value.
    EXPECT_EQ(service->receiverStarts, (std::vector<uint16_t>{21, 21}));
}

TEST_F(FileKeywords, RebootRecreatesTempAndRunsTheConfiguredCommand)
{
    // A new document comes first, so the Temp folder exists before the test fills it.
    Root().OnNewDocument();
    m_folder.write("Temp/old.txt", "x");
    m_folder.write("Temp/Bitmaps/logo.bmp", "x");
    fs::create_directories(m_folder.file("Temp/Extra"));

    // The default command is "shutdown -r now". Temp is emptied and rebuilt with just the four
    // empty folders checked below.
    EXPECT_EQ(Run("update=reboot"), 1);
    EXPECT_EQ(m_runner->Commands(), (std::vector<Argv>{{"shutdown", "-r", "now"}}));
    std::set<std::string> entries;
    // Every entry left must be an empty folder; the files and the extra folder are gone.
    for (const auto& entry : fs::directory_iterator(m_folder.file("Temp"))) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
        EXPECT_TRUE(fs::is_empty(entry.path())) << entry.path();
        entries.insert(entry.path().filename().string());
    }
    EXPECT_EQ(entries, (std::set<std::string>{"Bitmaps", "Controls", "TimeSchedule", "User Controls"}));

    m_runner->Clear();
    // A configured command, split into words, replaces the default.
    CSettingsProfile::WriteString("Settings", "RebootCommand", "systemctl reboot");
    Run("update=reboot");
    EXPECT_EQ(m_runner->Commands(), (std::vector<Argv>{{"systemctl", "reboot"}}));
}

TEST_F(FileKeywords, RebootNeverEmptiesATempThatIsALink)
{
    // Root() attaches the runner; Temp is then replaced by a link to a folder outside the program
    // folder.
    Root();
    OutsideFolder outside;
    outside.write("keep.txt", "precious");
    fs::remove_all(m_folder.file("Temp"));
    // file("") ends in "/", so the link's target is the outside folder itself.
    fs::create_directory_symlink(outside.file(""), m_folder.file("Temp"));

    Run("update=reboot");
    // The file behind the link keeps its content, the failure to empty Temp is traced, and the
    // reboot command still runs once.
    EXPECT_EQ(ReadBytes(outside.file("keep.txt")), "precious");
    EXPECT_TRUE(m_trace.contains("could not be emptied"));
    EXPECT_EQ(m_runner->Count(), 1u);
    // fs::remove deletes only the link, not the folder it points to.
    fs::remove(m_folder.file("Temp"));
}

// ---- macro ------------------------------------------------------------------------------------

TEST_F(FileKeywords, MacroQueuesTheNumberWithOriginZero)
{
    Root().OnNewDocument();
    // Only a plain number is queued. Text, an empty value, a blank or "#5" is answered with 0 and
    // queues nothing.
    EXPECT_EQ(Run("macro=5"), 1);
    for (const char* refused : {"macro=x", "macro=", "macro= ", "macro=#5"})
        EXPECT_EQ(Run(refused), 0) << refused;
    // TakeMacroQueue takes the queue out of the scheduler context, so it holds exactly what the
    // lines above queued.
    const MacroQueue queue = TakeMacroQueue(&Root().GetSchedulerContext());
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().number, 5);
    EXPECT_EQ(queue.front().origin, 0);
}

// ---- file, script, newobject ------------------------------------------------------------------

TEST_F(FileKeywords, LineFilesRunTheirLines)
{
    // file and newobject place the objects at the insert point (20,20 without a view); script
    // leaves them where the lines say.
    struct Case {
        const char* keyword;
        RECT expected;
    } cases[] = {
        {"file", {30, 40, 60, 80}},
        {"newobject", {30, 40, 60, 80}},
        {"script", {10, 20, 40, 60}},
    };
    // The script case shows where the lines put Made: 10,20 to 40,60. file and newobject shift
    // that by the insert point, 20,20, giving 30,40 to 60,80.
    Root().OnNewDocument();
    m_folder.write("Lines/make.pn", Control("Made") + "\r\nMade*value=7\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(Run(std::string(c.keyword) + "=Lines\\make.pn"), 1);
        ASSERT_NE(Object("Made"), nullptr);
        EXPECT_EQ(Object("Made")->m_value, "7");
        const RECT r = Object("Made")->m_rcPosition;
        EXPECT_EQ((std::array<int, 4>{r.left, r.top, r.right, r.bottom}),
                  (std::array<int, 4>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
        // The insert point is used by one run and is not kept after it.
        EXPECT_FALSE(Root().HasInsertPoint());
        // The object's window is deleted before the next keyword runs the same file again.
        delete Object("Made")->m_hWnd;

        // A missing file still answers 1 but adds no object, as the count of the hostinfo table
        // shows.
        const size_t objects = size_t(Root().GetHostinfoTable()->GetCount());
        EXPECT_EQ(Run(std::string(c.keyword) + "=Lines\\missing.pn"), 1);
        EXPECT_EQ(size_t(Root().GetHostinfoTable()->GetCount()), objects);
        EXPECT_TRUE(m_trace.contains(std::string(c.keyword) + ": can not open Lines\\missing.pn"));
    }
}

TEST_F(FileKeywords, ScriptAndNewObjectStayBelowTheProgramFolder)
{
    Root().OnNewDocument();
    OutsideFolder outside;
    outside.write("evil.pn", Control("Evil") + "\r\n");
    fs::create_directories(m_folder.file("Lines"));
    fs::create_symlink(outside.file("evil.pn"), m_folder.file("Lines/link.pn"));
    // Enough ".." to reach the file-system root from the program folder, then the outside file.
    std::string climbing;
    for (int i = 0; i < 12; ++i)
        climbing += "..\\";
    // The outside path is added without its leading slash and with slashes turned into
    // backslashes, the way project lines write paths.
    for (char c : outside.file("evil.pn").substr(1))
        climbing += c == '/' ? '\\' : c;
    // Each value is refused for both keywords: an absolute path outside, a link inside that points
    // out, the climbing path, a drive-letter path and "." (the folder itself). The line still
    // answers 1 and traces the reason.
    for (const char* keyword : {"script", "newobject"}) {
        for (const std::string& value : {outside.file("evil.pn"), std::string("Lines\\link.pn"), climbing,
                                         std::string("C:\\evil.pn"), std::string(".")}) {
            SCOPED_TRACE(std::string(keyword) + "=" + value);
            // The trace is cleared for each value, so each message is checked against its own
            // line.
            m_trace.clear();
            EXPECT_EQ(Run(std::string(keyword) + "=" + value), 1);
            EXPECT_EQ(Object("Evil"), nullptr);
            EXPECT_TRUE(m_trace.contains("is not a file below the program folder"));
        }
    }
    // file takes any path.
    EXPECT_EQ(Run("file=" + outside.file("evil.pn")), 1);
    EXPECT_NE(Object("Evil"), nullptr);
}

// Files of lines in "User Controls" that name each other by their titles through "keyword=title"
// lines ("hard" is a second name of the first). Every run of one adds a line to the deferral
// file "Count".
class LineFileRuns : public FileKeywords {
protected:
    using Names = std::vector<std::string>;
    using Files = std::vector<std::pair<std::string, Names>>;  // title, then "keyword=title" lines

    // "file=a" becomes "file=User Controls\\a.pn": the value after the first '=' is placed in that
    // folder with ".pn" added.
    static std::string Named(const std::string& line)
    {
        const size_t value = line.find('=') + 1;
        return line.substr(0, value) + "User Controls\\" + line.substr(value) + ".pn";
    }

    void Write(const Files& files)
    {
        // Each case gets a new document and a fresh "User Controls" folder, so no file from the
        // case before remains.
        Root().OnNewDocument();
        fs::remove_all(m_folder.file("User Controls"));
        for (const auto& [title, lines] : files) {
            // Every file starts with a Count line, so each run of a file adds one line to the
            // deferral file that Runs counts.
            std::string text = "Count*gain=1\r\n";
            for (const std::string& line : lines)
                text += Named(line) + "\r\n";
            m_folder.write("User Controls/" + title + ".pn", text);
        }
        // hard.pn is a hard link to the first file; the "another name" case reaches that file
        // through it.
        fs::create_hard_link(m_folder.file("User Controls/" + files[0].first + ".pn"),
                             m_folder.file("User Controls/hard.pn"));
        // The Count object must exist before the runs. The trace is cleared afterwards, so only
        // the run's own refusals are counted.
        ASSERT_EQ(Run("runtimeobject=Count"), 1);
        m_trace.clear();
    }

    // A file's size in bytes; the read-limit test sums these to build its bound.
    uint64_t Size(const std::string& title) const { return fs::file_size(m_folder.file("User Controls/" + title + ".pn")); }

    // Runs `line` (named as above): the files it ran.
    long RunNamed(const std::string& line)
    {
        // The result is the difference in Count lines before and after the run, so earlier runs do
        // not count.
        const size_t before = Runs();
        Run(Named(line));
        // A run must never leave the insert point set.
        EXPECT_FALSE(Root().HasInsertPoint());
        return long(Runs() - before);
    }

    size_t Runs() const
    {
        // Temp reads the deferral file from the Temp folder; each run's line ends in '\n'.
        const std::string count = Temp("Count.pn");
        return size_t(std::count(count.begin(), count.end(), '\n'));
    }

    // That the trace holds `traced` ('%' stands for the folder; null for none), among `refusals`
    // lines of files not run.
    void ExpectTraced(const char* traced, size_t refusals) const
    {
        if (traced) {
            std::string expected = traced;
            // Only the first '%' is replaced, with the folder path ending in '/', so the file's
            // title follows it directly.
            expected.replace(expected.find('%'), 1, m_folder.file("User Controls/"));
            EXPECT_TRUE(m_trace.contains(expected)) << expected;
        }
        const auto lines = m_trace.lines();
        // A refusal is any trace line containing " not run: ". Their number must equal refusals,
        // so the same refusal traced twice fails the check.
        const auto refusal = [](const std::string& line) { return line.find(" not run: ") != std::string::npos; };
        EXPECT_EQ(size_t(std::count_if(lines.begin(), lines.end(), refusal)), refusals);
    }
};

// Files that name themselves or each other, through any of the four keywords and by any name:
// a file being run is not run again inside itself, and one line runs at most the bound of files
// in all; each refusal is traced once however often the line meets it.
TEST_F(LineFileRuns, FilesThatRunThemselvesRunOnceInsideThemselves)
{
    // runs is the number of files the line must run; traces is the number of refusal lines
    // expected.
    struct Case {
        const char* what;
        Files files;
        std::string line;
        long runs;
        const char* traced;
        size_t traces;
    };
    // Twenty files, c0 to c19, each running the next. c16 is the first one refused by the nesting
    // limit, so 16 files run.
    Files chain;
    for (int i = 0; i < 20; ++i)
        chain.push_back({"c" + std::to_string(i), {"file=c" + std::to_string(i + 1)}});
    // In "each other", a runs b three times and every "file=a" inside b is refused: a plus three b
    // is 4 runs and one trace line. In "many from one line", the run limit refuses the remaining c
    // and then the remaining b, so there are two refusal lines.
    const Case cases[] = {
        {"file", {{"a", {"file=a"}}}, "file=a", 1, "file: %a.pn not run: it is being run already", 1},
        {"script", {{"a", {"script=a", "script=a"}}}, "script=a", 1,
         "script: %a.pn not run: it is being run already", 1},
        {"newobject", {{"a", {"newobject=a"}}}, "newobject=a", 1,
         "newobject: %a.pn not run: it is being run already", 1},
        {"newusercontrol", {{"a", {"newusercontrol=a", "newusercontrol=a", "newusercontrol=a"}}}, "newusercontrol=a", 1,
         "newusercontrol: %a.pn not run: it is being run already", 1},
        {"each keyword in turn", {{"a", {"script=b"}}, {"b", {"newobject=c"}}, {"c", {"newusercontrol=a"}}},
         "file=a", 3, "newusercontrol: %a.pn not run: it is being run already", 1},
        {"each other", {{"a", {"script=b", "script=b", "script=b"}}, {"b", {"file=a", "file=a"}}}, "file=a", 4,
         "file: %a.pn not run: it is being run already", 1},
        {"another name", {{"a", {"file=hard"}}}, "file=a", 1, "file: %hard.pn not run: it is being run already", 1},
        {"many from one line", {{"a", Names(40, "file=b")}, {"b", Names(40, "script=c")}, {"c", {}}}, "file=a",
         CLineFileRun::RUN_LIMIT, "script: %c.pn not run: one line runs at most 256 files", 2},
        {"nested deep", chain, "file=c0", CLineFileRun::NESTING_LIMIT,
         "file: %c16.pn not run: files nested deeper than 16", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.files);
        EXPECT_EQ(RunNamed(c.line), c.runs);
        ExpectTraced(c.traced, c.traces);
    }
}

// The bytes one line's runs read, summed over every file they run at any depth and through any of
// the four keywords, are bounded: a file that does not fit in what is left is not run, traced once
// for the line however many are refused; the next line has the whole bound again.
TEST_F(LineFileRuns, OneLinesRunsReadAtMostTheReadLimitInAll)
{
    struct Case {
        const char* what;
        Files files;
        std::string line;
        Names bound;  // the titles whose sizes add up to the bound
        uint64_t less;  // taken off that sum
        long runs;
        const char* traced;  // null: nothing refused
    };
    const Files nested{{"a", {"file=b", "file=b", "file=b"}}, {"b", {"script=c"}}, {"c", {}}};
    // nested runs a, then b and c three times: 7 files. With the bound one byte short, the last c
    // is refused, leaving 6. With the bound a+b+c+b, the next c does not fit and neither does the
    // third b: 4 runs and one trace line.
    const Case cases[] = {
        {"every file within the bound", nested, "file=a", {"a", "b", "b", "b", "c", "c", "c"}, 0, 7, nullptr},
        {"the last one byte past it", nested, "file=a", {"a", "b", "b", "b", "c", "c", "c"}, 1, 6,
         "script: %c.pn not run: one line runs at most % bytes of files"},
        {"deeper files past it", nested, "file=a", {"a", "b", "c", "b"}, 0, 4,
         "script: %c.pn not run: one line runs at most % bytes of files"},
        {"through each keyword", {{"a", {"newobject=b"}}, {"b", {"newusercontrol=c"}}, {"c", {"script=d"}}, {"d", {}}},
         "file=a", {"a", "b", "c"}, 0, 3, "script: %d.pn not run: one line runs at most % bytes of files"},
        {"refused many times", {{"a", Names(6, "newusercontrol=b")}, {"b", {}}}, "newobject=a", {"a", "b", "b"}, 0, 3,
         "newusercontrol: %b.pn not run: one line runs at most % bytes of files"},
        {"the line's own file past it", {{"a", {}}}, "script=a", {"a"}, 1, 0,
         "script: %a.pn not run: one line runs at most % bytes of files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.files);
        // The bound is the summed sizes of the listed titles, less the value in less.
        uint64_t bound = 0;
        for (const std::string& title : c.bound)
            bound += Size(title);
        bound -= c.less;
        // The limit holds for this case only and is restored when limit goes out of scope.
        const ScopedRunLimit limit(CLineFileRun::SetReadLimit, bound);
        EXPECT_EQ(RunNamed(c.line), c.runs);
        std::string traced = c.traced ? c.traced : "";
        // The byte count is the last '%' and is filled here with rfind; ExpectTraced then fills
        // the first '%' with the folder.
        if (c.traced)
            traced.replace(traced.rfind('%'), 1, std::to_string(bound));
        ExpectTraced(c.traced ? traced.c_str() : nullptr, c.traced ? 1 : 0);
        m_trace.clear();
        // A second line under the same limit runs the same files again, so the bound starts afresh
        // for each line.
        EXPECT_EQ(RunNamed(c.line), c.runs);
    }
}

// A file that reads more than its size says, as the files of /proc do, is cut where it passes what
// is left of the bound: pagemap, which reads only whole entries of 8 bytes, too.
TEST_F(LineFileRuns, AFileReadingPastTheReadLimitIsCut)
{
    Root().OnNewDocument();
    // A 20-byte bound, smaller than what either /proc file yields.
    const ScopedRunLimit limit(CLineFileRun::SetReadLimit, 20);
    for (const std::string file : {"/proc/self/status", "/proc/self/pagemap"}) {
        m_trace.clear();
        // A cut file still answers 1, and the trace says it was cut rather than not run.
        EXPECT_EQ(Run("file=" + file), 1);
        EXPECT_TRUE(m_trace.contains("file: " + file + " cut: one line runs at most 20 bytes of files")) << file;
    }
}

// The lines one line's runs read are bounded too, summed over the files it runs at any depth, as
// each block is read: the file whose reading passes the bound is cut there, traced once for the
// line, and the next line has the whole bound again. Each file here holds a counted line and the
// lines that name the others.
TEST_F(LineFileRuns, OneLinesRunsReadAtMostTheLineLimitInAll)
{
    const Files nested{{"a", {"file=b", "file=b"}}, {"b", {"script=c"}}, {"c", {}}};
    const struct {
        uint64_t lines;
        long runs;
    } cases[] = {{9, 5}, {8, 4}, {3, 1}, {2, 0}};  // a 3 lines, b 2, c 1: a b c b c is 9 in all
    // With 8 lines, a b c b uses all 8 and the last c is cut, leaving 4 runs. With 3, only a fits.
    // With 2, a itself is cut and nothing is counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Write(nested);
        const ScopedRunLimit limit(CLineFileRun::SetLineLimit, c.lines);
        // Each limit runs two lines; the second shows that the count restarts.
        for (int line = 0; line < 2; ++line) {
            m_trace.clear();
            EXPECT_EQ(RunNamed("file=a"), c.runs);
            // The cut is traced exactly when fewer than all 5 files ran. ExpectTraced(nullptr, 0)
            // then shows that a cut is not traced as a " not run: " refusal.
            EXPECT_EQ(m_trace.contains("cut: one line runs at most " + std::to_string(c.lines) + " lines of files"),
                      c.runs < 5);
            ExpectTraced(nullptr, 0);
        }
    }
}

// ---- the insert point -------------------------------------------------------------------------

TEST(InsertPoint, CoordinatesOutsideTheClientAreaBecomeTwenty)
{
    // In a 300 by 200 client, a coordinate from 0 to 299 or 0 to 199 is kept and any other becomes
    // 20 on its own axis. So 300, the width itself, already counts as outside, while 299 stays.
    struct Case {
        POINT cursor, expected;
    } cases[] = {
        {{5, 7}, {5, 7}},     {{-1, 7}, {20, 7}},   {{5, -3}, {5, 20}},     {{300, 7}, {20, 7}},
        {{5, 200}, {5, 20}},  {{299, 199}, {299, 199}}, {{-5, 900}, {20, 20}}, {{0, 0}, {1, 1}},
        {{0, 50}, {0, 50}},
    };
    for (const Case& c : cases) {
        const POINT p = CDocumentHost::InsertPointInClient(c.cursor, 300, 200);
        EXPECT_EQ(p.x, c.expected.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(p.y, c.expected.y) << c.cursor.x << "," << c.cursor.y;
    }
}

// A page-sized view in a 400 x 300 scroll area, scrolled 100 pixels to the right.
struct ScrolledView {
    // The view is far larger than the scroll area, so scrolling horizontally to 100 takes effect.
    explicit ScrolledView(CDocumentHost* root) : view(root)
    {
        scroller.setWidget(&view);
        // SetScroller tells the view which scroll area holds it.
        view.SetScroller(&scroller);
        view.resize(2048, 2048);
        scroller.resize(400, 300);
        scroller.show();
        scroller.horizontalScrollBar()->setValue(100);
    }
    // QScrollArea deletes the widget it holds, so takeWidget hands the view back first; the view
    // is a member and is destroyed on its own.
    ~ScrolledView() { scroller.takeWidget(); }
    ScrolledView(const ScrolledView&) = delete;
    ScrolledView& operator=(const ScrolledView&) = delete;

    // view is declared before scroller, so scroller is destroyed first, after the destructor body
    // has taken the view back.
    CPNView view;
    QScrollArea scroller;
};

TEST(InsertPoint, FollowsTheCursorOverTheViewsClientArea)
{
    TraceCollector trace;
    CDocumentHost root;
    // With no window, the insert point falls back to 20,20.
    root.SetInsertPointToCursor();
    EXPECT_EQ(root.GetInsertPoint().x, 20);
    EXPECT_EQ(root.GetInsertPoint().y, 20);

    ScrolledView scrolled(&root);
    root.m_hWnd = &scrolled.view;

    QWidget* client = scrolled.scroller.viewport();
    // The cursor is placed in viewport coordinates, and the point read back is the same 50,60, not
    // shifted by the 100-pixel scroll.
    QCursor::setPos(client->mapToGlobal(QPoint(50, 60)));
    root.SetInsertPointToCursor();
    EXPECT_EQ(root.GetInsertPoint().x, 50);
    EXPECT_EQ(root.GetInsertPoint().y, 60);

    // Past the viewport's right edge, x becomes 20 while y is kept.
    QCursor::setPos(client->mapToGlobal(QPoint(client->width() + 10, 60)));
    root.SetInsertPointToCursor();
    EXPECT_EQ(root.GetInsertPoint().x, 20);
    EXPECT_EQ(root.GetInsertPoint().y, 60);
    // Cleared so root holds no pointer to the view, which is destroyed first because scrolled was
    // declared after root.
    root.m_hWnd = nullptr;
}

// The insert point is in client coordinates: a pasted object lands on the page where the
// scrolled client shows it.
TEST_F(FileKeywords, ObjectsAtTheInsertPointFollowTheScrolledPage)
{
    ScrolledView scrolled(&Root());
    Root().SetRootWindow(&scrolled.view);

    // Worked numbers: the insert point 50,60 in the client, plus the 100-pixel horizontal scroll,
    // plus the control's own 10,20, gives the page position 160,80.
    Root().SetInsertPoint(POINT{50, 60});
    ASSERT_EQ(Run(Control("Knob", "10,20,30x40")), 1);
    ASSERT_NE(Object("Knob"), nullptr);
    EXPECT_EQ(Object("Knob")->m_rcPosition.left, 160);
    EXPECT_EQ(Object("Knob")->m_rcPosition.top, 80);
    // The object's widget is moved to that same page position.
    EXPECT_EQ(Object("Knob")->m_hWnd->pos(), QPoint(160, 80));

    // The objects are destroyed and the root window is cleared before scrolled, which holds the
    // view, goes.
    Root().DestroyObjects();
    Root().SetRootWindow(nullptr);
}

// ---- fp -----------------------------------------------------------------------------------------

TEST_F(FileKeywords, FpSumsFilesBelowTheProgramFolder)
{
    m_folder.write("sum.txt", "abc");
    // 16556 is BsdSum("abc"). A relative name and the full path inside the program folder give the
    // same sum.
    EXPECT_EQ(Request(REQ_SET, "fp", "sum.txt"), "16556");
    EXPECT_EQ(Request(REQ_SET, "fp", m_folder.file("sum.txt")), "16556");
    // A 100000-byte file's sum must match the independent BsdSum over all its bytes.
    const std::string big(100000, '\x93');
    m_folder.write("big.bin", big);
    EXPECT_EQ(Request(REQ_SET, "fp", "big.bin"), std::to_string(BsdSum(big)));

    OutsideFolder outside;
    outside.write("secret.txt", "abc");
    long result = 0;
    // A missing file, an outside file, a folder, a climbing path and an empty value all leave the
    // text "0", with the result 1.
    for (const std::string& value : {std::string("missing.txt"), outside.file("secret.txt"), std::string("Temp"),
                                     std::string("..\\..\\etc\\passwd"), std::string()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Request(REQ_SET, "fp", value, &result), "0");
        EXPECT_EQ(result, 1);
    }
    // A line changes nothing and answers 1.
    EXPECT_EQ(Run("fp=sum.txt"), 1);
}

// ---- save, load -------------------------------------------------------------------------------

TEST_F(FileKeywords, SaveAndLoadRoundTripWithTheChecksumOfTheProject)
{
    bool shown = false;
    // shown records whether the document asked for the loaded project to be shown.
    Root().SetShowProjectRequest([&] { shown = true; });
    Root().OnNewDocument();
    // A new, unsaved project has an fp of "0".
    EXPECT_EQ(Request(REQ_GET, "fp"), "0");
    Run(Control("Lamp"));
    Run("Lamp*value=on");

    // save answers 0, and the path name kept is the value as given, with its backslash.
    EXPECT_EQ(Run("save=Projects\\show.pn"), 0);
    ASSERT_TRUE(fs::exists(m_folder.file("Projects/show.pn")));
    EXPECT_EQ(Root().GetPathName(), "Projects\\show.pn");
    // After a save, fp answers the BSD sum of the saved file's bytes.
    EXPECT_EQ(Request(REQ_GET, "fp"), std::to_string(BsdSum(ReadBytes(m_folder.file("Projects/show.pn")))));

    Run("Lamp*value=off");
    // "save=Yes" writes to the current path, clears the modified flag, and fp follows the new
    // bytes.
    EXPECT_EQ(Run("save=Yes"), 0);
    EXPECT_FALSE(Root().IsModified());
    EXPECT_EQ(Request(REQ_GET, "fp"), std::to_string(BsdSum(ReadBytes(m_folder.file("Projects/show.pn")))));

    Root().OnNewDocument();
    ASSERT_EQ(Object("Lamp"), nullptr);
    // Loading brings Lamp back with the value saved second and calls the show-project request.
    EXPECT_EQ(Run("load=Projects\\show.pn"), 0);
    ASSERT_NE(Object("Lamp"), nullptr);
    EXPECT_EQ(Object("Lamp")->m_value, "off");
    EXPECT_TRUE(shown);
    long result = 0;
    // A GET request on load and on save answers 1.
    Request(REQ_GET, "load", {}, &result);
    EXPECT_EQ(result, 1);
    Request(REQ_GET, "save", {}, &result);
    EXPECT_EQ(result, 1);

    fs::remove(m_folder.file("Projects/show.pn"));
    // Once the file is gone, fp is "0" again.
    EXPECT_EQ(Request(REQ_GET, "fp"), "0");
}

// A save line writes only project files, and replaces nothing but a regular file: never through
// a link (a dangling one neither), never a folder or a pipe.
TEST_F(FileKeywords, SaveWritesOnlyProjectFilesAndReplacesOnlyRegularFiles)
{
    Root().OnNewDocument();
    // projects ends in '/', so the case names are appended directly.
    const std::string projects = m_folder.file("Projects") + "/";
    m_folder.write("Projects/real.pn", "keep");
    m_folder.write("Projects/old.pn", "old");
    fs::create_symlink(projects + "real.pn", projects + "link.pn");
    fs::create_symlink(projects + "nowhere.pn", projects + "dangling.pn");
    fs::create_directory(projects + "folder.pn");
    // mkfifo makes a named pipe readable and writable by the owner only; the assert stops the test
    // if it fails.
    ASSERT_EQ(mkfifo((projects + "fifo.pn").c_str(), 0600), 0);

    enum class Kind { None, File, Link, Folder, Fifo };
    // lstat, unlike stat, reports a link as a link, so a save that replaced one would show up as a
    // changed kind.
    auto kind = [](const std::string& path) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0)
            return Kind::None;
        return S_ISLNK(st.st_mode) ? Kind::Link
               : S_ISDIR(st.st_mode) ? Kind::Folder
               : S_ISFIFO(st.st_mode) ? Kind::Fifo
                                      : Kind::File;
    };
    // Only names ending in .pn, in any letter case, are saved, and only over nothing or a regular
    // file. Links, dangling ones included, folders and pipes stay what they were.
    struct Case {
        const char* name;
        bool saved;
        Kind after;
    } cases[] = {
        {"notes.txt", false, Kind::None}, {"notes.pn.bak", false, Kind::None}, {"UPPER.PN", true, Kind::File},
        {"old.pn", true, Kind::File},     {"link.pn", false, Kind::Link},      {"dangling.pn", false, Kind::Link},
        {"folder.pn", false, Kind::Folder}, {"fifo.pn", false, Kind::Fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message boxes and the modified flag are reset for each case, so IsModified
        // afterwards tells whether that case's save happened.
        m_boxes.texts.clear();
        Root().SetModifiedFlag(TRUE);
        Run(std::string("save=Projects\\") + c.name);
        EXPECT_EQ(kind(projects + c.name), c.after);
        // A saved file must be a zip archive; an unsaved one must not be one.
        EXPECT_EQ(c.saved && IsZipArchive(projects + c.name), c.saved);
        EXPECT_EQ(Root().IsModified(), !c.saved);
        // No temporary file may be left beside the target, whether the save happened or not.
        EXPECT_EQ(TemporaryFilesBeside(projects + c.name), std::vector<std::string>{});
        // An existing target that is not a plain file is refused with a message box; a wrong name
        // gets only a trace.
        if (!c.saved && c.after != Kind::None) {
            EXPECT_TRUE(m_boxes.Shown("The target is no plain file"));
        }
    }
    EXPECT_TRUE(m_trace.contains("save: Projects\\notes.txt: a project file name must end in .pn"));
    EXPECT_EQ(m_folder.read("Projects/real.pn"), "keep");
    // The dangling link's target must not have been created.
    EXPECT_FALSE(fs::exists(projects + "nowhere.pn"));
}

// Another station's save of the same project may be under way: a temporary file beside the
// project is left alone, whoever made it.
TEST_F(FileKeywords, TemporaryFilesBesideTheProjectOutlastItsSavesAndOpens)
{
    Root().OnNewDocument();
    // Two names a save in progress may leave behind; the save and the load next to them must leave
    // both untouched and report no interrupted save.
    const char* left[] = {"Projects/p.pn.tmp", "Projects/p.pn.k3J9xQ.tmp"};
    for (const char* name : left)
        m_folder.write(name, "another station's save");
    EXPECT_EQ(Run("save=Projects\\p.pn"), 0);
    ASSERT_TRUE(IsZipArchive(m_folder.file("Projects/p.pn")));
    EXPECT_EQ(Run("load=Projects\\p.pn"), 0);
    EXPECT_EQ(Root().GetPathName(), "Projects\\p.pn");
    for (const char* name : left)
        EXPECT_EQ(m_folder.read(name), "another station's save") << name;
    EXPECT_FALSE(m_trace.contains("interrupted save"));
}

TEST_F(FileKeywords, AFullDiskIsReportedAsAFullDisk)
{
    fs::create_directories(m_folder.file("Projects/tiny"));
    // A 32 KiB tmpfs at Projects/tiny cannot hold this save. Without a private mount namespace the
    // mount fails and the test is skipped.
    const ScopedMount disk("tmpfs", m_folder.file("Projects/tiny"), "tmpfs", 0, "size=32k");  // a tiny disk
    if (!disk.Mounted())
        GTEST_SKIP() << "no private mount namespace here";
    Root().OnNewDocument();
    std::string noise(256 * 1024, '\0');
    // The fixed seed 7 gives the same bytes on every run.
    std::mt19937 random(7);
    for (char& c : noise)
        c = char(random());
    m_folder.write("Temp/noise.bin", noise);  // does not compress below the disk's size

    EXPECT_EQ(Run("save=Projects\\tiny\\big.pn"), 0);
    // The full disk is reported as such, not as a file in use. No half-written project and no
    // temporary file is left, and the project stays modified.
    EXPECT_TRUE(m_boxes.Shown("The disk is full"));
    EXPECT_FALSE(m_boxes.Shown("in Use"));
    EXPECT_FALSE(fs::exists(m_folder.file("Projects/tiny/big.pn")));
    EXPECT_EQ(TemporaryFilesBeside(m_folder.file("Projects/tiny/big.pn")), std::vector<std::string>{});
    EXPECT_TRUE(Root().IsModified());
}

TEST_F(FileKeywords, LoadOfANameThatOpensNothingKeepsTheProject)
{
    bool shown = false;
    Root().SetShowProjectRequest([&] { shown = true; });
    Root().OnNewDocument();
    Run(Control("Lamp"));
    fs::create_directories(m_folder.file("Projects/folder.pn"));
    // A missing file, a folder with a .pn name and an empty value all answer 0, keep Lamp and
    // trace the name, with no message box and no show request.
    for (const char* value : {"Projects\\none.pn", "Projects\\folder.pn", ""}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Run(std::string("load=") + value), 0);
        EXPECT_NE(Object("Lamp"), nullptr);
        EXPECT_TRUE(m_trace.contains(std::string("load: can not open ") + value));
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_boxes.texts.empty());
}

TEST_F(FileKeywords, AProjectCannotSaveOrLoadWhileItIsRead)
{
    // The project's own save and load lines are refused while it is being read, yet the reading
    // goes on: F2's text, at index 1, is read after them.
    m_folder.write("Projects/self.pn",
                   "password=Administrator,,1-32\r\nsave=Projects\\copy.pn\r\nload=Projects\\self.pn\r\nF2=read\r\n");
    Root().OnNewDocument();
    EXPECT_EQ(Run("load=Projects\\self.pn"), 0);
    EXPECT_EQ(Root().GetFunctionKeyText(1), "read");
    EXPECT_FALSE(fs::exists(m_folder.file("Projects/copy.pn")));
    EXPECT_TRUE(m_trace.contains("save: refused while a project is being read"));
    EXPECT_TRUE(m_trace.contains("load: refused while a project is being read"));
}

// ---- resourcefile -----------------------------------------------------------------------------

TEST_F(FileKeywords, ResourceFileUnpacksIntoTempOrSaysItCannot)
{
    Root().OnNewDocument();
    m_folder.write("Temp/Bitmaps/res.bmp", "pixels");
    // Temp is packed into Projects\\r.pnr, and the bitmap is then deleted, so only unpacking can
    // bring it back.
    ASSERT_TRUE(PackTempFolder(nullptr, "Projects\\r.pnr"));
    fs::remove(m_folder.file("Temp/Bitmaps/res.bmp"));

    EXPECT_EQ(Run("resourcefile=" + m_folder.file("Projects/r.pnr")), 1);
    EXPECT_EQ(Temp("Bitmaps/res.bmp"), "pixels");
    // A full path inside the program folder is answered relative to it, starting with ".\\".
    EXPECT_EQ(Request(REQ_GET, "resourcefile"), ".\\Projects\\r.pnr");
    EXPECT_TRUE(m_boxes.texts.empty());

    // A missing resource file answers 0 with one message box, and the value is kept as given.
    EXPECT_EQ(Run("resourcefile=Projects\\none.pnr"), 0);
    EXPECT_EQ(m_boxes.texts, (std::vector<std::string>{"Can not open Resource File Projects\\none.pnr"}));
    EXPECT_EQ(Request(REQ_GET, "resourcefile"), "Projects\\none.pnr");
}

// ---- exit, logout and the dialogs not built yet -------------------------------------------------

TEST_F(FileKeywords, ExitAndLogoutArePostedToTheMainFrame)
{
    // With no frame, exit is only traced.
    EXPECT_EQ(Run("exit="), 1);
    EXPECT_TRUE(m_trace.contains("exit: there is no main frame"));
    {
        // Once the frame is given the document, exit and logout reach it, and its WindowProc
        // records them.
        RecordingFrame frame;
        frame.SetRootObject(&Doc());
        EXPECT_EQ(Run("exit=now"), 1);
        EXPECT_EQ(Run("logout="), 1);
        EXPECT_TRUE(frame.received.empty());  // posted, not sent
        // Events are pumped for up to 2000 ms until both messages arrive. They come in the order
        // of the lines: WM_CLOSE, then WM_COMMAND with ID_LOGOUT.
        pumpUntil([&] { return frame.received.size() >= 2; }, 2000);
        EXPECT_EQ(frame.received, (std::vector<std::pair<UINT, WPARAM>>{{WM_CLOSE, 0}, {WM_COMMAND, ID_LOGOUT}}));
    }
}

TEST_F(FileKeywords, DialogCommandsAnswerOneAndSayWhatIsMissing)
{
    Root().OnNewDocument();
    // With the interpreter off, showinterpreterdialog answers 1 without a trace, while
    // parameterdlg without an opener traces that it is not implemented.
    EXPECT_EQ(Run("showinterpreterdialog="), 1);
    EXPECT_FALSE(m_trace.contains("Not implemented showinterpreterdialog"));
    EXPECT_EQ(Run("parameterdlg=Lamp"), 1);
    EXPECT_TRUE(m_trace.contains("Not implemented parameterdlg=Lamp")) << "no dialog without an opener";

    // With EnableInterpreter set, a new project creates INTERPRETER_1. With no dialog opener, the
    // command then traces that the dialog is missing.
    CSettingsProfile::WriteInt("Settings", "EnableInterpreter", 1);
    Root().OnNewDocument();
    ASSERT_NE(a_FindHostinfo(&Root(), "INTERPRETER_1"), nullptr);
    EXPECT_EQ(Run("showinterpreterdialog="), 1);
    EXPECT_TRUE(m_trace.contains("showinterpreterdialog: no interpreter dialog in this program"));
}

TEST_F(FileKeywords, ShowInterpreterDialogOpensANewDialogEachTime)
{
    const auto openDialogs = [] {
        // Deferred deletes are sent first, so closed dialogs are not counted; only top-level
        // CInterpreterDialog windows count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(),
                             [](QWidget* window) { return dynamic_cast<CInterpreterDialog*>(window) != nullptr; });
    };
    CSettingsProfile::WriteInt("Settings", "EnableInterpreter", 1);
    Root().SetInterpreterDialogOpener(CInterpreterDialog::MakeOpener(nullptr));
    Root().OnNewDocument();
    EXPECT_EQ(Run("showinterpreterdialog="), 1);
    // Each command opens its own dialog, so two are open.
    EXPECT_EQ(Run("showinterpreterdialog="), 1);
    EXPECT_EQ(openDialogs(), 2);
    // A new project brings a new interpreter: the old one closes its dialogs.
    Root().OnNewDocument();
    EXPECT_EQ(openDialogs(), 0);
}

TEST_F(FileKeywords, ParameterDlgOpensANewDialogEachTimeUntilTheContentsGo)
{
    // The first function opens a dialog and the second closes every dialog of the root; a new
    // project calls the second.
    Root().SetParameterDialogOpener([this] { CParameterDialog::Open(&Root()); },
                                    [this] { CParameterDialog::CloseAll(&Root()); });
    Root().OnNewDocument();
    EXPECT_EQ(Run("parameterdlg=anything"), 1);
    // Any value, even an empty one, opens another dialog.
    EXPECT_EQ(Run("parameterdlg="), 1);
    const std::vector<CParameterDialog*> dialogs = CParameterDialog::OpenDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs.front()->isVisible());
    EXPECT_FALSE(m_trace.contains("Not implemented parameterdlg"));

    Root().OnNewDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CParameterDialog::OpenDialogs().empty());
    // The openers are cleared so that no later project calls closures that capture this test.
    Root().SetParameterDialogOpener({}, {});
}

// ---- bad input ----------------------------------------------------------------------------------

TEST_F(FileKeywords, BadValuesAreRefusedWithoutLosingTheProject)
{
    Root().OnNewDocument();
    Run(Control("Lamp"));
    // 5000 characters, more than the 4095 a value is cut to, as the trace check below confirms.
    const std::string huge(5000, 'a');
    const std::string malformed = "\"|<>*?\x7f\xff==,,*";
    // Each keyword must answer the same for the empty, the huge and the malformed value, and Lamp
    // must survive every line.
    struct Case {
        const char* keyword;
        long result;
    } cases[] = {
        {"file", 1},   {"fp", 1},     {"load", 0},   {"newobject", 1}, {"resourcefile", 0}, {"save", 0},
        {"script", 1}, {"play", 1},   {"update", 1}, {"macro", 0},     {"exit", 1},         {"logout", 1},
        {"parameterdlg", 1}, {"showinterpreterdialog", 1},
    };
    for (const Case& c : cases) {
        for (const std::string& value : {std::string(), huge, malformed}) {
            SCOPED_TRACE(std::string(c.keyword) + "=" + value.substr(0, 20));
            EXPECT_EQ(Run(std::string(c.keyword) + "=" + value), c.result);
            EXPECT_NE(Object("Lamp"), nullptr);
        }
    }
    // Only the player ran (the value is its argument), and only what the test placed is in Temp.
    for (const Argv& argv : m_runner->Commands())
        EXPECT_EQ(argv.front(), "vlc");
    EXPECT_TRUE(m_trace.contains("Doc value of file cut to 4095 characters"));
    EXPECT_TRUE(m_trace.contains("save: no file named"));
}

}  // namespace

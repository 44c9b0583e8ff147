// The root object on its own: keyword table, document keywords, requests, saving, online state.
#include "CDocumentHost.h"
#include "CNullMixer.h"
#include "CRootWindow.h"
#include "RootWindowProc.h"
#include "DocumentKeywords.h"
#include "DocumentTestFixture.h"
#include "FixedMachineInfo.h"
#include "TestSupport.h"

#include <QTableWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Feeds one text line to the root by address; the result is OnLoad's answer, 1 when the line was
// taken and 0 when it was refused.
long Line(CDocumentHost& root, const std::string& line) { return root.OnLoad(0, reinterpret_cast<long>(line.c_str())); }

// Sends a REQ_FIND with the keyword in pValue, and the root writes the keyword's row into dwIndex;
// an unknown keyword comes back as row 0, the blank first row.
uint32_t Row(CDocumentHost& root, const char* keyword)
{
    REQUESTITEM find;
    find.dwOperation = REQ_FIND;
    find.pValue = const_cast<char*>(keyword);
    root.OnMessage(0, reinterpret_cast<long>(&find));
    return find.dwIndex;
}

// The buffer is zeroed so that a get which writes nothing reads back as an empty string.
std::string GetText(CDocumentHost& root, const char* keyword)
{
    char buffer[REQUEST_TEXT_SIZE] = {};
    REQUESTITEM get;
    get.dwOperation = REQ_GET;
    get.dwIndex = Row(root, keyword);
    get.dwType = TYPE_TEXT;
    get.pValue = buffer;
    root.OnMessage(0, reinterpret_cast<long>(&get));
    return buffer;
}

// OnSave writes into the FILE it is handed; the temporary file is rewound and read back whole, and
// the unique_ptr closes it on return. Save code 1 writes nothing.
std::string Saved(CDocumentHost& root, UINT saveCode)
{
    std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
    root.OnSave(saveCode, reinterpret_cast<long>(file.get()));
    std::string text;
    rewind(file.get());
    for (int c; (c = fgetc(file.get())) != EOF;)
        text += char(c);
    return text;
}

// A window that records what it is sent or posted.
class RecordingWindow : public QWidget, public CObjectWindow {
public:
    RecordingWindow() : CObjectWindow(this) {}
    // Records every message with its lParam and answers 0.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        received.push_back({message, lParam});
        return 0;
    }
    std::vector<std::pair<UINT, LPARAM>> received;
};

// The table ends in a null sentinel at DOCUMENT_KEYWORD_ROWS, starts with the blank row " ", and
// is strictly ascending by strcmp, which also excludes duplicates. FindKeyword must return each
// keyword's own row without tracing a "not found" line.
TEST(DocumentKeywordTable, IsSortedAndEveryKeywordIsFound)
{
    TraceCollector trace;
    CDocumentHost root;
    ASSERT_EQ(g_documentKeywords[DOCUMENT_KEYWORD_ROWS].keyword, nullptr);
    EXPECT_STREQ(g_documentKeywords[0].keyword, " ");
    for (int row = 1; row < DOCUMENT_KEYWORD_ROWS; ++row) {
        ASSERT_NE(g_documentKeywords[row].keyword, nullptr) << row;
        EXPECT_LT(strcmp(g_documentKeywords[row - 1].keyword, g_documentKeywords[row].keyword), 0) << row;
        EXPECT_EQ(root.FindKeyword(g_documentKeywords[row].keyword), row) << g_documentKeywords[row].keyword;
    }
    EXPECT_TRUE(trace.lines().empty());
}

// Flags are compared with ==, so each row is counted under exactly one kind or under none. The
// expected lists are in table order, which is alphabetical.
TEST(DocumentKeywordTable, SavedAndInformationRows)
{
    std::vector<std::string> saved, info;
    int commands = 0;
    for (int row = 1; row < DOCUMENT_KEYWORD_ROWS; ++row) {
        const auto& entry = g_documentKeywords[row];
        if (entry.flags == KW_SAVED)
            saved.push_back(entry.keyword);
        else if (entry.flags == KW_INFO)
            info.push_back(entry.keyword);
        else if (entry.flags == KW_COMMAND)
            ++commands;
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"F1", "F2", "F3", "F4", "autologin", "autoonline", "bandwidth",
                                               "creationdate", "fullscreen", "goingonline", "grid", "hidecursor",
                                               "layeractive", "logview", "memoryinfo", "mixer.mute",
                                               "mixer.volume", "projectfile", "toolbars", "ui"}));
    EXPECT_EQ(info, (std::vector<std::string>{"boardtemp", "changecurrentuser", "changelayer", "computername",
                                              "dialoglayers", "diskspace", "documentname", "documentpath",
                                              "updateport", "username", "version", "watchdog"}));
    EXPECT_EQ(commands, 41);
}

// Refused keys include the blank row's own text, the empty string, "~" past every row, and
// "watchdogs" just after the last row, "watchdog", which is itself still found.
TEST(DocumentKeywordTable, UnknownKeysAreNotFoundWithoutPassingTheEnd)
{
    TraceCollector trace;
    CDocumentHost root;
    for (const char* key : {"zzz", "A", "", " ", "F0", "watchdogs", "~"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(root.FindKeyword(key), 0);
    }
    EXPECT_EQ(root.FindKeyword("watchdog"), DOCUMENT_KEYWORD_ROWS - 1);
    EXPECT_TRUE(trace.contains("Doc Keyword not found: zzz"));

    trace.clear();
    // An unknown keyword in a line is refused with 0 and traced, and the traced line ends with a
    // newline.
    EXPECT_EQ(Line(root, "zzz=1"), 0);
    EXPECT_TRUE(trace.contains("Doc Keyword not found: zzz\n"));
}

// Each case runs on a fresh root: the line, what OnLoad answers, the keyword read back as text.
struct SetCase {
    const char* line;
    long result;
    const char* keyword;
    const char* readBack;
};

const SetCase kSets[] = {
    {"autologin=Yes", 1, "autologin", "yes"},
    {"autologin=y", 1, "autologin", "yes"},
    {"autologin=1", 0, "autologin", "no"},
    {"autologin=", 0, "autologin", "no"},
    {"autoonline=YES", 1, "autoonline", "yes"},
    {"autoonline=on", 0, "autoonline", "no"},
    {"bandwidth=B", 1, "bandwidth", "bw"},
    {"bandwidth=quality", 1, "bandwidth", "q"},
    {"goingonline=xyz", 1, "goingonline", "read"},
    {"goingonline=Write", 1, "goingonline", "write"},
    {"goingonline=auto", 1, "goingonline", "auto"},
    {"dialoglayers=y", 1, "dialoglayers", "yes"},
    {"dialoglayers=x", 0, "dialoglayers", "no"},
    {"nevershowagain=1", 1, "nevershowagain", "1"},
    {"nevershowagain=yes", 0, "nevershowagain", "0"},
    {"online=1", 1, "online", "1"},
    {"online=yes", 0, "online", "0"},
    {"F2=save=y", 1, "F2", "save=y"},
    {"F4=", 1, "F4", ""},
};

// A fresh root is created for each case so that an earlier set cannot affect a later read.
TEST(DocumentKeywords, SetThroughLinesAndReadBack)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.line);
        CDocumentHost root;
        EXPECT_EQ(Line(root, c.line), c.result);
        EXPECT_EQ(GetText(root, c.keyword), c.readBack);
    }
}

// A text set writes the normalised value back into the caller's buffer, so "B" becomes "bw" and
// bandwidth then reads as on.
TEST(DocumentKeywords, BandwidthRewritesTheCallersBuffer)
{
    CDocumentHost root;
    char buffer[REQUEST_TEXT_SIZE] = "B";
    REQUESTITEM set;
    set.dwOperation = REQ_SET;
    set.dwIndex = Row(root, "bandwidth");
    set.dwType = TYPE_TEXT;
    set.pValue = buffer;
    EXPECT_EQ(root.OnMessage(0, reinterpret_cast<long>(&set)), 1);
    EXPECT_STREQ(buffer, "bw");
    EXPECT_TRUE(root.GetBandwidth());
}

// Integer gets only answer when the caller's value differs from the root's.
struct IntGetCase {
    const char* setLine;
    const char* keyword;
    int callerValue;
    long result;
    int valueAfter;
};

// For example, autologin=yes with a caller value of 0 answers 1 and writes 1, while a caller value
// of 1 answers 0 and keeps it. autoonline=yes reads as -1, bw as 1, and dialoglayers=n turns 7
// into 0.
const IntGetCase kIntGets[] = {
    {"autologin=no", "autologin", 0, 0, 0},
    {"autologin=yes", "autologin", 0, 1, 1},
    {"autologin=yes", "autologin", 1, 0, 1},
    {"autoonline=yes", "autoonline", 1, 1, -1},
    {"autoonline=yes", "autoonline", -1, 0, -1},
    {"bandwidth=b", "bandwidth", 1, 0, 1},
    {"dialoglayers=n", "dialoglayers", 7, 1, 0},
    {"online=1", "online", 0, 1, 1},
    {"online=1", "online", 1, 0, 1},
};

TEST(DocumentKeywords, IntegerGetsAnswerOnlyChanges)
{
    for (const IntGetCase& c : kIntGets) {
        SCOPED_TRACE(std::string(c.setLine) + " / " + std::to_string(c.callerValue));
        CDocumentHost root;
        Line(root, c.setLine);
        int value = c.callerValue;
        REQUESTITEM get;
        get.dwOperation = REQ_GET;
        get.dwIndex = Row(root, c.keyword);
        get.dwType = TYPE_INT;
        get.pValue = &value;
        EXPECT_EQ(root.OnMessage(0, reinterpret_cast<long>(&get)), c.result);
        EXPECT_EQ(value, c.valueAfter);
    }
}

// Rows 0, DOCUMENT_KEYWORD_ROWS and 1000 are refused, as are operation 3 and a null request. None
// of them touches autologin.
TEST(DocumentKeywords, RequestsOutsideTheKeywordRowsAreRefused)
{
    CDocumentHost root;
    char buffer[REQUEST_TEXT_SIZE] = "yes";
    for (uint32_t index : {0u, uint32_t(DOCUMENT_KEYWORD_ROWS), 1000u}) {
        REQUESTITEM set;
        set.dwOperation = REQ_SET;
        set.dwIndex = index;
        set.dwType = TYPE_TEXT;
        set.pValue = buffer;
        EXPECT_EQ(root.OnMessage(0, reinterpret_cast<long>(&set)), 0) << index;
    }
    REQUESTITEM other;
    other.dwOperation = 3;
    other.dwIndex = Row(root, "autologin");
    other.dwType = TYPE_TEXT;
    other.pValue = buffer;
    EXPECT_EQ(root.OnMessage(0, reinterpret_cast<long>(&other)), 0);
    EXPECT_EQ(root.OnMessage(0, 0), 0);
    EXPECT_EQ(Row(root, "nosuchkeyword"), 0u);
    EXPECT_FALSE(root.GetAutologin());
}

// A command row without a handler still answers 1, but leaves a trace line.
TEST(DocumentKeywords, ACommandWithoutHandlerIsTraced)
{
    TraceCollector trace;
    CDocumentHost root;
    EXPECT_EQ(Line(root, "parameterdlg=1"), 1);
    EXPECT_TRUE(trace.contains("Not implemented parameterdlg=1"));
}

// 100000 characters are cut to TEXT_LIMIT; F3 is index 2 for GetFunctionKeyText, which counts from
// zero.
TEST(DocumentKeywords, FunctionKeyTextIsBounded)
{
    TraceCollector trace;
    CDocumentHost root;
    EXPECT_EQ(Line(root, "F3=" + std::string(100000, 'x')), 1);
    EXPECT_EQ(root.GetFunctionKeyText(2).size(), CDocumentHost::TEXT_LIMIT);
    EXPECT_EQ(GetText(root, "F3").size(), CDocumentHost::TEXT_LIMIT);
}

// The refused "maybe" posts nothing, and the accepted set posts one WM_APP_CHANGED whose lParam is
// the root's HOSTINFO base. The second pump, with a predicate that is never true, gives a stray
// extra post time to arrive before the count is checked.
TEST(DocumentKeywords, SuccessfulSetsAreAnnouncedToThePropertyWindow)
{
    CDocumentHost root;
    RecordingWindow properties;
    root.m_hPropertyWnd = &properties;
    EXPECT_EQ(Line(root, "autologin=maybe"), 0);
    EXPECT_EQ(Line(root, "autologin=yes"), 1);
    ASSERT_TRUE(pumpUntil([&] { return !properties.received.empty(); }));
    pumpUntil([] { return false; }, 50);
    ASSERT_EQ(properties.received.size(), 1u);
    EXPECT_EQ(properties.received[0].first, WM_APP_CHANGED);
    EXPECT_EQ(properties.received[0].second, reinterpret_cast<LPARAM>(static_cast<HOSTINFO*>(&root)));
}

// ScopedFixedMachine fixes the memoryinfo figures. dialoglayers and nevershowagain are set but not
// written because they are not saved rows, and "Auto" is saved as "auto".
TEST(DocumentSave, WritesTheSavedRowsInTableOrder)
{
    ScopedFixedMachine machine;
    CDocumentHost root;
    root.SetMixerBackend(std::make_unique<CNullMixer>());  // no sound card: the mixer reads 0
    for (const char* line : {"F1=changelayer=2", "autologin=yes", "bandwidth=b", "goingonline=Auto",
                             "dialoglayers=yes", "nevershowagain=1"})
        ASSERT_EQ(Line(root, line), 1) << line;
    // Without document, view and frame the rows they hold read empty or off.
    EXPECT_EQ(Saved(root, 0), "F1=changelayer=2\r\nF2=\r\nF3=\r\nF4=\r\nautologin=yes\r\nautoonline=no\r\n"
                              "bandwidth=bw\r\ncreationdate=\r\nfullscreen=no\r\ngoingonline=auto\r\ngrid=0\r\n"
                              "hidecursor=no\r\nlayeractive=\r\nlogview=0\r\nmemoryinfo=42%, 1500 M/4000 M\r\n"
                              "mixer.mute=0\r\nmixer.volume=0\r\nprojectfile=\r\ntoolbars=0\r\nui=\r\n");
    EXPECT_EQ(Saved(root, 1), "");
}

// The saved and information rows appear together in table order, with values read from the fixed
// machine and the scoped settings. A widget that is not a table gets no rows and still answers 0.
TEST(DocumentSave, PropertyListShowsSavedAndInformationRows)
{
    ScopedFixedMachine machine;
    TempProgramFolder folder;
    doctest::ScopedSettings settings(folder);
    CDocumentHost root;
    root.SetMixerBackend(std::make_unique<CNullMixer>());
    Line(root, "dialoglayers=yes");
    QTableWidget list;
    EXPECT_EQ(root.OnSaveToListCtrl(0, reinterpret_cast<long>(&list)), 0);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < list.rowCount(); ++i)
        rows.push_back({list.item(i, 0)->text().toStdString(), list.item(i, 1)->text().toStdString()});
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"F1", ""},
                        {"F2", ""},
                        {"F3", ""},
                        {"F4", ""},
                        {"autologin", "no"},
                        {"autoonline", "no"},
                        {"bandwidth", "q"},
                        {"boardtemp", "0.00 [\u00b0C]"},
                        {"changecurrentuser", ""},
                        {"changelayer", ""},
                        {"computername", "panel-7"},
                        {"creationdate", ""},
                        {"dialoglayers", "yes"},
                        {"diskspace", "1000 M,64000 M,2000 M"},
                        {"documentname", ""},
                        {"documentpath", ""},
                        {"fullscreen", "no"},
                        {"goingonline", "read"},
                        {"grid", "0"},
                        {"hidecursor", "no"},
                        {"layeractive", ""},
                        {"logview", "0"},
                        {"memoryinfo", "42%, 1500 M/4000 M"},
                        {"mixer.mute", "0"},
                        {"mixer.volume", "0"},
                        {"projectfile", ""},
                        {"toolbars", "0"},
                        {"ui", ""},
                        {"updateport", "21"},
                        {"username", "operator"},
                        {"version", ""},
                        {"watchdog", "0"},
                    }));

    QWidget notAList;
    EXPECT_EQ(root.OnSaveToListCtrl(0, reinterpret_cast<long>(&notAList)), 0);
}

// SendMessage blocks the worker until the window's thread answers, and a_WaitServing keeps this
// thread serving until done is set or 5000 passes. Row 5 is autologin, after the blank row and F1
// to F4. The second integer get answers 0 because the value is already 1.
TEST(RootWindow, AnswersRequestsFromAWorkerThread)
{
    CDocumentHost root;
    CRootWindow window(&root, RootWindowProc(root));
    ASSERT_EQ(root.m_hWnd, &window);
    Line(root, "autologin=yes");

    struct Answers {
        LRESULT found = 0, textGet = 0, firstIntGet = 0, secondIntGet = 0, root = 0, layer = 0, name = 0;
        uint32_t index = 0;
        std::string text, displayName;
        int value = 0;
    } answers;
    // Atomic, because the worker sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        REQUESTITEM request;
        request.dwOperation = REQ_FIND;
        request.pValue = const_cast<char*>("autologin");
        answers.found = SendMessage(&window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
        answers.index = request.dwIndex;
        char buffer[REQUEST_TEXT_SIZE] = {};
        request.dwOperation = REQ_GET;
        request.dwType = TYPE_TEXT;
        request.pValue = buffer;
        answers.textGet = SendMessage(&window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
        answers.text = buffer;
        request.dwType = TYPE_INT;
        request.pValue = &answers.value;
        answers.firstIntGet = SendMessage(&window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
        answers.secondIntGet = SendMessage(&window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
        answers.root = SendMessage(&window, WM_APP_GETHOSTINFO, 0, 0);
        answers.layer = SendMessage(&window, WM_APP_ACTIVELAYER, 0, 0);
        char name[DISPLAYNAME_SIZE] = {};
        answers.name = SendMessage(&window, WM_APP_DISPLAYNAME, 0, reinterpret_cast<LPARAM>(name));
        answers.displayName = name;
        done = true;
    });
    // The join happens before the ASSERT: an early return with the thread still joinable would
    // destroy it and call std::terminate, and the join also makes the worker's answers visible
    // here.
    const bool finished = a_WaitServing([&] { return done.load(); }, 5000);
    worker.join();
    ASSERT_TRUE(finished);

    EXPECT_EQ(answers.found, 1);
    EXPECT_EQ(answers.index, 5u);
    EXPECT_EQ(answers.textGet, 1);
    EXPECT_EQ(answers.text, "yes");
    EXPECT_EQ(answers.firstIntGet, 1);
    EXPECT_EQ(answers.value, 1);
    EXPECT_EQ(answers.secondIntGet, 0);
    EXPECT_EQ(answers.root, reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&root)));
    EXPECT_EQ(answers.layer, -1);
    EXPECT_EQ(answers.name, 1);
    EXPECT_EQ(answers.displayName, "doc");
}

// WM_APP_LINE hands the line to OnLoad and returns its answer; WM_APP_SAVE with no file answers 0.
TEST(RootWindow, LinesGoToTheRoot)
{
    CDocumentHost root;
    CRootWindow window(&root, RootWindowProc(root));
    const char line[] = "bandwidth=b";
    EXPECT_EQ(SendMessage(&window, WM_APP_LINE, 0, reinterpret_cast<LPARAM>(line)), 1);
    EXPECT_TRUE(root.GetBandwidth());
    EXPECT_EQ(SendMessage(&window, WM_APP_SAVE, 0, 0), 0);
}

// A global, because the log callback is a plain function pointer with no context; each test clears
// it before use.
std::vector<std::string> g_logged;

// Joins id, device, text, level and facility with '|' so that a whole entry can be compared as one
// string.
int RecordLog(long, int id, const char* device, const char* text, int level, const char* facility, int, int,
              const char*)
{
    g_logged.push_back(std::to_string(id) + "|" + device + "|" + text + "|" + std::to_string(level) + "|" + facility);
    return 1;
}

// With logging option bit 1 on, each change of state logs one entry, and the repeated online=1
// adds none. With the option off, SetOnline still changes the state but logs nothing.
TEST(DocumentOnline, ChangesStateEvenWhenNoModuleAnswers)
{
    g_logged.clear();
    CDocumentHost root;
    root.m_pfnLog = &RecordLog;
    root.m_loggingOption = [](int bit) { return bit == 1; };
    EXPECT_EQ(Line(root, "online=1"), 1);
    EXPECT_EQ(root.IsOnline(), 1u);
    EXPECT_EQ(Line(root, "online=1"), 1);
    EXPECT_EQ(Line(root, "online=0"), 1);
    EXPECT_EQ(root.IsOnline(), 0u);
    EXPECT_EQ(g_logged, (std::vector<std::string>{"2|Application|System goes Online|0|Error",
                                                  "2|Application|System goes offline|0|Error"}));

    g_logged.clear();
    root.m_loggingOption = [](int) { return false; };
    root.SetOnline(1);
    EXPECT_EQ(root.IsOnline(), 1u);
    EXPECT_TRUE(g_logged.empty());
}

// A line writes an entry of its own: the level by number or name, the text cut to what a
// console value holds; a line that does not read writes nothing.
TEST(DocumentLogEvent, WritesAUserEntryOfItsOwn)
{
    CDocumentHost root;
    root.m_pfnLog = &RecordLog;
    root.m_loggingOption = [](int) { return false; };  // the kinds of application events play no part
    struct Case {
        std::string line;
        std::vector<std::string> logged;
    };
    // 126 bytes, then a two-byte UTF-8 character, then more text; the cut drops the character
    // whole rather than splitting it.
    const std::string longText = std::string(126, 'a') + "\xC3\xA4" + "tail";
    // The level is a number from 0 to 31 or a name, with "error" giving 3. Out-of-range numbers,
    // leading zeros, unknown names, and a missing level or text are refused with 0 and log
    // nothing.
    const Case cases[] = {
        {"logevent=2,Door opened, east", {"100|Application|Door opened, east|2|user"}},
        {"logevent=error,Pump 3 failed", {"100|Application|Pump 3 failed|3|user"}},
        {"logevent=31,highest", {"100|Application|highest|31|user"}},
        {"logevent=2," + longText, {"100|Application|" + std::string(126, 'a') + "|2|user"}},
        {"logevent=32,x", {}},
        {"logevent=-1,x", {}},
        {"logevent=002,x", {}},
        {"logevent=WARN,x", {}},
        {"logevent=2,", {}},
        {"logevent=2", {}},
        {"logevent=,x", {}},
        {"logevent=", {}},
    };
    // The log is cleared for each case so that every case's expected entries stand on their own.
    for (const Case& c : cases) {
        g_logged.clear();
        EXPECT_EQ(Line(root, c.line), c.logged.empty() ? 0 : 1) << c.line;
        EXPECT_EQ(g_logged, c.logged) << c.line;
    }
}

}  // namespace

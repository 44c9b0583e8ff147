// "Kelo.INI": every keyword read, changed through the settings dialog, written and read again;
// a missing or malformed file gives the defaults; the window rectangle and logging options; who
// may open the file, and an event-log file that can not be opened yet, kept.
#include "CObjectBar.h"
#include "COutlookBar.h"
#include "CSettingsDlg.h"
#include "FileAccess.h"
#include "MainFrameFixture.h"
#include "MainFrameKeywords.h"
#include "NotPlainFile.h"
#include "NotSettingNumbers.h"
#include "OutlookLayout.h"
#include "ScopedFileSizeLimit.h"
#include "ServiceReport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

// The twelve keywords in the order they are written. Each index plus 1 is the keyword's row in the
// table, whose row 0 holds none, so 0 can mean not found.
const std::vector<std::string> kKeywordOrder = {
    "eventlogger.file", "eventlogger.filesize", "eventlogger.filter", "eventlogger.journal", "eventlogger.period",
    "ftp",              "hostrect",             "language",           "lastloadedproject",
    "logging",          "showusername",         "telnet",
};

// The text before the first '='; a line without one is kept whole, since find then returns npos.
std::vector<std::string> Keywords(const std::vector<std::string>& lines)
{
    std::vector<std::string> keywords;
    for (const std::string& line : lines)
        keywords.push_back(line.substr(0, line.find('=')));
    return keywords;
}

// Dialog controls are found by an object name equal to their numeric id, for example "1117"; the
// result is null if there is none.
QCheckBox* Check(QDialog& dialog, int id)
{
    return dialog.findChild<QCheckBox*>(QString::number(id));
}

}  // namespace

using SettingsFile = MainFrameFixture;

TEST_F(SettingsFile, TableIsSortedAndFindsEveryKeyword)
{
    EXPECT_EQ(MainFrameKeywordCount(), 13);
    const MAINFRAMEKEYWORD* table = MainFrameKeywords();
    // Comparison starts with rows 1 and 2, so rows 1 to 12 must rise strictly, which also rules
    // out duplicates; row 0 takes no part.
    for (int row = 2; row < MainFrameKeywordCount(); ++row)
        EXPECT_LT(strcmp(table[row - 1].keyword, table[row].keyword), 0) << row;
    for (size_t i = 0; i < kKeywordOrder.size(); ++i)
        EXPECT_EQ(FindMainFrameKeyword(kKeywordOrder[i].c_str()), int(i) + 1) << kKeywordOrder[i];
    // A keyword's prefix (eventlogger), a longer word (ftp2), and empty or blank text all miss,
    // and a miss is traced with the text looked up.
    for (const char* absent : {"", "zzz", "aaa", "eventlogger", "ftp2", " "})
        EXPECT_EQ(FindMainFrameKeyword(absent), 0) << absent;
    EXPECT_TRUE(trace.contains("MainFrameKeyword not found: zzz"));
}

TEST_F(SettingsFile, RoundTripThroughTheDialog)
{
    WriteSettings("eventlogger.file=Log\\kept.db\r\n"
                  "eventlogger.filesize=5000\r\n"
                  "eventlogger.filter=ERROR,WARNING\r\n"
                  "eventlogger.journal=1\r\n"
                  "eventlogger.period=3\r\n"
                  "ftp=1\r\n"
                  "hostrect=10,20,640x480\r\n"
                  "language=0x407\r\n"
                  "lastloadedproject=Projects\\a b.pn\r\n"
                  "logging=online,projectchange\r\n"
                  "showusername=1\r\n"
                  "telnet=0\r\n");
    std::vector<BOOL> stored;
    CMainFrame& made = MakeFrame();
    // The handler is set between MakeFrame and OnCreate, and the stored list stays empty until the
    // dialog is accepted.
    made.SetStoreLastProjectHandler([&](BOOL on) { stored.push_back(on); });
    ASSERT_EQ(made.OnCreate(), 0);

    // The event-log file gains a ".\\" prefix, and the filter is reordered from ERROR,WARNING to
    // WARNING,ERROR.
    EXPECT_EQ(made.GetEventLogFile(), ".\\Log\\kept.db");
    EXPECT_EQ(made.GetEventLogFileSize(), 5000);
    EXPECT_EQ(made.GetEventLogFilter(), "WARNING,ERROR");
    EXPECT_EQ(made.GetEventLogPeriod(), 3);
    EXPECT_TRUE(made.GetEventLogJournal());
    EXPECT_TRUE(made.GetFtp());
    EXPECT_EQ(made.geometry(), QRect(10, 20, 640, 480));
    EXPECT_EQ(made.GetLanguage(), 0x407);
    EXPECT_EQ(made.GetLastLoadedProject(), "Projects\\a b.pn");
    // online and projectchange give 0x2 + 0x4 = 0x6; the other cases read userchange as 0x1 and
    // applicationstart as 0x8.
    EXPECT_EQ(*made.GetLoggingFlags(), 0x6);
    EXPECT_TRUE(made.GetShowUserName());
    EXPECT_FALSE(made.GetStartWithLastProject());

    {
        CSettingsDlg dialog(&made);
        // Boxes 1128 to 1131 show the logging flags 0x1, 0x2, 0x4 and 0x8 in turn, so 0x6 checks
        // 1129 and 1130. Box 1117 is start-with-last-project and 1118 is show-user-name.
        const std::pair<int, bool> initial[] = {{1117, false}, {1128, false}, {1129, true},
                                                {1130, true},  {1131, false}, {1118, true}};
        for (auto [id, on] : initial) {
            ASSERT_NE(Check(dialog, id), nullptr) << id;
            EXPECT_EQ(Check(dialog, id)->isChecked(), on) << id;
        }
        // The new states give 0x1 + 0x4 + 0x8 = 0xD, turn on starting with the last project and
        // hide the user name.
        const std::pair<int, bool> changed[] = {{1117, true}, {1128, true}, {1129, false},
                                                {1130, true}, {1131, true}, {1118, false}};
        for (auto [id, on] : changed)
            Check(dialog, id)->setChecked(on);
        // The button named "1" accepts, and the store handler is then called once, with TRUE.
        dialog.findChild<QPushButton*>("1")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(stored, std::vector<BOOL>{TRUE});
    EXPECT_TRUE(made.GetStartWithLastProject());
    EXPECT_FALSE(made.GetShowUserName());
    EXPECT_EQ(*made.GetLoggingFlags(), 0xD);

    made.OnDestroy();
    std::vector<std::string> lines = SettingsLines();
    // All twelve keywords are written in table order, changed or not; logging 0xD is written as
    // its three words.
    EXPECT_EQ(Keywords(lines), kKeywordOrder);
    const std::map<std::string, std::string> written = {
        {"eventlogger.file", ".\\Log\\kept.db"},
        {"eventlogger.filesize", "5000"},
        {"eventlogger.filter", "WARNING,ERROR"},
        {"eventlogger.journal", "1"},
        {"eventlogger.period", "3"},
        {"ftp", "1"},
        {"hostrect", "10,20,640x480"},
        {"language", "0x407"},
        {"lastloadedproject", "Projects\\a b.pn"},
        {"logging", "userchange,projectchange,applicationstart"},
        {"showusername", "0"},
        {"telnet", "1"},
    };
    for (const auto& [keyword, value] : written)
        EXPECT_EQ(SettingsValue(keyword), value) << keyword;
    // Every line ends in CRLF: the first '\n' directly follows the first "\r".
    EXPECT_EQ(folder.read("Kelo.INI").find("\n"), folder.read("Kelo.INI").find("\r\n") + 1);
    // No temporary file is left beside the settings after the write.
    EXPECT_EQ(TemporaryFilesBeside(folder.file("Kelo.INI")), std::vector<std::string>{});

    // Read again by a new frame: the same values.
    frame.reset();
    CMainFrame& again = CreateFrame();
    EXPECT_EQ(again.GetEventLogFileSize(), 5000);
    EXPECT_EQ(again.GetEventLogFilter(), "WARNING,ERROR");
    EXPECT_EQ(again.geometry(), QRect(10, 20, 640, 480));
    EXPECT_EQ(again.GetLanguage(), 0x407);
    EXPECT_EQ(*again.GetLoggingFlags(), 0xD);
    EXPECT_FALSE(again.GetShowUserName());
    EXPECT_EQ(again.GetLastLoadedProject(), "Projects\\a b.pn");
}

TEST_F(SettingsFile, ClosingTheDialogOtherwiseChangesNothing)
{
    CMainFrame& made = CreateFrame();
    int stores = 0;
    made.SetStoreLastProjectHandler([&](BOOL) { ++stores; });
    CSettingsDlg dialog(&made);
    Check(dialog, 1118)->setChecked(true);
    Check(dialog, 1131)->setChecked(true);
    // Rejecting keeps the values as read and never calls the store handler, although boxes were
    // changed.
    dialog.reject();
    EXPECT_FALSE(made.GetShowUserName());
    EXPECT_EQ(*made.GetLoggingFlags(), 0);
    EXPECT_EQ(stores, 0);
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndTwelveLines)
{
    // With no file the frame starts from defaults and still writes all twelve keywords at exit:
    // size 10000000, period 7, every filter level, no logging, telnet 1.
    CMainFrame& made = CreateFrame();
    EXPECT_FALSE(made.GetFtp());
    EXPECT_FALSE(made.GetShowUserName());
    EXPECT_EQ(*made.GetLoggingFlags(), 0);
    EXPECT_EQ(made.GetEventLogFileSize(), 10000000);
    EXPECT_EQ(made.GetEventLogPeriod(), 7);
    EXPECT_FALSE(made.GetEventLogJournal());
    made.OnDestroy();
    EXPECT_EQ(Keywords(SettingsLines()), kKeywordOrder);
    EXPECT_EQ(SettingsValue("eventlogger.filter"), "MESSAGE,INFO,WARNING,ERROR");
    EXPECT_EQ(SettingsValue("eventlogger.journal"), "0");
    EXPECT_EQ(SettingsValue("ftp"), "0");
    EXPECT_EQ(SettingsValue("logging"), "");
    EXPECT_EQ(SettingsValue("showusername"), "0");
    EXPECT_EQ(SettingsValue("telnet"), "1");
}

// One line each; the rest of the file is read.
TEST_F(SettingsFile, MalformedLinesAreReportedAndSkipped)
{
    struct Case {
        const char* line;
        const char* traced;  // null: nothing reported
    };
    // Each bad line is traced and skipped, and reading goes on. A missing '=' or an empty keyword
    // gives Not implemented, an unknown keyword gives not found, and a value of the wrong form
    // gives Error reading line.
    const Case cases[] = {
        {"garbage without equals", "Not implemented garbage without equals"},
        {"unknown=1", "MainFrameKeyword not found: unknown"},
        {"eventlogger.filesize=abc", "Error reading line eventlogger.filesize=abc"},
        {"eventlogger.period=", "Error reading line eventlogger.period="},
        {"eventlogger.journal=yes", "Error reading line eventlogger.journal=yes"},
        {"showusername=x", "Error reading line showusername=x"},
        {"=value", "Not implemented =value"},
        {"language=zz", nullptr},
        {"\x01\x02\xff=\xfe", "Not implemented"},
    };
    std::string file;
    for (const Case& c : cases)
        file += std::string(c.line) + "\r\n";
    file += std::string(5000, 'x') + "\r\n";  // longer than a line piece
    // These lines show that what follows the bad ones still counts: journal=1 sets the flag,
    // journal=2 fails and leaves it set, and period=9 wins over the earlier empty period.
    file += "eventlogger.journal=1\r\neventlogger.journal=2\r\neventlogger.period=9\r\nshowusername=1\r\n";
    WriteSettings(file);
    CMainFrame& made = CreateFrame();
    for (const Case& c : cases) {
        if (c.traced) {
            EXPECT_TRUE(trace.contains(c.traced)) << c.line;
        }
    }
    // filesize=abc failed, so the default remains.
    EXPECT_EQ(made.GetEventLogFileSize(), 10000000);
    EXPECT_EQ(made.GetEventLogPeriod(), 9);
    EXPECT_TRUE(made.GetEventLogJournal());  // the line that does not read keeps the value
    EXPECT_TRUE(trace.contains("Error reading line eventlogger.journal=2"));
    EXPECT_TRUE(made.GetShowUserName());
}

// The event log's numbers are read whole or not at all: a line that is no number of the value
// is traced and keeps the value, whichever of the two it is.
TEST_F(SettingsFile, EventLogNumbersAreReadWholeOrKeepTheValue)
{
    // Both numbers are set before the bad line for one of them, so a read that changed either
    // value would show here.
    for (const char* keyword : {"eventlogger.filesize", "eventlogger.period"}) {
        for (const char* text : kNotSettingNumbers) {
            const std::string line = std::string(keyword) + '=' + text;
            WriteSettings("eventlogger.filesize=5000\r\neventlogger.period=3\r\n" + line + "\r\n");
            CMainFrame& made = CreateFrame();
            EXPECT_EQ(made.GetEventLogFileSize(), 5000) << line;
            EXPECT_EQ(made.GetEventLogPeriod(), 3) << line;
            EXPECT_TRUE(trace.contains("Error reading line " + line)) << line;
            frame.reset();
        }
    }
    // The edges, INT_MAX for the size and 0 for the period, read as written.
    WriteSettings("eventlogger.filesize=2147483647\r\neventlogger.period=0\r\n");
    CMainFrame& made = CreateFrame();
    EXPECT_EQ(made.GetEventLogFileSize(), 2147483647);
    EXPECT_EQ(made.GetEventLogPeriod(), 0);
}

TEST_F(SettingsFile, ValuesAsTheyAreRead)
{
    struct Case {
        const char* line;
        std::function<bool(CMainFrame&)> holds;
        const char* what;
    };
    // ftp turns on only for 1. language is read as hex with or without 0x, either case of X,
    // keeping the low 16 bits, so 0x1f0407 gives 0x0407. logging words ignore case, single letters
    // match, and empty and unknown items are skipped. Any malformed or empty hostrect gives a
    // maximised window.
    const Case cases[] = {
        {"ftp=yes", [](CMainFrame& f) { return !f.GetFtp(); }, "ftp off"},
        {"ftp=1", [](CMainFrame& f) { return f.GetFtp() == TRUE; }, "ftp on"},
        {"language=0x407", [](CMainFrame& f) { return f.GetLanguage() == 0x407; }, "0x407"},
        {"language=409", [](CMainFrame& f) { return f.GetLanguage() == 0x409; }, "409 without prefix"},
        {"language=0X1f0407", [](CMainFrame& f) { return f.GetLanguage() == 0x0407; }, "16 bits kept"},
        {"logging=Userchange,APPLICATIONSTART", [](CMainFrame& f) { return *f.GetLoggingFlags() == 0x9; }, "u a"},
        {"logging=u,,o", [](CMainFrame& f) { return *f.GetLoggingFlags() == 0x3; }, "u o"},
        {"logging=", [](CMainFrame& f) { return *f.GetLoggingFlags() == 0; }, "none"},
        {"logging=xyz,p", [](CMainFrame& f) { return *f.GetLoggingFlags() == 0x4; }, "unknown skipped"},
        {"lastloadedproject=", [](CMainFrame& f) { return f.GetLastLoadedProject().empty(); }, "empty"},
        {"showusername=0", [](CMainFrame& f) { return !f.GetShowUserName(); }, "off"},
        {"hostrect=abc", [](CMainFrame& f) { return f.isMaximized(); }, "maximised"},
        {"hostrect=", [](CMainFrame& f) { return f.isMaximized(); }, "empty maximised"},
        {"hostrect=-50,20,50x10", [](CMainFrame& f) { return f.geometry() == QRect(0, 20, 100, 100); }, "clamped"},
        {"hostrect=10,20,4294967936x480", [](CMainFrame& f) { return f.isMaximized(); }, "past an int maximised"},
        {"hostrect=10,20,640x480px", [](CMainFrame& f) { return f.isMaximized(); }, "a unit maximised"},
    };
    // A fresh file and frame for each case; frame.reset() lets the next CreateFrame start anew.
    for (const Case& c : cases) {
        WriteSettings(std::string(c.line) + "\r\n");
        CMainFrame& made = CreateFrame();
        EXPECT_TRUE(c.holds(made)) << c.line << ": " << c.what;
        frame.reset();
    }
}

TEST_F(SettingsFile, WindowRectangleIsClampedToTheVirtualScreen)
{
    struct Case {
        HOSTRECT in, out;
    };
    const Case cases[] = {
        {{-50, 20, 50, 10}, {0, 20, 100, 100}},
        {{2000, 900, 800, 600}, {1180, 900, 100, 124}},
        {{10, 10, 5000, 5000}, {10, 10, 1270, 1014}},
        {{100, 100, 800, 600}, {100, 100, 800, 600}},
    };
    for (const Case& c : cases) {
        // On a 1280x1024 screen the size rises to at least 100x100 and x to at least 0 and at most
        // 1180. Then the size is cut to the screen: 2000,900,800x600 becomes x 1180, width
        // 1280-1180=100, height 1024-900=124.
        HOSTRECT r = ClampHostRect(c.in, 1280, 1024);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
}

TEST_F(SettingsFile, MaximisedWindowWritesEmptyRectangleAndStaysMaximised)
{
    CMainFrame& made = CreateFrame();
    made.show();
    made.setWindowState(Qt::WindowMaximized);
    made.OnDestroy();
    // A maximised window writes an empty hostrect, and an empty hostrect is read back as
    // maximised.
    EXPECT_EQ(SettingsValue("hostrect"), "");
    frame.reset();
    EXPECT_TRUE(CreateFrame().isMaximized());
}

// A headless run never shows its window: the placement that a run with a display stored (larger
// than the headless screen here) is written back as it was read, not as the hidden window has it.
TEST_F(SettingsFile, WindowNeverShownKeepsTheStoredPlacement)
{
    for (const char* stored : {"100,50,1600x1000", ""}) {
        WriteSettings(std::string("hostrect=") + stored + "\r\n");
        CMainFrame& made = MakeFrame();
        // The virtual screen is set smaller than the stored 1600x1000 before OnCreate, so the
        // hidden window's placement may differ from what was stored, yet the stored text, empty
        // included, must come back.
        made.SetVirtualScreenSize(QSize(640, 480));
        ASSERT_EQ(made.OnCreate(), 0);
        made.OnDestroy();
        EXPECT_EQ(SettingsValue("hostrect"), stored);
        frame.reset();
    }
    CMainFrame& shown = CreateFrame();
    // Once shown, the window's own geometry is written.
    shown.showNormal();
    shown.setGeometry(30, 40, 500, 300);
    shown.OnDestroy();
    EXPECT_EQ(SettingsValue("hostrect"), "30,40,500x300") << "a shown window writes its own placement";
}

// A first start (no "Kelo.INI"): the window covers most of the screen and no text of the object
// bar is cut, in any of its tabs.
TEST_F(SettingsFile, FirstStartCoversTheScreenWithTheObjectBarAsWideAsItsTexts)
{
    // An extra menu file adds a tab, group and control with long names, so the widths below are
    // measured against long texts.
    folder.write("Menu/control_wide.xml",
                 "<?xml version=\"1.0\"?>\n<objectbar><objecttype name=\"Controls of the installation\">"
                 "<group name=\"Loudspeaker management\"><control class=\"Delay line with four outputs\">"
                 "<cfg>newobject=.\\Dialogs\\x.pn</cfg></control></group></objecttype></objectbar>\n");
    CMainFrame& made = CreateFrame();
    made.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&made));
    const QRect screen = made.screen()->availableGeometry();
    // At least 80 percent of the available screen in each direction, in integer arithmetic.
    EXPECT_GE(made.frameGeometry().width(), screen.width() * 8 / 10);
    EXPECT_GE(made.frameGeometry().height(), screen.height() * 8 / 10);

    COutlookBar* bar = made.GetObjectBar()->GetOutlookBar();
    const QFontMetrics metrics(bar->font());
    // A rectangle fits when its width less the room taken by other drawing is at least the text's
    // advance in the bar's font.
    const auto fits = [&](const RECT& r, int spare, const std::string& text) {
        EXPECT_GE(r.right - r.left - spare, metrics.horizontalAdvance(QString::fromStdString(text))) << text;
    };
    CObjectBarModel& model = bar->GetModel();
    ASSERT_NE(model.FindTab("Controls of the installation"), nullptr);
    for (CObjectBarTab& tab : model.GetTabs()) {
        // Each tab is made current and laid out before its rectangles are read.
        model.SetCurrentTab(&tab);
        bar->RecalcLayout();
        fits(tab.rect, 0, tab.name);
        for (const CObjectBarGroup& group : tab.groups) {
            // Group headers give up two glyph widths and items their caption offset.
            fits(group.GetHeaderRect(), 2 * outlooklayout::GLYPH_SIZE, group.name);
            for (const CObjectBarItem& item : group.items)
                fits(item.rect, outlooklayout::CAPTION_OFFSET, item.caption);
        }
    }
    EXPECT_GE(made.GetObjectBar()->width(), metrics.horizontalAdvance("Object List"));
}

// The object bar keeps the width the user dragged it to across a restart; untouched, it stores
// nothing and follows its texts.
TEST_F(SettingsFile, ObjectBarKeepsTheWidthTheUserDraggedItTo)
{
    int dragged = 0;
    {
        CMainFrame& made = CreateFrame();
        made.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&made));
        made.OnDestroy();
        // A bar the user never dragged stores no ObjectBarWidth entry.
        EXPECT_FALSE(CSettingsProfile::Contains(CSettingsProfile::SECTION, "ObjectBarWidth"));
        frame.reset();
    }
    {
        CMainFrame& made = CreateFrame();
        made.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&made));
        CObjectBar* bar = made.GetObjectBar();
        // The edge between the bar and the client area, dragged 60 pixels to the right.
        const QPoint edge((bar->geometry().right() + made.centralWidget()->geometry().left() + 1) / 2,
                          made.centralWidget()->geometry().center().y());
        dragged = bar->width() + 60;
        QWindow* window = made.windowHandle();
        // The press lands midway between the bar's right edge and the client area's left edge, and
        // the move arrives in two steps of 30 pixels; the bar must end exactly 60 pixels wider.
        QTest::mousePress(window, Qt::LeftButton, {}, edge);
        QTest::mouseMove(window, edge + QPoint(30, 0));
        QTest::mouseMove(window, edge + QPoint(60, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, edge + QPoint(60, 0));
        ASSERT_EQ(bar->width(), dragged);
        made.OnDestroy();
        frame.reset();
    }
    CMainFrame& again = CreateFrame();
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    // The third frame takes the stored width.
    EXPECT_EQ(again.GetObjectBar()->width(), dragged);
}

TEST_F(SettingsFile, UncheckingStartWithLastProjectReachesTheDocument)
{
    // A stored last project makes the frame start with the option on.
    CSettingsProfile::WriteString("Settings", "LastProject", "/x/y.pn");
    CMainFrame& made = CreateFrame();
    EXPECT_TRUE(made.GetStartWithLastProject());
    std::vector<BOOL> stored;
    made.SetStoreLastProjectHandler([&](BOOL on) {
        stored.push_back(on);
        if (!on)
            CSettingsProfile::WriteString("Settings", "LastProject", "");
    });
    CSettingsDlg dialog(&made);
    EXPECT_TRUE(Check(dialog, 1117)->isChecked());
    Check(dialog, 1117)->setChecked(false);
    // Confirming with box 1117 unchecked calls the store handler once, with FALSE, and the
    // handler's profile write is visible afterwards.
    dialog.OnOK();
    EXPECT_EQ(stored, std::vector<BOOL>{FALSE});
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "");
}

TEST_F(SettingsFile, UnwritableFileIsReportedAndKeepsTheOldOne)
{
    CMainFrame& made = CreateFrame();
    WriteSettings("ftp=1\r\n");
    {
        const ScopedFileSizeLimit full(16);  // the disk fills up under the new file
        // The new file cannot be written under the 16-byte limit: the failure is traced, the old
        // content stays byte for byte and no temporary file remains.
        made.SaveSettings();
    }
    EXPECT_TRUE(trace.contains("Kelo.INI not written: File too large"));
    EXPECT_EQ(folder.read("Kelo.INI"), "ftp=1\r\n");
    EXPECT_EQ(TemporaryFilesBeside(folder.file("Kelo.INI")), std::vector<std::string>{});
}

// What stands at "Kelo.INI.tmp", where the file was once written first, is no concern of a save:
// a pipe there is never opened, so nothing waits for a reader.
TEST_F(SettingsFile, WhatStandsAtAnOldTemporaryNameIsLeftAlone)
{
    CMainFrame& made = CreateFrame();
    // For each kind of non-regular file at Kelo.INI.tmp, a save still produces a regular Kelo.INI
    // with all keywords and leaves the object in place, with nothing written into it.
    for (NotPlainFile::Kind kind : NotPlainFile::KINDS) {
        const NotPlainFile there(folder.file("Kelo.INI.tmp"), kind);
        SCOPED_TRACE(there.Name());
        ASSERT_TRUE(there.IsMade());
        WriteSettings("ftp=1\r\n");
        made.SaveSettings();
        ASSERT_TRUE(std::filesystem::is_regular_file(folder.file("Kelo.INI")));
        EXPECT_EQ(Keywords(SettingsLines()), kKeywordOrder);
        EXPECT_TRUE(there.IsMade());
        EXPECT_EQ(there.Received(), "");
        // Removed so that the next kind can be made under the same name.
        std::filesystem::remove(folder.file("Kelo.INI.tmp"));
    }
}

// Written at the exit, the file stays open to whoever could open it before.
TEST_F(SettingsFile, WritingKeepsWhoMayOpenTheFile)
{
    const gid_t shared = GroupToShareWith();
    // Each mode is set with a shared group before the frame writes at exit, and afterwards both
    // mode and group must be unchanged.
    for (mode_t mode : {0644, 0640, 0600}) {
        SCOPED_TRACE(::testing::Message() << "mode 0" << std::oct << mode);
        WriteSettings("ftp=1\r\n");
        ASSERT_TRUE(SetAccess(folder.file("Kelo.INI"), {mode, shared}));
        CreateFrame().OnDestroy();
        frame.reset();
        EXPECT_EQ(SettingsValue("ftp"), "1");
        EXPECT_EQ(AccessOf(folder.file("Kelo.INI")), (FileAccess{mode, shared}));
    }
}

// The event-log file's folder is missing at the start (a share not mounted yet): the events go to
// the default file meanwhile, the start's report names the file that could not be opened, and the
// exit writes the name that was configured.
TEST_F(SettingsFile, AnEventLogFileThatCanNotBeOpenedYetIsToldAndKept)
{
    WriteSettings("eventlogger.file=Share\\kept.db\r\n");
    CMainFrame& made = CreateFrame();
    // The logger still has a database, opened on the default Log/event.log.
    EXPECT_NE(made.GetEventLogger()->GetDatabase(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.file("Log/event.log")));
    const std::vector<std::string> report = ServiceReport(made);
    EXPECT_TRUE(std::any_of(report.begin(), report.end(), [&](const std::string& line) {
        // The report names the configured file by its full path inside the program folder.
        return line.find(folder.file("Share/kept.db")) != std::string::npos;
    })) << ::testing::PrintToString(report);
    made.OnDestroy();
    // At exit the configured name is written in the same ".\\" form a normally read name gets.
    EXPECT_EQ(SettingsValue("eventlogger.file"), ".\\Share\\kept.db");
}

// A file named outside the program folder (a drive, the file-system root, a way up), as another
// installation's settings or a hand may name it, is not opened, as the console takes no such file
// either: the default file stands in, the start's report names the file, and the exit writes the
// name as it was configured, so that every later exit writes it the same.
TEST_F(SettingsFile, AnEventLogFileOutsideTheProgramFolderIsNotOpenedAndIsKept)
{
    // A folder beside the program folder, named three ways: an absolute path, the same path after
    // "C:" with backslashes, and a relative path climbing out with "..".
    const std::filesystem::path outside = folder.path() + "-outside";
    std::filesystem::create_directories(outside);
    std::string drive = "C:" + outside.string() + "\\x.db";
    std::replace(drive.begin(), drive.end(), '/', '\\');
    for (const std::string& name :
         {outside.string() + "/x.db", drive, "..\\" + outside.filename().string() + "\\x.db"}) {
        WriteSettings("eventlogger.file=" + name + "\r\n");
        CMainFrame& made = CreateFrame();
        EXPECT_NE(made.GetEventLogger()->GetDatabase(), nullptr) << name;
        const std::vector<std::string> report = ServiceReport(made);
        EXPECT_TRUE(std::any_of(report.begin(), report.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos;
        })) << name << ::testing::PrintToString(report);
        made.OnDestroy();
        frame.reset();
        // Nothing was created outside, and the name is written back exactly as configured, without
        // the ".\\" prefix a name inside the folder gets.
        EXPECT_FALSE(std::filesystem::exists(outside / "x.db")) << name;
        EXPECT_EQ(SettingsValue("eventlogger.file"), name);
        std::filesystem::remove(outside / "x.db");
    }
    std::filesystem::remove_all(outside);
}

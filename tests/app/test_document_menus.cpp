// The root's menu and template keywords: entries of the main menu that run lines (through the
// frame to the document), template windows, imported templates and inserted user controls.

#include "../workspace/MainFrameFixture.h"
#include "CPNDoc.h"
#include "CProjectArchive.h"
#include "CommandIds.h"
#include "../document/DocumentTestFixture.h"
#include "MainFrameMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A template's window whose object starts on layer 3 (bit 2), as the template defines it.
class ToolWindow : public doctest::PageWindow {
public:
    // The 0x4 mask is what the template tests compare against: with dialog layers on, the active
    // layer's bit is added to it, so active layer 0 gives 0x5 and active layer 4 gives 0x14.
    ToolWindow(HOSTINFO* root, QWidget* parent) : PageWindow(root, parent)
    {
        resize(60, 30);
        m_object.m_dwLayers = 0x4;
    }
};

// Factory registered for the "Tool" template: the create record's lpCreateParams carries the
// root's HOSTINFO and hwndParent the widget the window is made in.
HWND MakeToolWindow(const CREATESTRUCT& cs)
{
    return new ToolWindow(static_cast<HOSTINFO*>(cs.lpCreateParams), cs.hwndParent);
}

class MenuKeywordTest : public MainFrameFixture {
protected:
    // The window class and the template are registered before the frame and document exist, so
    // every line the tests load can name PAGEOBJ and Tool; the root object is set before the
    // command handler so inserted entries have a document to reach.
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        a_RegisterWindowClass("PAGEOBJ", doctest::CreatePageWindow);
        a_RegisterTemplate("Tool", MakeToolWindow);
        CreateFrame();
        doc = std::make_unique<CPNDoc>();
        // The handler passes only ids in the inserted range to the document and answers false for
        // every other id, leaving the frame's own commands to the frame.
        frame->SetRootObject(doc.get());
        // As the application does: inserted commands go to the document.
        frame->SetCommandHandler([this](UINT id) { return IsInsertedMenuCommand(id) && doc->OnInsertedMenuCommand(id); });
    }
    // Teardown runs in reverse: the document, and with it its objects and menu entries, goes
    // before the template and window class it was built from are unregistered, and the base
    // fixture goes last.
    void TearDown() override
    {
        doc.reset();
        a_UnregisterTemplate("Tool");
        a_UnregisterWindowClass("PAGEOBJ");
        MainFrameFixture::TearDown();
    }

    // The line's text pointer is passed to OnLoad as a long, so it is only valid during the call;
    // the result is OnLoad's answer, 1 for a line taken and 0 for one refused, as the tests read
    // it.
    long Line(const std::string& line) { return doc->OnLoad(0, reinterpret_cast<long>(line.c_str())); }

    QMenuBar* Bar() { return frame->menuBar(); }

    // Flattens the menu bar: each top-level action that opens a menu is walked with
    // CollectMenuActions, and top-level actions without a menu add nothing.
    QList<QAction*> Entries()
    {
        QList<QAction*> actions;
        for (QAction* top : Bar()->actions())
            if (top->menu())
                CollectMenuActions(*top->menu(), actions);
        return actions;
    }

    // Exact, case-sensitive match on the shown text; returns nullptr when no entry has that text,
    // which the removal tests rely on.
    QAction* Entry(const QString& text)
    {
        for (QAction* action : Entries())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Popups are found by their title as shown, so the frame's own Tools popup must be asked for
    // as "&Tools", with its mnemonic.
    QMenu* Popup(const QString& text) { return FindSubMenu(*Bar(), text); }

    // A reference to the document's map from command id to stored line, so tests can read it and
    // also fill it directly, as the full-range test does.
    std::map<int, std::string>& Commands() { return doc->MenuCommands(); }

    doctest::MessageBoxScript boxes;
    std::unique_ptr<CPNDoc> doc;
};

// The value is popup path, '*', entry name, then '=' and the line the entry runs; a path with two
// popups before the entry, as in Ostra-A*Setup*Deep, makes nested popups.
TEST_F(MenuKeywordTest, ChoosingAnInsertedEntryRunsItsLineThroughFrameAndDocument)
{
    ASSERT_EQ(Line("insertmenuitem=Tools*Backup=dialoglayers=yes"), 1);
    ASSERT_EQ(Line("insertmenuitem=Ostra-A*Setup*Deep=grid=7"), 1);
    QAction* backup = Entry("Backup");
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->parent(), Popup("&Tools")) << "joins the frame's own Tools popup";
    // The first inserted entry gets the first id of the inserted range, 16384, and the action
    // carries it as its data.
    EXPECT_EQ(backup->data().toUInt(), 16384u);
    ASSERT_NE(Entry("Deep"), nullptr);

    ASSERT_FALSE(doc->GetDialogLayers());
    // Triggering the action goes through the frame's command handler to the document, which runs
    // the stored dialoglayers=yes line.
    backup->trigger();
    EXPECT_TRUE(doc->GetDialogLayers());

    // A command id the map does not know does nothing.
    frame->OnCommand(20479);
    // 20479 is in no entry's data and not in the map, so the dialog layers flag set by the trigger
    // stays as it was.
    EXPECT_TRUE(doc->GetDialogLayers());
}

TEST_F(MenuKeywordTest, TheSameEntryKeepsOneIdAndOneLine)
{
    // Inserting the same path twice keeps one map row under the same id instead of taking a second
    // id.
    ASSERT_EQ(Line("insertmenuitem=Tools*Backup=save=y"), 1);
    ASSERT_EQ(Line("insertmenuitem=Tools*Backup=save=y"), 1);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands().at(16384), "Tools*Backup=save=y");
    // Matched as the menu shows it; the newer line replaces the stored one.
    ASSERT_EQ(Line("insertmenuitem=&tools*BACKUP=dialoglayers=yes"), 1);
    // The path is matched case-insensitively and without the '&' mnemonic, so "&tools*BACKUP"
    // finds Tools*Backup; the id stays 16384 and only the stored line changes.
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands().at(16384), "&tools*BACKUP=dialoglayers=yes");
    // Counting case-insensitively catches a second entry even if it were shown as BACKUP.
    int backups = 0;
    for (QAction* action : Entries())
        backups += action->text().compare("Backup", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(backups, 1);
}

// A, B and C take 16384, 16385 and 16386 in order; removing B frees 16385, and D takes that lowest
// free id instead of 16387.
TEST_F(MenuKeywordTest, IdsStartAt16384AndTheLowestFreeIsTaken)
{
    for (const char* item : {"A", "B", "C"})
        ASSERT_EQ(Line(std::string("insertmenuitem=Tools*") + item + "=grid=1"), 1);
    EXPECT_EQ(Entry("A")->data().toUInt(), 16384u);
    EXPECT_EQ(Entry("C")->data().toUInt(), 16386u);
    ASSERT_EQ(Line("removemenuitem=Tools*B"), 1);
    ASSERT_EQ(Line("insertmenuitem=Tools*D=grid=1"), 1);
    EXPECT_EQ(Entry("D")->data().toUInt(), 16385u);
}

TEST_F(MenuKeywordTest, WithEveryIdTakenNoEntryIsAdded)
{
    // Every id from first to last is taken with a line for another popup, so a new insert finds no
    // free id.
    for (int id = int(ID_INSERTED_MENU_FIRST); id <= int(ID_INSERTED_MENU_LAST); ++id)
        Commands()[id] = "Elsewhere*X=grid=1";
    trace.clear();
    // The line still answers 1 even though no entry is made; the refusal only shows in the trace.
    EXPECT_EQ(Line("insertmenuitem=Tools*Backup=save=y"), 1);
    EXPECT_EQ(Entry("Backup"), nullptr);
    EXPECT_EQ(Commands().size(), size_t(ID_INSERTED_MENU_LAST - ID_INSERTED_MENU_FIRST + 1));
    // The range end is never handed out as an id; only first through last are usable.
    EXPECT_FALSE(Commands().count(int(ID_INSERTED_MENU_RANGE_END)));
    EXPECT_TRUE(trace.contains("taken"));
}

TEST_F(MenuKeywordTest, RemovingForgetsTheLineAndTheEntry)
{
    ASSERT_EQ(Line("insertmenuitem=Tools*Backup=dialoglayers=yes"), 1);
    ASSERT_EQ(Line("insertmenuitem=Extra*Only=grid=3"), 1);
    // Removing names the path without a command line and returns 1 when the entry is found.
    EXPECT_EQ(Line("removemenuitem=Tools*Backup"), 1);
    EXPECT_EQ(Entry("Backup"), nullptr);
    EXPECT_FALSE(Commands().count(16384));
    // The id no longer maps to a line, so choosing it leaves dialog layers off.
    frame->OnCommand(16384);
    EXPECT_FALSE(doc->GetDialogLayers());

    // menuitem is the same command; the value may carry the command line.
    EXPECT_EQ(Line("menuitem=Extra*Only=grid=3"), 1);
    // menuitem with a command line removes the entry like removemenuitem; the Extra popup the
    // insert created goes with its last entry, while the frame's own Tools popup stays.
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Popup("Extra"), nullptr) << "the popup the line made goes with its last entry";
    ASSERT_NE(Popup("&Tools"), nullptr);

    trace.clear();
    // Removing an entry that is no longer there still answers 1 but traces the miss.
    EXPECT_EQ(Line("removemenuitem=Tools*Backup"), 1);
    EXPECT_TRUE(trace.contains("no such menu entry"));
}

TEST_F(MenuKeywordTest, BadMenuLinesAreTracedAndChangeNothing)
{
    ASSERT_EQ(Line("insertmenuitem=Tools*Keep=grid=1"), 1);
    const int entries = int(Entries().size());
    // 300 characters are used for overlong names, one for the entry and one for the popup.
    const std::string huge(300, 'x');
    const std::string cases[] = {"insertmenuitem=",
                                 "insertmenuitem=Backup=save=y",
                                 "insertmenuitem=Tools*Backup",
                                 "insertmenuitem=Tools*Backup=",
                                 "insertmenuitem=*Backup=save=y",
                                 "insertmenuitem=Tools*=save=y",
                                 "insertmenuitem=Tools**Backup=save=y",
                                 "insertmenuitem=Tools*" + huge + "=save=y",
                                 "insertmenuitem=" + huge + "*Backup=save=y",
                                 "removemenuitem=",
                                 "removemenuitem=Keep",
                                 "menuitem=Tools*"};
    // Each bad line must leave a trace and change neither the menu nor the map; only the Keep
    // entry inserted first stays, and the result is not checked here.
    for (const std::string& line : cases) {
        trace.clear();
        Line(line);
        EXPECT_FALSE(trace.lines().empty()) << line;
        EXPECT_EQ(int(Entries().size()), entries) << line;
        ASSERT_EQ(Commands().size(), 1u) << line;
    }
    // A value without any '*' is refused outright with 0, unlike other bad lines that are only
    // traced.
    EXPECT_EQ(Line("insertmenuitem=Backup=save=y"), 0) << "a malformed value is refused";
    // inserttoolbaritem is taken with 1 whatever its value.
    EXPECT_EQ(Line("inserttoolbaritem=anything at all"), 1);
}

TEST_F(MenuKeywordTest, EmptyingTheDocumentRemovesItsEntriesFromTheMenu)
{
    // Counts the frame's own entries, so the menu can be checked to return to exactly that after
    // the document empties.
    const int ownEntries = int(Entries().size());
    ASSERT_EQ(Line("insertmenuitem=Tools*Backup=save=y"), 1);
    ASSERT_EQ(Line("insertmenuitem=Extra*Sub*Deep=grid=3"), 1);
    // DeleteContents empties the map and takes out every inserted entry and every popup those
    // lines made, here Extra with its nested Sub.
    doc->DeleteContents();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Entry("Backup"), nullptr);
    EXPECT_EQ(Popup("Extra"), nullptr);
    EXPECT_EQ(int(Entries().size()), ownEntries);
    // The next project inserts afresh from the first id.
    ASSERT_EQ(Line("insertmenuitem=Tools*Backup=save=y"), 1);
    // With the map empty, the next insert takes 16384 again.
    EXPECT_EQ(Entry("Backup")->data().toUInt(), 16384u);
}

// ---- templates ----------------------------------------------------------------------------------

TEST_F(MenuKeywordTest, TemplateObjectsJoinTheActiveLayerOnlyWithDialogLayers)
{
    // Dialog layers flag, active layer (-1 for none) and the object's expected layer mask after
    // the template is made.
    struct Case {
        bool dialogLayers;
        int activeLayer;
        uint32_t layers;
    } cases[] = {{true, 0, 0x5}, {false, 0, 0x4}, {true, -1, 0x4}, {true, 4, 0x14}};
    int n = 0;
    for (const Case& c : cases) {
        doc->SetDialogLayers(c.dialogLayers);
        doc->SetActiveLayer(c.activeLayer);
        // Each case gets its own title, so the lookup finds the object just made and not one from
        // an earlier case.
        const std::string title = "Tool Window " + std::to_string(++n);
        ASSERT_EQ(Line("template=Tool \"" + title + "\""), 1) << title;
        HOSTINFO* object = a_FindHostinfo(doc.get(), title.c_str());
        ASSERT_NE(object, nullptr) << title;
        EXPECT_EQ(object->m_dwLayers, c.layers) << title;
        EXPECT_TRUE(object->m_hWnd->isVisible()) << title;
    }
    trace.clear();
    // An unknown template name is refused with 0, and the trace quotes the whole value.
    EXPECT_EQ(Line("template=NoSuch \"X\""), 0);
    EXPECT_TRUE(trace.contains("Creating Template failed: NoSuch \"X\""));
}

TEST_F(MenuKeywordTest, DialogsAreMadeHidden)
{
    // dialog= makes the template's object like template= does, but leaves its window hidden.
    ASSERT_EQ(Line("dialog=Tool \"Setup\""), 1);
    HOSTINFO* object = a_FindHostinfo(doc.get(), "Setup");
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->m_hWnd->isVisible());
    EXPECT_EQ(Line("dialog=NoSuch \"X\""), 0);
    // Both an unknown template and an empty value are refused with 0.
    EXPECT_EQ(Line("dialog="), 0);
}

TEST_F(MenuKeywordTest, ImportedTemplatesFollowThePlacementRule)
{
    // Active layer 1 is bit 0x2; it shows only on the second import, the one made at an insert
    // point.
    doc->SetActiveLayer(1);
    // With no insert point set, the line's 30,40 is used as given, the template's 0x4 layers are
    // kept and the window stays hidden with WS_CLIPSIBLINGS set.
    ASSERT_EQ(Line("importtemplate=Tool \"Meter\" 30,40 word"), 1);
    HOSTINFO* loaded = a_FindHostinfo(doc.get(), "Meter");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_rcPosition.left, 30);
    EXPECT_EQ(loaded->m_rcPosition.top, 40);
    EXPECT_EQ(loaded->m_dwLayers, 0x4u) << "loading keeps the template's layers";
    EXPECT_TRUE(loaded->m_hWnd->isHidden());
    EXPECT_TRUE(a_GetWindowStyle(loaded->m_hWnd) & WS_CLIPSIBLINGS);

    // With an insert point the line's point is offset by it: 30+100 gives 130 and 40+50 gives 90;
    // the active layer's 0x2 joins the template's 0x4 to give 0x6, and the window is shown.
    doc->SetInsertPoint(POINT{100, 50});
    ASSERT_EQ(Line("importtemplate=Tool \"Pasted\" 30,40"), 1);
    HOSTINFO* pasted = a_FindHostinfo(doc.get(), "Pasted");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->m_rcPosition.left, 130);
    EXPECT_EQ(pasted->m_rcPosition.top, 90);
    EXPECT_EQ(pasted->m_dwLayers, 0x6u);
    EXPECT_FALSE(pasted->m_hWnd->isHidden());
    // Resetting the insert point keeps later lines in this test from being offset.
    doc->ResetInsertPoint();

    trace.clear();
    EXPECT_EQ(Line("importtemplate=NoSuch \"Other\" 1,2"), 0);
    // A name without quotes is refused too, and no object named Other is made by either line.
    EXPECT_EQ(Line("importtemplate=Tool Other"), 0);
    EXPECT_TRUE(trace.contains("Template not found: NoSuch \"Other\" 1,2"));
    EXPECT_EQ(a_FindHostinfo(doc.get(), "Other"), nullptr);
}

TEST_F(MenuKeywordTest, UiShowsTheTemplateInPlaceOfTheFrame)
{
    // The frame is shown first so hiding it for a ui template can be seen through isVisible.
    frame->show();
    char buffer[REQUEST_TEXT_SIZE] = "stale";
    REQUESTITEM get;
    get.dwOperation = REQ_GET;
    // The row is found by keyword index; a get writes over the buffer, so "stale" becomes an empty
    // string while no ui template has been shown.
    get.dwIndex = uint32_t(doc->FindKeyword("ui"));
    get.dwType = TYPE_TEXT;
    get.pValue = buffer;
    doc->OnMessage(0, reinterpret_cast<long>(&get));
    EXPECT_STREQ(buffer, "");

    EXPECT_EQ(Line("ui="), 1);
    // An empty value and an unknown template both answer 1 and leave the frame as it is.
    EXPECT_EQ(Line("ui=NoSuch \"Panel\""), 1);
    EXPECT_TRUE(frame->isVisible()) << "a template that can not be opened is ignored";

    // A template that opens is shown and the frame is hidden in its place.
    ASSERT_EQ(Line("ui=Tool \"Panel\""), 1);
    HOSTINFO* panel = a_FindHostinfo(doc.get(), "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->m_hWnd->isVisible());
    EXPECT_FALSE(frame->isVisible());
}

// ---- user controls ------------------------------------------------------------------------------

TEST_F(MenuKeywordTest, UserControlLinesReachTheInsertedInstance)
{
    // Every %n in a line becomes the instance name, panel_1 for the first insert, including inside
    // a connection value, while %c is left as written.
    folder.write("User Controls/Misc/panel.pn",
                 "control=0x00000000 PAGEOBJ \"%n\" 0x50000000 5,6,100x50\r\n"
                 "%n*value=7\r\n"
                 "control=0x00000000 PAGEOBJ \"%n*Fader1\" 0x50000000 1,1,10x10\r\n"
                 "%n*Fader1*value=0\r\n"
                 "%n*Fader1*connection=%n*Knob1,%c\r\n");
    // The folder named like the control holds its files; it is copied along with the control into
    // Temp.
    folder.write("User Controls/Misc/panel/panelbkgnd.png", "PNG");
    // Active layer 2 is bit 0x4, which the inserted panel must carry.
    doc->SetActiveLayer(2);

    // The path is relative to the program folder, written with backslashes and a leading ".\\".
    ASSERT_EQ(Line("newusercontrol=.\\User Controls\\Misc\\panel.pn"), 1);
    auto* panel = dynamic_cast<doctest::PageObject*>(a_FindHostinfo(doc.get(), "panel_1"));
    auto* fader = dynamic_cast<doctest::PageObject*>(a_FindHostinfo(doc.get(), "panel_1*Fader1"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(panel->m_value, "7");
    EXPECT_EQ(fader->m_value, "0");
    EXPECT_EQ(fader->m_connection, "panel_1*Knob1,%c") << "every %n of a line is the name";
    // Placed at the insert point (the cursor) on the active layer; the point is reset after.
    EXPECT_GT(panel->m_rcPosition.left, 5);
    EXPECT_TRUE(panel->m_dwLayers & 0x4);
    // After the insert, the insert point is back at 0,0.
    EXPECT_EQ(doc->GetInsertPoint().x, 0);
    EXPECT_EQ(doc->GetInsertPoint().y, 0);
    // The control travels with the project.
    EXPECT_TRUE(fs::exists(folder.file("Temp/User Controls/panel.pn")));
    EXPECT_EQ(folder.read("Temp/User Controls/panel/panelbkgnd.png"), "PNG");
}

TEST_F(MenuKeywordTest, UserControlsOutsideTheProgramFolderAreRefused)
{
    TempProgramFolder outside;
    // The program folder is set to the fixture's folder, so every case below is judged against it.
    a_SetProgramFolder(folder.path());
    outside.write("evil.pn", "control=0x00000000 PAGEOBJ \"Evil\" 0x50000000 0,0,1x1\r\n");
    fs::create_directories(folder.file("User Controls"));
    fs::create_symlink(outside.file("evil.pn"), folder.file("User Controls/link.pn"));
    folder.write("User Controls/a*b.pn", "control=0x00000000 PAGEOBJ \"Evil\" 0x50000000 0,0,1x1\r\n");
    // Climbs from User Controls up past the program folder into the other temporary folder, using
    // that folder's name.
    const std::string escape = "newusercontrol=User Controls\\..\\..\\" + fs::path(outside.path()).filename().string() + "\\evil.pn";
    const std::string cases[] = {"newusercontrol=",
                                 escape,
                                 "newusercontrol=" + outside.file("evil.pn"),
                                 "newusercontrol=User Controls\\link.pn",
                                 "newusercontrol=User Controls\\a*b.pn"};
    // Each of these is refused with 0 and traced: empty path, escape through "..", an absolute
    // path outside, a symlink inside pointing outside, and a name with '*'.
    for (const std::string& line : cases) {
        trace.clear();
        EXPECT_EQ(Line(line), 0) << line;
        EXPECT_TRUE(trace.contains("newusercontrol refused")) << line;
    }
    EXPECT_EQ(a_FindHostinfo(doc.get(), "Evil"), nullptr);

    trace.clear();
    // A missing file inside the folder is not refused: it answers 1 and only traces that there is
    // no user control.
    EXPECT_EQ(Line("newusercontrol=User Controls\\none.pn"), 1);
    EXPECT_TRUE(trace.contains("no user control"));
}

// A user control that would take Temp past what a save can pack is refused: nothing is copied and
// none of its lines run. Temp's other file is sparse: only sizes count.
TEST_F(MenuKeywordTest, AUserControlThatWouldTakeTempPastWhatASaveCanPackIsRefused)
{
    const std::string control = "control=0x00000000 PAGEOBJ \"%n\" 0x50000000 5,6,100x50\r\n";
    folder.write("User Controls/panel.pn", control);
    // resize_file gives big.bin its size without writing its bytes, so Temp can be brought close
    // to the limit cheaply.
    folder.write("Temp/big.bin", "");
    // room is what Temp can still take before the archive limit once the control's own bytes are
    // added; one byte more than that must be refused.
    const uint64_t room = ARCHIVE_EXTRACT_LIMIT - TempFolderSize() - control.size();
    // At room + 1 the copy would pass the limit by one byte: the line answers 0, nothing is copied
    // and no panel_1 is made.
    fs::resize_file(folder.file("Temp/big.bin"), room + 1);
    EXPECT_EQ(Line("newusercontrol=User Controls\\panel.pn"), 0);
    EXPECT_TRUE(trace.contains("newusercontrol refused (Temp would unpack to more than 1073741824 bytes)"));
    EXPECT_EQ(a_FindHostinfo(doc.get(), "panel_1"), nullptr);
    EXPECT_FALSE(fs::exists(folder.file("Temp/User Controls/panel.pn")));

    // At exactly room the copy fits: Temp ends at the limit and the line answers 1.
    fs::resize_file(folder.file("Temp/big.bin"), room);
    EXPECT_EQ(Line("newusercontrol=User Controls\\panel.pn"), 1);
    EXPECT_NE(a_FindHostinfo(doc.get(), "panel_1"), nullptr);
    // The copy replaces the one before: inserting it again still fits.
    EXPECT_EQ(Line("newusercontrol=User Controls\\panel.pn"), 1);
}

TEST_F(MenuKeywordTest, AUserControlThatInsertsItselfStops)
{
    // The control's second line inserts the same control again while it is still running.
    folder.write("User Controls/self.pn", "%n*value=1\r\nnewusercontrol=User Controls\\self.pn\r\n");
    // The inner insert is refused with a trace, the outer one still answers 1, and the insert
    // point is reset afterwards.
    EXPECT_EQ(Line("newusercontrol=User Controls\\self.pn"), 1);
    EXPECT_TRUE(trace.contains("self.pn not run: it is being run already"));
    EXPECT_EQ(doc->GetInsertPoint().x, 0);
}

TEST(MenuKeywordsWithoutFrame, InsertMenuItemRecordsNothing)
{
    // The folder is declared before the settings that use it, and all three outlive the document.
    TempProgramFolder folder;
    doctest::ScopedSettings settings(folder);
    TraceCollector trace;
    CPNDoc doc;
    // No main frame exists here, so there is no menu for an inserted entry.
    ASSERT_EQ(g_pMainFrame, nullptr);
    const std::string line = "insertmenuitem=Tools*Backup=save=y";
    // The line still answers 1, but the map stays empty and the trace says there is no main menu.
    EXPECT_EQ(doc.OnLoad(0, reinterpret_cast<long>(line.c_str())), 1);
    EXPECT_TRUE(doc.MenuCommands().empty());
    EXPECT_TRUE(trace.contains("no main menu"));
}

}  // namespace

// Menu entries by popup path, the template registry and the windows made from templates, and
// user controls copied into the project.

#include "KeloMenu.h"
#include "PlainFile.h"
#include "TestObjects.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- menus ------------------------------------------------------------------------------------

QMenu* Popup(QWidget* parent, const QString& title)
{
    // Returns the submenu of the first action on parent whose text equals title exactly,
    // accelerator ampersand included, so the frame's popup must be looked up as "&Tools"; nullptr
    // when there is no such popup, which tests use to check that a popup was removed.
    for (QAction* action : parent->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Counts each action in menu and, recursively, the actions of each submenu, so a popup counts once
// plus its contents; the fixture's bar alone gives 2, the Tools popup and its one entry.
int CountActions(QWidget* menu)
{
    int count = 0;
    for (QAction* action : menu->actions()) {
        ++count;
        if (action->menu())
            count += CountActions(action->menu());
    }
    return count;
}

// A menu bar as the main frame builds it: a "&Tools" popup with one entry of its own.
class MenuTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from a bar with one popup holding one entry, the
    // frame's own.
    void SetUp() override
    {
        QMenu* tools = bar.addMenu("&Tools");
        // The id is kept in the action's data; a_FindMenuItem reports it, as the lookup expecting
        // 32788 shows.
        tools->addAction("Project &Information")->setData(32788);
    }
    QMenuBar bar;
    // Tests clear it before a call and check afterwards that the call left trace lines.
    TraceCollector trace;
};

TEST_F(MenuTest, EntriesJoinExistingPopupsAndMatchIgnoringAccelerators)
{
    ASSERT_TRUE(a_AddMenuItem(&bar, 16384, "Tools", "Backup"));
    // '*' separates popup levels; the missing popups Sub and Deep are made under the existing
    // Tools popup.
    ASSERT_TRUE(a_AddMenuItem(&bar, 16385, "Tools*Sub*Deep", "Run"));
    // One top-level action means "Tools" matched the existing "&Tools" rather than making a second
    // popup.
    EXPECT_EQ(bar.actions().size(), 1) << "no second Tools popup";
    QMenu* tools = Popup(&bar, "&Tools");
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(Popup(tools, "Sub"), nullptr);
    ASSERT_NE(Popup(Popup(tools, "Sub"), "Deep"), nullptr);

    // Lookup ignores case and the '&' accelerator marker in both the path and the entry text.
    EXPECT_EQ(a_FindMenuItem(&bar, "TOOLS", "backup"), 16384u);
    EXPECT_EQ(a_FindMenuItem(&bar, "&Tools*sub*Deep", "Run"), 16385u);
    EXPECT_EQ(a_FindMenuItem(&bar, "Tools", "Project Information"), 32788u);
    EXPECT_EQ(a_FindMenuItem(&bar, "Tools", "Nothing"), 0u);
    EXPECT_EQ(a_FindMenuItem(&bar, "Other", "Backup"), 0u);
    // Deep is a popup under Sub, not an entry, so looking it up as an item gives 0.
    EXPECT_EQ(a_FindMenuItem(&bar, "Tools*Sub", "Deep"), 0u) << "a popup is no entry";

    // Adding an entry that exists gives it the new id instead of a twin.
    ASSERT_TRUE(a_AddMenuItem(&bar, 16390, "tools", "BACKUP"));
    EXPECT_EQ(a_FindMenuItem(&bar, "Tools", "Backup"), 16390u);
    // Tools now holds Project Information, Sub and Backup, three actions, so re-adding Backup
    // changed the existing entry instead of adding one.
    EXPECT_EQ(tools->actions().size(), 3);
}

TEST_F(MenuTest, TriggeringANestedEntryReachesTheBarWithItsId)
{
    ASSERT_TRUE(a_AddMenuItem(&bar, 16400, "Extra*Nested", "Go"));
    std::vector<UINT> ids;
    // The bar's triggered signal also receives actions from nested submenus; the handler reads the
    // id back from the action's data.
    QObject::connect(&bar, &QMenuBar::triggered, [&ids](QAction* action) { ids.push_back(action->data().toUInt()); });
    // front() is the single entry "Go" in the popup Extra*Nested that the add just made.
    QAction* go = Popup(Popup(&bar, "Extra"), "Nested")->actions().front();
    go->trigger();
    EXPECT_EQ(ids, std::vector<UINT>{16400u});
}

TEST_F(MenuTest, RemovingTakesAddedPopupsThatEmptiedButNotTheFramesOwn)
{
    ASSERT_TRUE(a_AddMenuItem(&bar, 16384, "Tools*Sub", "One"));
    ASSERT_TRUE(a_AddMenuItem(&bar, 16385, "Extra", "Two"));
    ASSERT_TRUE(a_AddMenuItem(&bar, 16386, "Extra", "Three"));

    // Removing One empties Sub, which a_AddMenuItem made, so Sub goes with it; Tools keeps only
    // its original entry.
    EXPECT_TRUE(a_RemoveMenuItem(&bar, "Tools*Sub", "One"));
    QMenu* tools = Popup(&bar, "&Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(Popup(tools, "Sub"), nullptr);
    EXPECT_EQ(tools->actions().size(), 1);

    EXPECT_TRUE(a_RemoveMenuItem(&bar, "Extra", "Two"));
    EXPECT_NE(Popup(&bar, "Extra"), nullptr) << "still holds Three";
    EXPECT_TRUE(a_RemoveMenuItem(&bar, "extra", "three"));
    EXPECT_EQ(Popup(&bar, "Extra"), nullptr);
    // The entry and its popup are already gone, so a second removal finds nothing and returns
    // false.
    EXPECT_FALSE(a_RemoveMenuItem(&bar, "Extra", "Three"));

    // The frame's own entry goes when asked, its popup stays.
    EXPECT_TRUE(a_RemoveMenuItem(&bar, "Tools", "Project Information"));
    // Tools came from the frame, not from a_AddMenuItem, so it stays even though it is now empty.
    EXPECT_NE(Popup(&bar, "&Tools"), nullptr);
}

// The menu a frame hands on takes menu bars and popup menus only: a window that is no menu does
// not become one.
static_assert(!std::is_convertible_v<QWidget*, KeloMenu>);
// Bars and popup menus both convert implicitly to KeloMenu, which lets the tests pass &bar
// directly.
static_assert(std::is_convertible_v<QMenuBar*, KeloMenu> && std::is_convertible_v<QMenu*, KeloMenu>);

TEST_F(MenuTest, BadArgumentsAreTracedAndChangeNothing)
{
    // One character over the limit, so it is rejected both as entry text and as a path.
    const std::string longText(MENU_TEXT_LIMIT + 1, 'x');
    struct Case {
        KeloMenu menu;
        UINT id;
        const char* path;
        const char* item;
    } cases[] = {
        {nullptr, 16384, "Tools", "A"},        {&bar, 0, "Tools", "A"},
        {&bar, 16384, "", "A"},                {&bar, 16384, nullptr, "A"},
        {&bar, 16384, "Tools**Sub", "A"},      {&bar, 16384, "Tools*", "A"},
        {&bar, 16384, "Tools", ""},            {&bar, 16384, "Tools", nullptr},
        {&bar, 16384, "Tools", longText.c_str()}, {&bar, 16384, longText.c_str(), "A"},
    };
    // Counts all actions before the bad calls, so a rejected call that still made a popup shows in
    // the final comparison.
    const int before = CountActions(&bar);
    for (const Case& c : cases) {
        trace.clear();
        // Each case has one bad argument: a null menu, id 0, an empty or null path, an empty path
        // segment from "**" or a trailing '*', an empty or null entry, or over-long text.
        EXPECT_FALSE(a_AddMenuItem(c.menu, c.id, c.path, c.item)) << (c.path ? c.path : "(null)");
        EXPECT_FALSE(trace.lines().empty());
        // The same arguments must also fail lookup and removal, not only addition.
        EXPECT_EQ(a_FindMenuItem(c.menu, c.path, c.item), 0u);
        EXPECT_FALSE(a_RemoveMenuItem(c.menu, c.path, c.item));
    }
    EXPECT_EQ(CountActions(&bar), before);
}

TEST_F(MenuTest, TextsAreWindows1252)
{
    // Texts are given as Windows-1252 bytes and converted for Qt, so they are not read as UTF-8.
    ASSERT_TRUE(a_AddMenuItem(&bar, 16384, "Werkzeug\xe4", "Kosten \x80"));
    QMenu* popup = Popup(&bar, QString::fromUtf8("Werkzeug\u00e4"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().front()->text(), QString::fromUtf8("Kosten \u20ac"));
    // The case-insensitive match also covers a character outside ASCII, here given with a
    // different case in the path.
    EXPECT_EQ(a_FindMenuItem(&bar, "WERKZEUG\xc4", "kosten \x80"), 16384u);
}

// ---- templates --------------------------------------------------------------------------------

// A template's window; with an object it answers the object protocol.
class TemplateWindow : public QWidget, public CObjectWindow {
public:
    // CObjectWindow(this) makes the widget its own window handle; with withObject it owns a
    // TestObject, which it hands out on WM_APP_GETHOSTINFO.
    TemplateWindow(QWidget* parent, bool withObject) : QWidget(parent), CObjectWindow(this)
    {
        // The fixed 50x20 size is what the import test expects the object's rectangle to span.
        resize(50, 20);
        if (withObject)
            m_object = std::make_unique<TestObject>("");
    }
    ~TemplateWindow() override
    {
        // Removes the object from its parent's table only if the entry under its name is this very
        // object, so destroying one window never drops a same-named object entered by another.
        if (m_object && m_object->m_pParent && a_FindHostinfo(m_object->m_pParent, m_object->GetName()) == m_object.get())
            a_RemoveHostinfo(m_object->m_pParent, m_object.get());
    }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        // Without an object the returned pointer is null, which is how a plain window reports
        // having no object.
        return message == WM_APP_GETHOSTINFO ? reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(m_object.get())) : 0;
    }
    std::unique_ptr<TestObject> m_object;
};

// Holds the CREATESTRUCT of the latest factory call, so tests can check the class name, title and
// create parameter passed.
CREATESTRUCT g_lastCreate;

HWND MakeObjectWindow(const CREATESTRUCT& cs)
{
    g_lastCreate = cs;
    return new TemplateWindow(cs.hwndParent, true);
}

HWND MakePlainWindow(const CREATESTRUCT& cs)
{
    g_lastCreate = cs;
    return new TemplateWindow(cs.hwndParent, false);
}

// Registered as "Broken" to check that a factory returning no window makes loading fail with a
// trace.
HWND MakeNothing(const CREATESTRUCT&) { return nullptr; }

class TemplateTest : public ::testing::Test {
protected:
    // Each test registers the three templates and TearDown unregisters them, because the registry
    // outlives a single test.
    void SetUp() override
    {
        ASSERT_TRUE(a_RegisterTemplate("ObjectTool", MakeObjectWindow));
        ASSERT_TRUE(a_RegisterTemplate("PlainTool", MakePlainWindow));
        ASSERT_TRUE(a_RegisterTemplate("Broken", MakeNothing));
        // The root's window is page, a child of frame; loaded windows are expected under frame and
        // imported ones under page.
        root.m_hWnd = &page;
        g_lastCreate = CREATESTRUCT{};
    }
    void TearDown() override
    {
        for (const char* name : {"ObjectTool", "PlainTool", "Broken"})
            a_UnregisterTemplate(name);
    }
    // Owning the returned window deletes it at the end of the test, which also runs
    // TemplateWindow's table clean-up.
    std::unique_ptr<QWidget> Own(HWND window) { return std::unique_ptr<QWidget>(window); }
    HOSTINFO* ObjectOf(HWND window)
    {
        // Asks the window for its object with the same message the framework uses; null for plain
        // windows.
        return reinterpret_cast<HOSTINFO*>(SendMessage(window, WM_APP_GETHOSTINFO, 0, 0));
    }

    TempProgramFolder folder;
    TraceCollector trace;
    TestRoot root;
    QWidget frame;
    QWidget page{&frame};
};

TEST_F(TemplateTest, RegistryRefusesTwinsAndForgetsUnregistered)
{
    // Names compare without case, so "objecttool" is a twin of "ObjectTool" and is refused.
    EXPECT_FALSE(a_RegisterTemplate("objecttool", MakePlainWindow));
    EXPECT_FALSE(a_RegisterTemplate("", MakePlainWindow));
    EXPECT_FALSE(a_RegisterTemplate("Other", nullptr));
    EXPECT_TRUE(a_UnregisterTemplate("PLAINTOOL"));
    // Unregistering ignores case too; the name is gone after the first call, so the second fails
    // and loading it is traced.
    EXPECT_FALSE(a_UnregisterTemplate("PlainTool"));
    EXPECT_EQ(a_LoadTemplate(&root, "PlainTool \"Title\""), nullptr);
    EXPECT_TRUE(trace.contains("Template not found: PlainTool"));
}

TEST_F(TemplateTest, LoadTemplateMakesAnOwnedWindowAndEntersItsObjectUnderTheTitle)
{
    // A definition is a template name, matched without case, optionally followed by a quoted
    // title.
    auto window = Own(a_LoadTemplate(&root, "objecttool \"Event Scheduler\""));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_lastCreate.className, "ObjectTool");
    EXPECT_EQ(g_lastCreate.name, "Event Scheduler");
    EXPECT_EQ(g_lastCreate.lpCreateParams, &root);
    EXPECT_TRUE(window->isWindow());
    // frame is the top-level window of page, the root's window.
    EXPECT_EQ(window->parentWidget(), &frame) << "owned by the root's top-level window";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(a_FindHostinfo(&root, "Event Scheduler"), ObjectOf(window.get()));

    // Without a title the template's name is the title; a second one takes a free name.
    auto second = Own(a_LoadTemplate(&root, "ObjectTool"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_lastCreate.name, "ObjectTool");
    auto third = Own(a_LoadTemplate(&root, "ObjectTool"));
    ASSERT_NE(third, nullptr);
    // The second load took the name "ObjectTool", so the third is entered under another free name.
    EXPECT_STRNE(ObjectOf(third.get())->GetName(), "ObjectTool");
    EXPECT_EQ(a_FindHostinfo(&root, ObjectOf(third.get())->GetName()), ObjectOf(third.get()));

    // a_CreateDialog uses the same registry; the plain template's window is likewise left hidden.
    auto dialog = Own(a_CreateDialog(1, &root, "PlainTool \"Settings\""));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(TemplateTest, NamesAreLookedUpInTheRegistryOnly)
{
    // A real definition file exists, yet names shaped like paths must not reach it: only
    // registered names load, and a registered factory that returns nothing fails as well.
    folder.write("Dialogs/Tool.pn", "control=0x0 PAGEOBJ \"x\" 0x0 0,0,1x1\r\n");
    const char* definitions[] = {"Dialogs\\Tool.pn \"T\"", ".\\Dialogs\\Tool \"T\"", "/etc/passwd \"T\"",
                                 "..\\..\\x \"T\"", "NoSuch \"T\"", "Broken \"T\""};
    for (const char* definition : definitions) {
        trace.clear();
        EXPECT_EQ(a_LoadTemplate(&root, definition), nullptr) << definition;
        EXPECT_FALSE(trace.lines().empty()) << definition;
    }
    // No failed load leaves an object in the root's table.
    EXPECT_EQ(root.table.GetCount(), 0u);
}

TEST_F(TemplateTest, ImportPlacesAHiddenChildObjectAtItsPosition)
{
    // An import definition is a name, a quoted title and an x,y position; the text after the
    // position does not stop the import.
    auto window = Own(a_ImportTemplate(0, &root, "ObjectTool \"Fader\" 30,40 leftover"));
    ASSERT_NE(window, nullptr);
    // Unlike a load, an import's window is a child of the root's own window.
    EXPECT_EQ(window->parentWidget(), &page);
    EXPECT_EQ(window->pos(), QPoint(30, 40));
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(a_GetWindowStyle(window.get()) & WS_CHILD);
    HOSTINFO* object = a_FindHostinfo(&root, "Fader");
    ASSERT_EQ(object, ObjectOf(window.get()));
    EXPECT_EQ(object->m_rcPosition.left, 30);
    EXPECT_EQ(object->m_rcPosition.top, 40);
    // The rectangle is the position plus the window's size: 30+50=80 and 40+20=60.
    EXPECT_EQ(object->m_rcPosition.right, 80);
    EXPECT_EQ(object->m_rcPosition.bottom, 60);

    // A taken name gives a free one; the first object keeps its own.
    auto twin = Own(a_ImportTemplate(0, &root, "ObjectTool \"Fader\" -5,7"));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(a_FindHostinfo(&root, "Fader"), object);
    EXPECT_STRNE(ObjectOf(twin.get())->GetName(), "Fader");
    // Negative coordinates are accepted.
    EXPECT_EQ(ObjectOf(twin.get())->m_rcPosition.left, -5);

    // Nothing shows a window without an object but the import itself.
    auto plain = Own(a_ImportTemplate(0, &root, "PlainTool \"Label\" 1,2"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isHidden());
}

TEST_F(TemplateTest, MalformedImportsAreTracedAndMakeNothing)
{
    // HOSTINFO_NAME_SIZE characters leave no room for a terminator, so this title is one character
    // too long.
    const std::string longName(HOSTINFO_NAME_SIZE, 'n');
    const std::string tooLong = "ObjectTool \"" + longName + "\" 1,2";
    // Each definition breaks one part: empty text, no title or position, an unquoted or unclosed
    // title, an empty title, no name, a single number, a wrong separator, a non-number, a number
    // out of range, an unknown template, an over-long title.
    const char* definitions[] = {"",
                                 "ObjectTool",
                                 "ObjectTool Fader 1,2",
                                 "ObjectTool \"Fader 1,2",
                                 "ObjectTool \"\" 1,2",
                                 "\"Fader\" 1,2",
                                 "ObjectTool \"Fader\"",
                                 "ObjectTool \"Fader\" 1",
                                 "ObjectTool \"Fader\" 1;2",
                                 "ObjectTool \"Fader\" x,2",
                                 "ObjectTool \"Fader\" 99999999999,2",
                                 "Unknown \"Fader\" 1,2",
                                 tooLong.c_str()};
    for (const char* definition : definitions) {
        trace.clear();
        EXPECT_EQ(a_ImportTemplate(0, &root, definition), nullptr) << definition;
        EXPECT_FALSE(trace.lines().empty()) << definition;
    }
    EXPECT_EQ(a_ImportTemplate(0, &root, nullptr), nullptr);
    EXPECT_EQ(root.table.GetCount(), 0u);
    // No failed import leaves a child window on the page.
    EXPECT_TRUE(page.children().isEmpty());
}

// ---- user controls ----------------------------------------------------------------------------

TEST(UserControl, DefinitionAndPictureFolderAreCopiedIntoTheProjectWithoutLinks)
{
    TempProgramFolder folder;
    TraceCollector trace;
    TempProgramFolder outside;  // another tree the copy must never reach into
    outside.write("secret.txt", "secret");
    // User controls are copied into "Temp/User Controls" under this folder.
    a_SetProgramFolder(folder.path());

    folder.write("User Controls/Misc/panel.pn", "control=...\r\n");
    folder.write("User Controls/Misc/panel/panelbkgnd.png", "PNG");
    folder.write("User Controls/Misc/panel/sub/more.png", "PNG2");
    // A symbolic link inside the picture folder, pointing into the other tree.
    fs::create_symlink(outside.file("secret.txt"), folder.file("User Controls/Misc/panel/link.png"));

    EXPECT_EQ(a_AddUserControl(nullptr, folder.file("User Controls/Misc/panel.pn").c_str()), nullptr);
    EXPECT_EQ(folder.read("Temp/User Controls/panel.pn"), "control=...\r\n");
    EXPECT_EQ(folder.read("Temp/User Controls/panel/panelbkgnd.png"), "PNG");
    EXPECT_EQ(folder.read("Temp/User Controls/panel/sub/more.png"), "PNG2");
    // symlink_status looks at the entry itself, so this holds only if nothing at all, not even a
    // link, was made under that name.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file("Temp/User Controls/panel/link.png"))));

    // Again from the project's own copy: nothing to do, nothing lost.
    EXPECT_EQ(a_AddUserControl(nullptr, folder.file("Temp/User Controls/panel.pn").c_str()), nullptr);
    EXPECT_EQ(folder.read("Temp/User Controls/panel.pn"), "control=...\r\n");
    EXPECT_EQ(folder.read("Temp/User Controls/panel/panelbkgnd.png"), "PNG");

    // A missing file or a "User Controls" that leads out of Temp copies nothing.
    trace.clear();
    EXPECT_EQ(a_AddUserControl(nullptr, folder.file("User Controls/none.pn").c_str()), nullptr);
    EXPECT_EQ(a_AddUserControl(nullptr, nullptr), nullptr);
    fs::remove_all(folder.file("Temp/User Controls"));
    // The destination folder becomes a link into the other tree; the copy must write nothing
    // there.
    fs::create_directory_symlink(outside.path(), folder.file("Temp/User Controls"));
    EXPECT_EQ(a_AddUserControl(nullptr, folder.file("User Controls/Misc/panel.pn").c_str()), nullptr);
    EXPECT_FALSE(fs::exists(outside.file("panel.pn")));
    // The three failing calls above leave at least three trace lines between them.
    EXPECT_GE(trace.lines().size(), 3u);
}

// A copy into the project holds no more than its reader reads: a definition larger than the bound
// of text is not copied, nor are its pictures; a picture larger than the picture reader's bound is
// left out. Nothing is read of either (sparse files).
TEST(UserControl, WhatItsReaderWouldRefuseIsNotCopied)
{
    TempProgramFolder folder;
    TraceCollector trace;
    a_SetProgramFolder(folder.path());
    // truncate extends the empty file to size without writing any data, so even very large sizes
    // take no disk space.
    const auto sparse = [&](const std::string& name, off_t size) {
        folder.write(name, "");
        ASSERT_EQ(truncate(folder.file(name).c_str(), size), 0);
    };
    // 4LL << 30 is 4294967296 bytes, above the bound for a definition.
    sparse("User Controls/big.pn", 4LL << 30);
    folder.write("User Controls/big/small.png", "PNG");
    folder.write("User Controls/panel.pn", "control=...\r\n");
    folder.write("User Controls/panel/small.png", "PNG");
    sparse("User Controls/panel/huge.png", off_t(PICTURE_READ_BOUND) + 1);

    EXPECT_EQ(a_AddUserControl(nullptr, folder.file("User Controls/big.pn").c_str()), nullptr);
    // The big definition's small picture is not copied either, so the destination stays empty.
    EXPECT_TRUE(fs::is_empty(folder.file("Temp/User Controls")));
    EXPECT_TRUE(trace.contains("can not copy " + folder.file("User Controls/big.pn") + ": File too large"));

    EXPECT_EQ(a_AddUserControl(nullptr, folder.file("User Controls/panel.pn").c_str()), nullptr);
    EXPECT_EQ(folder.read("Temp/User Controls/panel.pn"), "control=...\r\n");
    EXPECT_EQ(folder.read("Temp/User Controls/panel/small.png"), "PNG");
    // Only the oversized picture is left out; the rest of the folder is copied.
    EXPECT_FALSE(fs::exists(folder.file("Temp/User Controls/panel/huge.png")));
}

// The copy is made from the file that was opened, whatever its name holds by then: a pipe there
// neither blocks the copy nor ends in it. The file is read from its start afterwards as before.
TEST(UserControl, TheCopyIsMadeFromTheOpenFile)
{
    TempProgramFolder folder;
    TraceCollector trace;
    a_SetProgramFolder(folder.path());
    folder.write("User Controls/panel.pn", "control=...\r\n");
    const std::string path = folder.file("User Controls/panel.pn");
    // Opened before its name is reused, so the descriptor refers to the original file.
    const UniqueFd file = OpenPlainFile(path.c_str());
    ASSERT_TRUE(file.IsOpen());
    fs::rename(path, folder.file("User Controls/earlier.pn"));
    // The open file keeps its contents under a new name, and a FIFO now holds the old name;
    // opening the path by name would block.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);

    EXPECT_EQ(a_AddUserControl(nullptr, path.c_str(), file.Get()), nullptr);
    EXPECT_EQ(folder.read("Temp/User Controls/panel.pn"), "control=...\r\n");
    char text[32] = {};
    // Reading returns all 13 bytes from offset 0, so the copy left the file position at the start.
    EXPECT_EQ(read(file.Get(), text, sizeof text - 1), 13);
    EXPECT_STREQ(text, "control=...\r\n");
}

}  // namespace

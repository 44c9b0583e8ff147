// Saving a selected group as a user control from a real document and view, and inserting the
// saved control again with "newusercontrol".
#include "../document/DocumentTestFixture.h"
#include "CPNView.h"
#include "CTextboxObject.h"
#include "CViewScroller.h"
#include "NotPlainFile.h"
#include "PythonInterpreter.h"
#include "RunProgram.h"
#include "TestSupport.h"
#include "WindowFunctions.h"

#include <QImage>
#include <QTest>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

// An inserted user control: its "control" lines make children named "<panel>*<name>", as a
// panel window does.
class PanelObject : public HOSTINFO {
public:
    // The line arrives as a pointer cast to long. A bitmap line is stored. For a control line, the
    // panel's name and "*" are put after the first quote, so "A" inside Desk_1 becomes "Desk_1*A",
    // with this window as parent. Any other line returns 0.
    long OnLoad(UINT, long line) override
    {
        const char* text = reinterpret_cast<const char*>(line);
        std::string keyword, value;
        if (!a_GetKeyword(text, keyword) || !a_GetParameter(text, value))
            return 0;
        if (keyword == "bitmap") {
            m_bitmap = value;
            return 1;
        }
        if (keyword != "control")
            return 0;
        const size_t quote = value.find('"');
        if (quote == std::string::npos)
            return 0;
        value.insert(quote + 1, std::string(GetName()) + "*");
        return a_CreateControl(0, a_FindRootHostinfo(this), m_hWnd, value.c_str()) != nullptr;
    }
    std::string m_bitmap;
};

HWND CreatePanelWindow(const CREATESTRUCT& cs)
{
    // The factory registered for the class "PANEL"; lpCreateParams carries the HOSTINFO of the
    // object being created.
    return new doctest::HostWindow<PanelObject>(static_cast<HOSTINFO*>(cs.lpCreateParams), cs.hwndParent);
}

constexpr char LIBRARY_FOLDER[] = "Miscellaneous User Controls";

class UserControlExport : public doctest::DocumentTest {
protected:
    // The current user and the selected layer are set before the view exists; objects are put on
    // layer bit 0 before OnInitialUpdate so the view shows them; the hook replaces the save dialog
    // and counts its calls.
    void SetUp() override
    {
        DocumentTest::SetUp();
        a_RegisterWindowClass("PANEL", CreatePanelWindow);
        Load("password=Administrator,,1");
        ASSERT_TRUE(Doc().GetUserTable().SetCurrentUser("Administrator"));
        Load("layer=1,Main,,0x0000ff,,");
        Doc().GetLayerList().SelectLayer(0, false);
        m_view = new CPNView(&Doc(), &Doc().GetLayerList());
        m_scroller = std::make_unique<CViewScroller>(m_view);
        m_scroller->resize(600, 400);
        m_scroller->show();
        Load(doctest::Control("A", "100,100,40x40"));
        Load(doctest::Control("B", "200,150,40x40"));
        // Far lies outside any selection and is reached only through A's connection, so it tests
        // the %c placeholder.
        Load(doctest::Control("Far", "500,500,10x10"));
        Load("A*value=7");
        Load("A*connection=B,Far");
        // The textbox is declared 1x1, but its real position comes from its text; the first test
        // asserts that it reaches left of 99.
        Load("textbox=0 40,120,1x1 ff \"Hall\" DejaVu Sans,12");
        for (HOSTINFO* object : Objects())
            object->m_dwLayers = 1u << 0;
        m_view->OnInitialUpdate();
        m_view->SetSaveUserControlHook([this](CPNView&, std::string& name, std::string& category) {
            ++m_dialogs;
            name = "Desk";
            category = LIBRARY_FOLDER;
            return true;
        });
    }
    void TearDown() override
    {
        // The scroller owns the view, so it goes first, before the window class and the document
        // it uses.
        m_scroller.reset();
        a_UnregisterWindowClass("PANEL");
        DocumentTest::TearDown();
    }

    std::vector<HOSTINFO*> Objects()
    {
        std::vector<HOSTINFO*> objects;
        for (auto* entry = Doc().GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
            objects.push_back(entry->value);
        return objects;
    }
    HOSTINFO* Textbox()
    {
        for (HOSTINFO* object : Objects())
            if (object->m_dwPlacedKind == CTextboxObject::KIND)
                return object;
        return nullptr;
    }
    void Select(std::initializer_list<HOSTINFO*> objects)
    {
        for (HOSTINFO* object : objects)
            m_view->SelectObject(object);
    }
    std::string Library(const std::string& name) const
    {
        return m_folder.file(std::string("User Controls/") + LIBRARY_FOLDER + "/" + name);
    }

    CPNView* m_view = nullptr;  // owned by the scroller
    std::unique_ptr<CViewScroller> m_scroller;
    int m_dialogs = 0;
};

TEST_F(UserControlExport, SavedGroupIsInsertedAgainWithItsPlacesAndConnections)
{
    HOSTINFO* textbox = Textbox();
    ASSERT_NE(textbox, nullptr);
    const RECT text = textbox->m_rcPosition;
    ASSERT_LT(text.left, 99) << "the textbox widens the panel to the left";
    ASSERT_GT(text.bottom, text.top);
    Select({Object("A"), Object("B"), textbox});

    m_view->OnSaveUserControl();
    ASSERT_EQ(m_dialogs, 1);
    ASSERT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
    // The panel spans from the textbox's left edge to B's right edge plus one (241), and from A's
    // top minus one (99) to B's bottom plus one (191).
    const int width = 241 - text.left;
    const int height = 191 - 99;
    const std::string definition = m_folder.read("Temp/User Controls/Desk.pn");
    EXPECT_EQ(definition.substr(0, definition.find("\r\n")),
              "control=0x00000000 PANEL \"%n\" 0x84000000 0,0," + std::to_string(width) + "x" + std::to_string(height));
    EXPECT_NE(definition.find("\r\n%n*bitmap=.\\User Controls\\Desk\\Deskbkgnd.png\r\n"), std::string::npos);
    // Far must not appear even by name, because the only reference to it became %c.
    EXPECT_EQ(definition.find("Far"), std::string::npos) << "a connection out of the group is a placeholder";
    EXPECT_EQ(definition.substr(definition.size() - 2), "\r\n");
    // The library holds the same file and the picture's folder.
    EXPECT_EQ(m_folder.read(std::string("User Controls/") + LIBRARY_FOLDER + "/Desk.pn"), definition);
    const std::string picture = Library("Desk/Deskbkgnd.png");
    ASSERT_TRUE(fs::exists(picture));

    // An independent reader takes the picture: signature, chunk CRCs, the panel's size.
    const ProgramRun check = RunProgram({Python().toStdString(), KELONET_SOURCE_DIR "/tests/workspace/png_check.py",
                                         picture, std::to_string(width), std::to_string(height)});
    ASSERT_TRUE(check.exited);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // The textbox is drawn into it at its place in the panel; the controls' places stay clear.
    const QImage image(QString::fromStdString(picture));
    ASSERT_EQ(image.size(), QSize(width, height));
    EXPECT_TRUE(image.hasAlphaChannel());
    // A point 20 pixels inside A's place in the panel must stay fully transparent.
    EXPECT_EQ(qAlpha(image.pixel(101 - text.left + 20, 1 + 20)), 0);
    bool textDrawn = false;
    // The scan covers the textbox's rows shifted by the panel's top, 99, and stops at the first
    // pixel with any alpha.
    for (int y = text.top - 99; y < text.bottom - 99 && !textDrawn; ++y)
        for (int x = 1; x < text.right - text.left - 1 && !textDrawn; ++x)
            textDrawn = qAlpha(image.pixel(x, y)) != 0;
    EXPECT_TRUE(textDrawn);

    // Inserting the file names the new panel Desk_1, and PanelObject::OnLoad prefixes each child
    // with that name.
    ASSERT_EQ(Doc().OnLoad(0, reinterpret_cast<long>("newusercontrol=User Controls\\Miscellaneous User Controls\\Desk.pn")), 1);
    auto* panel = dynamic_cast<PanelObject*>(a_FindHostinfo(&Doc(), "Desk_1"));
    auto* a = Object("Desk_1*A");
    auto* b = Object("Desk_1*B");
    ASSERT_TRUE(panel && a && b);
    EXPECT_EQ(panel->m_bitmap, ".\\User Controls\\Desk\\Deskbkgnd.png");
    EXPECT_EQ(panel->m_rcPosition.right - panel->m_rcPosition.left, width);
    // Children sit relative to the panel: A at 100 minus the panel's left, with top 100-99 = 1.
    EXPECT_EQ(a_GetRectString(a->m_rcPosition), std::to_string(100 - text.left) + ",1,40x40");
    EXPECT_EQ(a_GetRectString(b->m_rcPosition), std::to_string(200 - text.left) + ",51,40x40");
    EXPECT_EQ(a->m_value, "7");
    // B was in the group, so it takes the panel's prefix; Far stays the %c placeholder.
    EXPECT_EQ(a->m_connection, "Desk_1*B,%c");
    EXPECT_EQ(Object("Desk_1*Far"), nullptr);
    // No %n placeholder may survive into a created object's name.
    for (HOSTINFO* object : Objects())
        EXPECT_EQ(std::string(object->GetName()).find("%n"), std::string::npos) << object->GetName();
}

TEST_F(UserControlExport, SelectionWithAnInsertedUserControlIsRefused)
{
    Load("control=0x00000000 PANEL \"Inserted\" 0x50000000 10,10,50x50");
    Select({Object("A"), a_FindHostinfo(&Doc(), "Inserted")});
    m_view->OnSaveUserControl();
    EXPECT_EQ(m_dialogs, 0);
    // The refusal comes before the dialog (no hook call), and no definition is written.
    EXPECT_TRUE(m_boxes.Shown("User Controls are selected which can not be exported!\nAborting..."));
    EXPECT_FALSE(fs::exists(m_folder.file("Temp/User Controls/Desk.pn")));
}

TEST_F(UserControlExport, PictureInUseStopsBeforeTheDefinitionIsTouched)
{
    m_folder.write("Temp/User Controls/Desk.pn", "earlier");
    // A folder where the picture file should be makes the picture count as in use.
    fs::create_directories(m_folder.file("Temp/User Controls/Desk/Deskbkgnd.png"));
    Select({Object("A")});
    EXPECT_FALSE(m_view->SaveUserControl(&Doc(), "Desk", LIBRARY_FOLDER));
    EXPECT_TRUE(m_boxes.Shown("This User Control is still in use!\nPlease release all instances before modifying!"));
    // The earlier definition stays as it was, and nothing reaches the library.
    EXPECT_EQ(m_folder.read("Temp/User Controls/Desk.pn"), "earlier");
    EXPECT_FALSE(fs::exists(Library("Desk.pn")));
}

// The definition and the picture go into plain files only: a pipe or a device where one of them
// goes stops the export as a file that can not be written, and nothing reaches it.
TEST_F(UserControlExport, APipeOrADeviceWhereAFileGoesStopsTheExport)
{
    struct Case {
        const char* file;
        const char* message;
    };
    // A non-plain Desk.pn gives the write error, while a non-plain picture path gives the in-use
    // message.
    const Case cases[] = {{"Desk.pn", "The User Control could not be written"},
                          {"Desk/Deskbkgnd.png", "This User Control is still in use!"}};
    Select({Object("A"), Object("B")});
    for (const Case& c : cases) {
        for (const NotPlainFile::Kind kind : {NotPlainFile::Kind::Pipe, NotPlainFile::Kind::Device}) {
            // Each run starts from an empty temporary folder, so the previous case's pipe or
            // device does not affect this one.
            fs::remove_all(m_folder.file("Temp/User Controls"));
            const std::string path = m_folder.file(std::string("Temp/User Controls/") + c.file);
            const NotPlainFile odd(path, kind);
            SCOPED_TRACE(std::string(c.file) + ", " + odd.Name());
            ASSERT_TRUE(odd.IsMade());
            // Clearing the shown messages makes Shown look only at this run.
            m_boxes.texts.clear();
            EXPECT_FALSE(m_view->SaveUserControl(&Doc(), "Desk", LIBRARY_FOLDER));
            EXPECT_TRUE(m_boxes.Shown(c.message));
            // Nothing may have been written into the pipe or device.
            EXPECT_EQ(odd.Received(), "");
            EXPECT_FALSE(fs::exists(Library("Desk.pn")));
        }
    }
}

TEST_F(UserControlExport, FailedLibraryCopyIsReported)
{
    // A file in place of the category folder makes the library copy fail, while the temporary
    // definition has already been written.
    m_folder.write("User Controls/" + std::string(LIBRARY_FOLDER), "a file where the folder should be");
    Select({Object("A"), Object("B")});
    EXPECT_FALSE(m_view->SaveUserControl(&Doc(), "Desk", LIBRARY_FOLDER));
    EXPECT_TRUE(m_boxes.Shown("could not be copied"));
    EXPECT_TRUE(fs::exists(m_folder.file("Temp/User Controls/Desk.pn")));
}

}  // namespace

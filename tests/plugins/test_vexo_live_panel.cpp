// The wall station's live panel: the controls it creates through the class registry, the lines
// it sends them, its background picture and its life in the object tree.
#include "../framework/TestObjects.h"
#include "CVexoDlg.h"
#include "TestSupport.h"
#include "VexoControlType.h"
#include "WallStationPage.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the panel's controls went through, in order: "create <class> <name> <x>,<y> under <object>"
// and "<name>: <line>".
std::vector<std::string> g_events;

// Stands in for the controls of other modules: joins the tree under its creation parameter and
// records its creation and the lines it receives.
class FakePanelControl : public QWidget, public CObjectWindow, public HOSTINFO {
public:
    explicit FakePanelControl(const CREATESTRUCT& cs) : QWidget(cs.hwndParent), CObjectWindow(this)
    {
        auto* parent = static_cast<HOSTINFO*>(cs.lpCreateParams);
        SetName(cs.name.c_str());
        a_InitializeHostinfo(this, this, parent);
        a_AddHostinfo(parent, this);
        g_events.push_back("create " + cs.className + " " + cs.name + " " + std::to_string(cs.x) + "," +
                           std::to_string(cs.y) + " under " + (parent ? parent->GetName() : "nothing"));
    }
    ~FakePanelControl() override
    {
        a_RemoveHostinfo(m_pParent, this);
        g_events.push_back(std::string("gone ") + GetName());
    }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_APP_GETHOSTINFO)
            return a_AnswerHostinfo(this);
        if (message != WM_APP_LINE)
            return 0;
        g_events.push_back(std::string(GetName()) + ": " + a_LineText(lParam));
        return 1;
    }

    static HWND Create(const CREATESTRUCT& cs) { return new FakePanelControl(cs); }
};

// The classes of the panel's controls, made by FakePanelControl while this lives.
class FakePanelClasses {
public:
    FakePanelClasses()
    {
        g_events.clear();
        for (const char* name : NAMES)
            a_RegisterWindowClass(name, &FakePanelControl::Create);
    }
    ~FakePanelClasses()
    {
        for (const char* name : NAMES)
            a_UnregisterWindowClass(name);
    }

private:
    static constexpr const char* NAMES[] = {"NM_VEXO4", "NM_VEXO6", "BSTATIC", "LED"};
};

void WritePicture(const TempProgramFolder& folder, int number, QColor colour, QSize size = {300, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(QString::fromStdString(folder.file("Controls/Vexo_Wallplates_" + std::to_string(number) + ".bmp")),
               "BMP");
}

// The panel without its picture: 285 x 178 dialog units of an 8-point font.
constexpr QSize DIALOG_SIZE(427, 289);

// The panel of Vexo_1 with a Vexo-4 in slot 1 and a Vexo-6 in slot 3, as its controls see it.
const std::vector<std::string> SLOTS_ONE_AND_THREE = {
    "create NM_VEXO4 VEXO4_1_1 39,45 under Vexo_1 - Wall Station",
    "create NM_VEXO6 VEXO6_1_3 267,45 under Vexo_1 - Wall Station",
    "VEXO4_1_1: connection=Vexo_1.Slot1",
    "VEXO6_1_3: connection=Vexo_1.Slot3",
    "create BSTATIC Name 7,24 under Vexo_1 - Wall Station",
    "Name: connection=Vexo_1",
    "Name: adoptsize=97x15",
    "Name: backgroundcolor=0x00D4D0C8",
    "Name: textcolor=0x00000000,0x00ffffff",
    "Name: datatype=string",
    "Name: function=Name",
    "Name: caption=",
    "Name: alignment=left",
    "create LED Online 110,24 under Vexo_1 - Wall Station",
    "Online: connection=Vexo_1",
    "Online: bitmap=.\\Controls\\_VexoOnline.bmp",
    "Online: function=Online",
};

// Closes the panel as Enter or Escape does; true when its window has gone.
bool ClosePanel(HWND panel, Qt::Key key = Qt::Key_Escape)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &press);
    return pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !a_IsWindow(panel);
    });
}

class VexoLivePanel : public ::testing::Test {
protected:
    VexoLivePanel()
    {
        root.SetName("doc");
        root.m_hWnd = &page;
    }

    void WritePicture(int number, QColor colour) const { ::WritePicture(folder, number, colour); }

    CVexoDlg* Open(const std::array<int, 3>& types)
    {
        return static_cast<CVexoDlg*>(CVexoDlg::Open(&root, "Vexo_1", types));
    }

    FakePanelClasses classes;
    TempProgramFolder folder;
    TestRoot root;
    QWidget page;
};

TEST_F(VexoLivePanel, UnitsInSlotsOneAndThreeMakeTwoControlsTheNameTheLampAndPictureTwo)
{
    WritePicture(2, QColor(10, 120, 200));
    CVexoDlg* panel = Open({VEXO_UNIT_4, 0, VEXO_UNIT_6});
    ASSERT_NE(panel, nullptr);

    EXPECT_EQ(g_events, SLOTS_ONE_AND_THREE);

    // The controls stand where the lines put them, visible, and are found by their ids.
    EXPECT_EQ(panel->GetSlotWindow(2), nullptr);
    for (auto [slot, x, id] : {std::tuple{1, 39, 6154}, std::tuple{3, 267, 6156}}) {
        HWND window = panel->GetSlotWindow(slot);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->pos(), QPoint(x, 45));
        EXPECT_TRUE(window->isVisibleTo(panel));
        EXPECT_EQ(panel->findChild<QWidget*>(QString::number(id)), window);
    }
    EXPECT_EQ(panel->GetNameWindow()->objectName(), "35");
    EXPECT_EQ(panel->GetOnlineWindow()->objectName(), "36");

    // The panel is an object beside the station, connected to it, and polled every 100 ms.
    EXPECT_EQ(a_FindHostinfo(&root, "Vexo_1 - Wall Station"), static_cast<HOSTINFO*>(panel));
    EXPECT_EQ(panel->m_pParent, &root);
    EXPECT_EQ(panel->m_connections, CStringList{"Vexo_1"});
    EXPECT_EQ(panel->m_dwTimer, 100u);
    EXPECT_EQ(panel->windowTitle(), "Vexo_1 - Wall Station");
    EXPECT_EQ(panel->parentWidget(), &page);

    // The picture gives the client area its size and is what the panel shows.
    EXPECT_TRUE(panel->HasBackground());
    EXPECT_EQ(panel->size(), QSize(300, 200));
    auto* notConfigured = panel->findChild<QLabel*>("6001");
    ASSERT_NE(notConfigured, nullptr);
    EXPECT_FALSE(notConfigured->isVisibleTo(panel));
    EXPECT_EQ(panel->grab().toImage().pixelColor(150, 150), QColor(10, 120, 200));
    panel->close();
}

TEST_F(VexoLivePanel, WithoutItsPictureThePanelKeepsItsSizeAndSaysNotConfigured)
{
    WritePicture(3, Qt::red);  // another number of units
    CVexoDlg* panel = Open({VEXO_UNIT_4, 0, VEXO_UNIT_6});
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->HasBackground());
    EXPECT_EQ(panel->size(), DIALOG_SIZE);
    auto* notConfigured = panel->findChild<QLabel*>("6001");
    ASSERT_NE(notConfigured, nullptr);
    EXPECT_TRUE(notConfigured->isVisibleTo(panel));
    EXPECT_EQ(notConfigured->text(), "Vexo NOT CONFIGURED");
    EXPECT_NE(panel->GetSlotWindow(1), nullptr);
    panel->close();
}

// A class that no module registered leaves its control out, traced; the rest of the panel is built.
TEST_F(VexoLivePanel, AMissingControlClassIsTracedAndLeftOut)
{
    TraceCollector trace;
    a_UnregisterWindowClass("LED");
    CVexoDlg* panel = Open({VEXO_UNIT_4, 0, 0});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetOnlineWindow(), nullptr);
    EXPECT_NE(panel->GetNameWindow(), nullptr);
    EXPECT_NE(panel->GetSlotWindow(1), nullptr);
    EXPECT_TRUE(trace.contains("unknown window class LED"));
    EXPECT_EQ(g_events.back(), "Name: alignment=left");
    delete panel;
}

// The picture's number counts the slots that hold a Vexo-4 or a Vexo-6; other codes are empty.
TEST_F(VexoLivePanel, PictureNumberCountsTheFrontUnits)
{
    const struct {
        std::array<int, 3> types;
        int picture;
    } cases[] = {
        {{VEXO_UNIT_4, VEXO_UNIT_4, VEXO_UNIT_6}, 3},
        {{0, 0, 0}, 0},
        {{0, VEXO_UNIT_6, 0}, 1},
        {{7, VEXO_UNIT_4, -1}, 1},
    };
    for (const auto& c : cases) {
        TempProgramFolder own;
        ::WritePicture(own, c.picture, Qt::green, {50, 40});
        CVexoDlg* panel = Open(c.types);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->HasBackground()) << "picture " << c.picture;
        EXPECT_EQ(panel->size(), QSize(50, 40)) << "picture " << c.picture;
        delete panel;
    }
}

// Enter and Escape close the panel; with its window it leaves the tree, its controls first.
TEST_F(VexoLivePanel, EnterAndEscapeCloseThePanelAndItLeavesTheTree)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        CVexoDlg* panel = Open({VEXO_UNIT_4, VEXO_UNIT_4, 0});
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(a_FindHostinfo(&root, "VEXO4_1_2"), nullptr);
        g_events.clear();
        ASSERT_TRUE(ClosePanel(panel, key)) << key;
        EXPECT_EQ(a_FindHostinfo(&root, "Vexo_1 - Wall Station"), nullptr);
        EXPECT_EQ(a_FindHostinfo(&root, "VEXO4_1_1"), nullptr);
        EXPECT_EQ(g_events, (std::vector<std::string>{"gone VEXO4_1_1", "gone VEXO4_1_2", "gone Name", "gone Online"}));
        EXPECT_EQ(root.table.GetCount(), 0u) << key;
    }
}

// A station on a page as the program makes it: its double click opens the panel, a second one
// finds it open, and after it closed the next one opens it again.
class VexoLivePanelFromStation : public WallStationPage {
protected:
    void DoubleClick(HWND station)
    {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), station->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(station, &click);
    }
    HWND Panel()
    {
        HWND panel = Window("Vexo_1 - Wall Station");
        return panel && a_IsWindow(panel) ? panel : nullptr;
    }

    FakePanelClasses classes;
};

TEST_F(VexoLivePanelFromStation, DoubleClickOpensThePanelOfTheStationsFrontUnits)
{
    AddStation("Vexo_1", 5, "");
    ASSERT_EQ(Line("Vexo_1*slots=Vexo-4,,Vexo-6"), 1);
    HWND station = Window("Vexo_1");
    ASSERT_NE(station, nullptr);
    rootWindow->show();
    station->show();

    // Without its picture.
    DoubleClick(station);
    HWND panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), rootWindow.get());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Vexo_1 - Wall Station");
    auto* notConfigured = panel->findChild<QLabel*>("6001");
    ASSERT_NE(notConfigured, nullptr);
    EXPECT_TRUE(notConfigured->isVisibleTo(panel));
    EXPECT_EQ(panel->size(), DIALOG_SIZE);
    EXPECT_EQ(g_events, SLOTS_ONE_AND_THREE);
    for (auto [id, x] : {std::pair{"6154", 39}, std::pair{"6156", 267}}) {
        auto* control = panel->findChild<QWidget*>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->pos(), QPoint(x, 45));
    }
    EXPECT_EQ(panel->findChild<QWidget*>("6155"), nullptr);

    // Open: the double click finds it instead of making a second.
    g_events.clear();
    DoubleClick(station);
    EXPECT_EQ(Panel(), panel);
    EXPECT_TRUE(g_events.empty());

    // Closed, and opened again with the picture for two front units.
    ASSERT_TRUE(ClosePanel(panel));
    WritePicture(folder, 2, QColor(10, 120, 200));
    DoubleClick(station);
    panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(300, 200));
    EXPECT_FALSE(panel->findChild<QLabel*>("6001")->isVisibleTo(panel));
    EXPECT_EQ(panel->grab().toImage().pixelColor(150, 150), QColor(10, 120, 200));
}

}  // namespace

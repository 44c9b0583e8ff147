// The layer tab bar in the main frame: tabs per user, picking, renaming and moving layers, adding
// and deleting layers, and the login of the first update as the application wires it.
#include "../document/DocumentTestFixture.h"
#include "AppMainFrame.h"
#include "CEnterPasswordDlg.h"
#include "CLayerTabBar.h"
#include "CMainFrame.h"
#include "CPNDoc.h"
#include "CPNView.h"
#include "CommandIds.h"
#include "../workspace/MainFrameFixture.h"
#include "PopupEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace {

using doctest::MessageBoxScript;

// Fixture that builds a document, its view and the application's main frame for each test. The
// frame owns the view, while the fixture owns the document and the frame wrapper; the tab bar,
// users and layers under test all hang off these three.
class LayerTabs : public MainFrameFixture {
protected:
    // The steps run in a fixed order: the base fixture's services first, then the view as the
    // document's root window, then Connect before Create and ConnectView after it, and only then
    // is the window sized and shown.
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        CSettingsProfile::WriteString("Settings", "AdministratorPassword", "install-secret");
        doc = std::make_unique<CPNDoc>();
        view = new CPNView(doc.get(), &doc->GetLayerList());
        doc->SetRootWindow(view);
        app = std::make_unique<AppMainFrame>(false);
        ConfigureServices(*app->GetFrame());
        // Every command is the application's: only the administrator rule disables one.
        app->Connect(*doc, "V 9.9.9", [](UINT) { return true; }, [](CCmdUI&) { return true; });
        ASSERT_TRUE(app->Create(*doc, view));
        app->ConnectView(*doc, *view);
        app->GetWindow()->resize(900, 600);
        app->GetWindow()->show();
    }
    // The cancelling popup-edit handler goes back first, because several tests install handlers
    // that capture their own locals by reference and would otherwise outlive them; the frame is
    // then destroyed before the document it shows.
    void TearDown() override
    {
        a_SetPopupEditHandler(a_CancelPopupEdit);
        app->Destroy();
        app.reset();
        doc.reset();
        MainFrameFixture::TearDown();
    }

    // Feeds one project line to the document's parser, as a line of a project file would be.
    void Load(const std::string& line) { doc->LoadLine(line.c_str()); }
    // Layers with the given file numbers, named "L<n>", whose lines leave traces of their own.
    void Layers(std::initializer_list<int> numbers)
    {
        // For n = 4 the line is "layer=4,L4,,0xffffff,sel4=1,desel4=1"; the root does not know the
        // keywords sel4 and desel4, so whenever that layer's selection or deselection line runs,
        // it traces them, and LinesRun reads them back.
        for (int n : numbers) {
            const std::string id = std::to_string(n);
            Load("layer=" + id + ",L" + id + ",,0xffffff,sel" + id + "=1,desel" + id + "=1");
        }
    }
    // The tab bar belongs to the frame, so the reference is valid only while app lives.
    CLayerTabBar& Bar() { return *app->GetFrame()->GetLayerTabBar(); }
    // Tab texts from left to right, so a whole bar can be compared in one expectation.
    std::vector<std::string> TabTexts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Bar().count(); ++i)
            texts.push_back(Bar().tabText(i).toStdString());
        return texts;
    }
    // Names in the layer list's own order, including layers the current user has no tab for.
    std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (const auto& layer : doc->GetLayerList().Layers())
            names.push_back(layer->name);
        return names;
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Press and release go synchronously to the bar itself in bar coordinates, so the click is
        // handled before Press returns and no event loop has to turn.
        QMouseEvent press(QEvent::MouseButtonPress, at, Bar().mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&Bar(), &press);
        // After the release no button is held, hence Qt::NoButton as the buttons state.
        QMouseEvent release(QEvent::MouseButtonRelease, at, Bar().mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&Bar(), &release);
    }
    // Aiming at the tab's centre hits that tab whatever its width.
    void ClickTab(int index) { Press(Bar().tabRect(index).center()); }
    // The order in which the layer lines ran, as the root reports their unknown keywords.
    std::vector<std::string> LinesRun()
    {
        // Its length is what substr cuts off each matching trace line.
        static const std::string prefix = "Doc Keyword not found: ";
        std::vector<std::string> run;
        for (std::string line : trace.lines()) {
            // rfind from position 0 can only match at the start, so this keeps lines that begin
            // with the prefix.
            if (line.rfind(prefix, 0) != 0)
                continue;
            line = line.substr(prefix.size());
            // The keyword ends at the first line break, so "Doc Keyword not found: sel4\n" yields
            // "sel4".
            run.push_back(line.substr(0, line.find_first_of("\r\n")));
        }
        return run;
    }
    // Runs the frame's own command-update path for one id, so the answer is the one menus and
    // toolbars would get.
    bool Enabled(UINT id)
    {
        CCmdUI ui;
        ui.id = id;
        app->GetFrame()->UpdateCommandUI(ui);
        return ui.enabled != FALSE;
    }

    // Records the message boxes shown during a test; the refused delete is checked through it.
    MessageBoxScript boxes;
    std::unique_ptr<CPNDoc> doc;
    CPNView* view = nullptr;  // owned by the frame
    std::unique_ptr<AppMainFrame> app;
};

TEST_F(LayerTabs, EachUserGetsTabsForHisLayersOnly)
{
    // Rights name file numbers: "1-32" covers every layer, "2,4" two of them, and "3" a layer that
    // was never loaded, so Guest gets no tab at all.
    Layers({1, 2, 4});
    Load("password=Administrator,adm,1-32");
    Load("password=Operator,op,2,4");
    Load("password=Guest,gst,3");
    struct Case {
        const char* user;
        std::vector<std::string> tabs;
    };
    const Case cases[] = {
        {"Administrator", {"L1", "L2", "L4"}},
        {"Operator", {"L2", "L4"}},
        {"Guest", {}},  // layer 3 does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(doc->GetUserTable().SetCurrentUser(c.user));
        doc->FillLayerTabs();
        EXPECT_EQ(TabTexts(), c.tabs);
        // Only the Operator case has two tabs; its second tab's tool tip names file number 4
        // rather than the tab text L4.
        if (Bar().count() == 2) {
            EXPECT_EQ(Bar().tabToolTip(1), "Layer 4");
        }
    }
    // With no users left, refilling empties the bar and clears the active layer, even though layer
    // 0 was selected just before.
    doc->GetUserTable().Clear();
    doc->GetLayerList().SelectLayer(0, false);
    doc->FillLayerTabs();
    EXPECT_EQ(Bar().count(), 0);
    EXPECT_EQ(doc->GetLayerList().GetActiveLayerNumber(), -1) << "no user: no layer stays active";
}

// The first update asks for the login; the user's first layer, his tabs and his bars follow.
TEST_F(LayerTabs, LoginShowsTheUsersLayerAndBarsAsHisRightsAllow)
{
    Layers({1, 2, 4});
    Load("password=Administrator,adm,1-32");
    Load("password=Operator,op,2,4");
    // Layer 0 is L1, which the Operator may not see, so his login has to move him off it.
    doc->GetLayerList().SelectLayer(0, false);
    bool failedShown = false;
    // Each answer is posted with a zero timer, so it runs inside the modal dialog's loop started
    // by OnInitialUpdate; it types the passwords in turn, presses OK after each and notes whether
    // the failure text showed at any point. passwords is captured by value because the timer fires
    // after answer has returned.
    auto answer = [&failedShown](std::vector<const char*> passwords) {
        QTimer::singleShot(0, [&failedShown, passwords] {
            auto* dialog = dynamic_cast<CEnterPasswordDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (const char* password : passwords) {
                // The dialog's controls are found by object names equal to their numeric ids.
                dialog->findChild<QLineEdit*>(QString::number(CEnterPasswordDlg::IDC_PASSWORD))->setText(password);
                dialog->findChild<QPushButton*>(QString::number(IDOK))->click();
                failedShown = failedShown || dialog->IsLoginFailedShown();
            }
        });
    };

    // The wrong password fails and the dialog stays open for "op", which logs the Operator in.
    answer({"wrong", "op"});
    view->OnInitialUpdate();
    EXPECT_TRUE(failedShown) << "\"Login failed!\" after the wrong password";
    EXPECT_EQ(doc->GetUserTable().GetCurrentUserName(), "Operator");
    // Layer number 1 is file number 2, L2, his lowest layer; it is his first tab, hence current
    // index 0.
    EXPECT_EQ(doc->GetLayerList().GetActiveLayerNumber(), 1);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"L2", "L4"}));
    EXPECT_EQ(Bar().currentIndex(), 0);
    // A non-administrator gets no menu bar and none of these design commands.
    EXPECT_TRUE(app->GetWindow()->menuBar()->isHidden());
    for (UINT id : {ID_ADD_LAYER, ID_DELETE_LAYER, ID_PASSWORDS, ID_ADD_CONTROL})
        EXPECT_FALSE(Enabled(id)) << id;

    // With the login required again, the second initial update shows the dialog once more, this
    // time answered for the Administrator.
    doc->GetUserTable().SetLoginRequired(true);
    answer({"adm"});
    view->OnInitialUpdate();
    EXPECT_EQ(doc->GetUserTable().GetCurrentUserName(), "Administrator");
    // L2 stays active because the Administrator may see it too; among his tabs L1, L2, L4 it is
    // the second, hence index 1.
    EXPECT_EQ(doc->GetLayerList().GetActiveLayerNumber(), 1) << "the layer shown before is his too";
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"L1", "L2", "L4"}));
    EXPECT_EQ(Bar().currentIndex(), 1);
    EXPECT_FALSE(app->GetWindow()->menuBar()->isHidden());
    for (UINT id : {ID_ADD_LAYER, ID_DELETE_LAYER, ID_PASSWORDS, ID_ADD_CONTROL})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(LayerTabs, PickingATabRunsTheLinesClickingItAgainOffersTheEditor)
{
    Layers({1, 2, 4});
    doc->GetUserTable().AddDefaultAdministrator();
    doc->GetLayerList().SelectLayer(0, false);
    doc->FillLayerTabs();
    int editors = 0;
    // Counts each editor that opens and answers 0, so no rename takes place.
    a_SetPopupEditHandler([&editors](POPUPSTRUCT&) { return ++editors, 0; });

    trace.clear();
    // From L1 (layer 0) to the third tab, L4 (layer 3): the old layer's deselection line runs
    // before the new layer's selection line.
    ClickTab(2);
    EXPECT_EQ(doc->GetLayerList().GetActiveLayerNumber(), 3);
    EXPECT_EQ(LinesRun(), (std::vector<std::string>{"desel1", "sel4"}));
    EXPECT_EQ(editors, 0) << "a different tab opens no editor";

    trace.clear();
    // A second click on the tab that is now selected offers the editor instead of picking the
    // layer again.
    ClickTab(2);
    EXPECT_EQ(editors, 1);
    EXPECT_TRUE(LinesRun().empty()) << "the selected tab is not picked again";
    // Forty pixels right of the last tab is empty bar, which also opens the selected tab's editor.
    Press(QPoint(Bar().tabRect(2).right() + 40, Bar().tabRect(2).center().y()));
    EXPECT_EQ(editors, 2) << "beside the tabs: the selected tab's editor";

    // Selecting the already active layer runs its selection line once more but not its deselection
    // line.
    doc->GetLayerList().SelectLayer(3, true);
    EXPECT_EQ(LinesRun(), (std::vector<std::string>{"sel4"})) << "selecting the active layer again";
}

TEST_F(LayerTabs, RenamingTakesAcceptedNamesWithoutCommas)
{
    Layers({1, 2});
    Load("password=Administrator,adm,1-32");
    Load("password=Operator,op,1-2");
    doc->GetLayerList().SelectLayer(0, false);
    // Cases run in order on the same layer, so each starts from the name the case before left; an
    // answer of 0 discards the text, a comma or a line break is refused even when accepted, and
    // the Operator, although layer 1 is his, is not offered the editor.
    struct Case {
        const char* user;
        int answer;  // the editor's result
        const char* typed;
        const char* name;  // afterwards
        bool edited;       // the editor opened
    };
    const Case cases[] = {
        {"Administrator", 1, "Stage", "Stage", true},
        {"Administrator", 0, "Ignored", "Stage", true},
        {"Administrator", 1, "Stage,left", "Stage", true},
        {"Administrator", 1, "Two\nlines", "Stage", true},
        {"Operator", 1, "Mine", "Stage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        doc->GetUserTable().SetCurrentUser(c.user);
        doc->FillLayerTabs();
        // Cleared per case so IsModified shows only this click's effect; only the first case, an
        // accepted "Stage", marks the document.
        doc->SetModifiedFlag(FALSE);
        bool opened = false;
        // A new handler per case; it captures c and opened by reference, which TearDown's reset
        // keeps from outliving the test.
        a_SetPopupEditHandler([&](POPUPSTRUCT& popup) {
            opened = true;
            EXPECT_EQ(popup.hOwner, app->GetWindow());
            // The field is placed in global coordinates from tab 0: right = left + width + 25 and
            // bottom = top + height - 3, so a tab at global left 100 and 60 wide gives a right
            // edge of 185.
            const QRect tab(Bar().mapToGlobal(Bar().tabRect(0).topLeft()), Bar().tabRect(0).size());
            EXPECT_EQ(popup.rcField.right, tab.left() + tab.width() + 25);
            EXPECT_EQ(popup.rcField.bottom, tab.top() + tab.height() - 3);
            // snprintf truncates to the buffer, so a long answer cannot run past szText.
            snprintf(popup.szText, sizeof popup.szText, "%s", c.typed);
            return c.answer;
        });
        // Tab 0 is already selected, since layer 0 was selected above, so the click offers the
        // editor rather than picking the layer.
        ClickTab(0);
        EXPECT_EQ(opened, c.edited);
        EXPECT_EQ(doc->GetLayerList().FindLayer(0)->name, c.name);
        EXPECT_EQ(Bar().tabText(0).toStdString(), c.name);
        EXPECT_EQ(doc->IsModified() != FALSE, std::string(c.typed) == "Stage");
    }
}

TEST_F(LayerTabs, ContextMenuOffersWhatThePositionAllows)
{
    Layers({1, 2, 3});
    doc->GetUserTable().AddDefaultAdministrator();
    doc->FillLayerTabs();
    // Collects the action texts of the menu built for a tab index; a null menu counts as no items.
    auto items = [this](int index) {
        std::vector<std::string> texts;
        if (std::unique_ptr<QMenu> menu = Bar().BuildContextMenu(index))
            for (QAction* action : menu->actions())
                texts.push_back(action->text().toStdString());
        return texts;
    };
    using Texts = std::vector<std::string>;
    // The first tab cannot move left and the last cannot move right; -1, a position on no tab, is
    // offered all four moves.
    EXPECT_EQ(items(0), (Texts{"Move Right", "Move To End"}));
    EXPECT_EQ(items(1), (Texts{"Move To Head", "Move Left", "Move Right", "Move To End"}));
    EXPECT_EQ(items(2), (Texts{"Move To Head", "Move Left"}));
    EXPECT_EQ(items(-1), (Texts{"Move To Head", "Move Left", "Move Right", "Move To End"}));
    Bar().MoveLayer(-1, CLayerList::MOVE_TO_HEAD);  // on no tab: nothing moves
    EXPECT_EQ(ListNames(), (Texts{"L1", "L2", "L3"}));

    // Loading the Administrator line again with only layer 1 leaves him one tab.
    Load("password=Administrator,adm,1");
    doc->FillLayerTabs();
    EXPECT_TRUE(items(0).empty()) << "a single tab has no menu";
}

TEST_F(LayerTabs, MovingALayerKeepsTheListOrderOfHiddenLayers)
{
    // These lines carry no selection fields, so no lines run while layers change.
    Load("layer=1,First,,0xffffff,,");
    Load("layer=2,Hidden,,0xffffff,,");
    Load("layer=3,Last,,0xffffff,,");
    Load("password=Administrator,adm,1-3");
    Load("password=Operator,op,1,3");
    doc->FillLayerTabs();
    using Texts = std::vector<std::string>;
    // Hidden stays in the list but gets no tab.
    ASSERT_EQ(TabTexts(), (Texts{"First", "Last"}));
    doc->SetModifiedFlag(FALSE);
    // Each move steps one place in the whole list, so First moving right passes Hidden: First,
    // Hidden, Last becomes Hidden, First, Last, while the tabs stay First, Last.
    Bar().MoveLayer(0, CLayerList::MOVE_RIGHT);
    EXPECT_EQ(ListNames(), (Texts{"Hidden", "First", "Last"}));
    EXPECT_EQ(TabTexts(), (Texts{"First", "Last"}));
    EXPECT_TRUE(doc->IsModified());
    // Moving Last to the head puts it before Hidden as well.
    Bar().MoveLayer(1, CLayerList::MOVE_TO_HEAD);
    EXPECT_EQ(ListNames(), (Texts{"Last", "Hidden", "First"}));
    EXPECT_EQ(TabTexts(), (Texts{"Last", "First"}));
    // Last to the end gives Hidden, First, Last; Last moving left then passes First, giving
    // Hidden, Last, First.
    Bar().MoveLayer(0, CLayerList::MOVE_TO_END);
    Bar().MoveLayer(1, CLayerList::MOVE_LEFT);
    EXPECT_EQ(ListNames(), (Texts{"Hidden", "Last", "First"}));
}

TEST_F(LayerTabs, NewAndDeletedLayersFollowTheirTabs)
{
    Layers({1, 2, 4});
    doc->GetUserTable().AddDefaultAdministrator();
    doc->FillLayerTabs();
    doc->SetModifiedFlag(FALSE);

    // File numbers 1, 2, 4 use layer numbers 0, 1, 3, so the new layer takes the free number 2, is
    // named after its file number 3, is appended to the list and becomes the active, selected tab.
    LAYERENTRY* added = doc->NewLayer();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->number, 2);
    EXPECT_EQ(added->name, "Layer 3");
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"L1", "L2", "L4", "Layer 3"}));
    EXPECT_EQ(TabTexts(), ListNames());
    EXPECT_EQ(Bar().currentIndex(), 3);
    EXPECT_EQ(doc->GetLayerList().GetActiveLayerNumber(), 2);
    EXPECT_TRUE(doc->IsModified());

    // Each delete takes the layer of the current tab, even when no layer is active any more.
    Bar().setCurrentIndex(1);
    doc->SetModifiedFlag(FALSE);
    // Tab 1 is L2; deleting it leaves no active layer, and the current index stays 1, now on L4.
    doc->DeleteLayer();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"L1", "L4", "Layer 3"}));
    EXPECT_EQ(doc->GetLayerList().GetActiveLayerNumber(), -1);
    EXPECT_EQ(Bar().currentIndex(), 1);
    // With index 1 kept, these take L4 and then Layer 3.
    doc->DeleteLayer();
    doc->DeleteLayer();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"L1"}));
    EXPECT_EQ(TabTexts(), ListNames());
    // The one remaining layer is refused with a message box and stays.
    doc->DeleteLayer();
    EXPECT_TRUE(boxes.Shown("This Layer can not be deleted!"));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"L1"}));

    // One layer plus 31 new ones use all 32 numbers, so the next NewLayer returns null.
    for (int i = 0; i < 31; ++i)
        doc->NewLayer();
    EXPECT_EQ(doc->NewLayer(), nullptr) << "32 layers are all there can be";
    EXPECT_EQ(Bar().count(), 32);
}

// Layer changes made through the bar and the document are saved and read back as they were.
TEST_F(LayerTabs, ChangedLayersAreSavedAndReadBack)
{
    // The new layer's background picture is looked up under Bitmaps, so a small grey bitmap is
    // written there first.
    std::filesystem::create_directories(folder.file("Bitmaps"));
    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    ASSERT_TRUE(grey.save(QString::fromStdString(folder.file("Bitmaps/view_greybkgnd.bmp"))));
    Layers({1, 2, 4});
    doc->GetUserTable().AddDefaultAdministrator();
    doc->FillLayerTabs();
    doc->NewLayer();  // takes the grey picture, which a layer line without one gets as well
    // Accepts every edit with "Renamed", truncated at 128 characters.
    a_SetPopupEditHandler([](POPUPSTRUCT& popup) { return snprintf(popup.szText, 128, "Renamed"), 1; });
    // Tab 3 is the new Layer 3, already selected, so the click opens the editor and renames it.
    ClickTab(3);
    // The list becomes Renamed, L1, L2, L4; index 2 then points at L2, which the delete takes.
    Bar().MoveLayer(3, CLayerList::MOVE_TO_HEAD);
    Bar().setCurrentIndex(2);
    doc->DeleteLayer();
    std::vector<std::string> lines;
    for (const auto& layer : doc->GetLayerList().Layers())
        lines.push_back(CLayerList::FormatLine(*layer));
    ASSERT_EQ(lines.size(), 3u);
    // The renamed layer keeps its file number 3 and now comes first.
    EXPECT_EQ(lines[0].rfind("layer=3,Renamed,", 0), 0u) << lines[0];

    const std::string project = folder.file("Layers.pn");
    // On failure the trace is printed to show why the save failed.
    ASSERT_TRUE(doc->OnSaveDocument(project.c_str())) << ::testing::PrintToString(trace.lines());
    ASSERT_TRUE(doc->OnOpenDocument(project.c_str()));
    std::vector<std::string> read;
    for (const auto& layer : doc->GetLayerList().Layers())
        read.push_back(CLayerList::FormatLine(*layer));
    // Reading the file back must give the same lines in the same order.
    EXPECT_EQ(read, lines);
}

TEST_F(LayerTabs, SelectedTabIsBlueAndCentredOthersGreyAtTheBottom)
{
    // Equal names give both tabs text of the same size, so their text rows can be compared.
    Load("layer=1,WWWWWWWW,,0xffffff,,");
    Load("layer=2,WWWWWWWW,,0xffffff,,");
    doc->GetUserTable().AddDefaultAdministrator();
    doc->GetLayerList().SelectLayer(0, false);
    doc->FillLayerTabs();
    // At 400 pixels the bar reaches past both tabs, leaving plain background at its right edge.
    Bar().resize(400, Bar().sizeHint().height());
    const QImage image = Bar().grab().toImage();
    // Rows of a tab that hold text pixels of the colour.
    auto textRows = [&image](const QRect& tab, QRgb colour) {
        std::vector<int> rows;
        for (int y = tab.top(); y <= tab.bottom(); ++y)
            for (int x = tab.left(); x <= tab.right(); ++x)
                if (image.pixel(x, y) == colour) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const QRect selected = Bar().tabRect(0);
    const QRect other = Bar().tabRect(1);
    const std::vector<int> blue = textRows(selected, qRgb(0, 0, 255));
    const std::vector<int> grey = textRows(other, qRgb(50, 50, 50));
    ASSERT_FALSE(blue.empty());
    ASSERT_FALSE(grey.empty());
    // The other tab has no text in the selected colour.
    EXPECT_TRUE(textRows(other, qRgb(0, 0, 255)).empty());
    // back() is the lowest text row; the selected text ending higher shows it sits above the
    // other.
    EXPECT_LT(blue.back(), grey.back()) << "the selected text is centred, the other one sits lower";
    // The bar's empty part beside the tabs is painted in this background colour.
    EXPECT_EQ(image.pixel(image.width() - 2, image.height() / 2), qRgb(212, 208, 200));
}

}  // namespace

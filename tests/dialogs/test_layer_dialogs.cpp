// The layer selection dialog (ticks of the selected objects' layers, select and deselect lines
// edited in the popup editor, hidden objects) and the layer administration dialog.
#include "../document/DocumentTestFixture.h"

#include "CellClicks.h"
#include "CLayerAdministrationDlg.h"
#include "CLayerSelectionDlg.h"
#include "ScriptedPopupEditor.h"

#include "CPNView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <cstdio>
#include <optional>

using namespace doctest;

namespace {

// Each test gets a view and a document with layers 1 Main (with select and deselect lines), 2
// Stage and 3 Back, internal layer 0 active, and objects A and C on layer 0 and B on layers 0 and
// 2.
class LayerDialogs : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The view first, so that the objects' windows are its children.
        m_view = std::make_unique<CPNView>(&Doc(), &Doc().GetLayerList());
        // The fields are the layer number, its name, an empty field, its colour, the select line
        // and the deselect line; the dialog shows the last two in its line columns.
        Load("layer=1,Main,,0xffffff,Rec*value=on1,Rec*value=off1");
        Load("layer=2,Stage,,0xff00,,");
        Load("layer=3,Back,,0xff,,");
        Layers().SelectLayer(0, false);
        AddObject("A", "0");
        AddObject("B", "0,2");
        AddObject("C", "0");
        // Only objects on the active layer keep their windows shown, which later tests check
        // through the window of A.
        m_view->ShowActiveLayer();
    }
    void TearDown() override
    {
        // The view goes before the document it was given pointers into.
        m_view.reset();
        DocumentTest::TearDown();
    }

    // Loads the object's control line, then its layer line, whose zero-based layer indices become
    // bits of m_dwLayers, so "0,2" gives 0x5.
    void AddObject(const char* name, const char* layers)
    {
        Load(Control(name));
        Load(std::string(name) + "*layer=" + layers);
    }
    CLayerList& Layers() { return Doc().GetLayerList(); }
    uint32_t LayersOf(const char* name) { return Object(name)->m_dwLayers; }
    void Select(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_view->GetSelection().push_back(Object(name));
    }

    std::unique_ptr<CLayerSelectionDlg> OpenSelection()
    {
        auto dialog = std::make_unique<CLayerSelectionDlg>(&Doc(), m_view.get());
        dialog->show();
        return dialog;
    }
    static QTableWidget* List(QWidget& dialog, int id)
    {
        return dialog.findChild<QTableWidget*>(QString::number(id));
    }
    static QPushButton* Button(QWidget& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }
    static bool Ticked(QTableWidget* list, int row) { return list->item(row, 0)->checkState() == Qt::Checked; }

    std::unique_ptr<CPNView> m_view;
};

// The list always has 32 rows, one per possible layer, absent layers named with their one-based
// number and empty lines; the ticks are the layers any selected object is on, A 0x1 and B 0x5
// giving rows 0 and 2.
TEST_F(LayerDialogs, SelectionListShowsAllNumbersAndTicksTheLayersOfTheSelection)
{
    Select({"A", "B"});
    auto dialog = OpenSelection();
    EXPECT_EQ(dialog->windowTitle(), "Layer Selection");
    QTableWidget* list = List(*dialog, CLayerSelectionDlg::IDC_LAYER_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 32);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Layer");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Operation when selected");
    EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "Operation when deselected");

    EXPECT_EQ(list->item(0, 0)->text(), "Main");
    EXPECT_EQ(list->item(0, 1)->text(), "Rec*value=on1");
    EXPECT_EQ(list->item(0, 2)->text(), "Rec*value=off1");
    EXPECT_EQ(list->item(3, 0)->text(), "Layer 4 (not present)");
    EXPECT_EQ(list->item(31, 0)->text(), "Layer 32 (not present)");
    EXPECT_TRUE(list->item(31, 1)->text().isEmpty());

    for (int row = 0; row < 32; ++row)
        EXPECT_EQ(Ticked(list, row), row == 0 || row == 2) << "row " << row;
    EXPECT_FALSE(Button(*dialog, CLayerSelectionDlg::IDC_APPLY)->isEnabled());
}

// A double click on the layer column toggles the tick and enables Apply but changes nothing; OK
// gives every selected object exactly the ticked layers, here only row 2, so both end on 0x4.
TEST_F(LayerDialogs, UntickingALayerAndOkTakesEverySelectedObjectOffIt)
{
    Select({"A", "B"});
    HWND windowOfA = Object("A")->m_hWnd;
    ASSERT_NE(windowOfA, nullptr);
    ASSERT_FALSE(windowOfA->isHidden());

    auto dialog = OpenSelection();
    QTableWidget* list = List(*dialog, CLayerSelectionDlg::IDC_LAYER_LIST);
    DoubleClickCell(list, 0, 0);
    EXPECT_FALSE(Ticked(list, 0));
    EXPECT_TRUE(Button(*dialog, CLayerSelectionDlg::IDC_APPLY)->isEnabled());
    EXPECT_EQ(LayersOf("A"), 0x1u) << "nothing changes before OK";

    Button(*dialog, IDOK)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    // Ticks apply to every selected object: A also joins layer 3.
    EXPECT_EQ(LayersOf("A"), 0x4u);
    EXPECT_EQ(LayersOf("B"), 0x4u);
    EXPECT_EQ(LayersOf("C"), 0x1u) << "not selected";
    // A has left the active layer 0, so its window is hidden once the dialog has applied the
    // change.
    EXPECT_TRUE(windowOfA->isHidden()) << "the view shows the active layer again";
}

// Apply writes the ticks at once, so A on 0x1 plus row 1 becomes 0x3, marks the document modified,
// disables Apply again and keeps the dialog open; a later change undone by Cancel does not remove
// what was applied.
TEST_F(LayerDialogs, ApplyChangesAtOnceAndCancelKeepsWhatWasApplied)
{
    Select({"A"});
    Doc().SetModifiedFlag(FALSE);
    auto dialog = OpenSelection();
    QTableWidget* list = List(*dialog, CLayerSelectionDlg::IDC_LAYER_LIST);
    QPushButton* apply = Button(*dialog, CLayerSelectionDlg::IDC_APPLY);
    DoubleClickCell(list, 1, 0);
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(LayersOf("A"), 0x3u);
    EXPECT_TRUE(Doc().IsModified()) << "the save prompt must know of the change";
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(dialog->isVisible());

    DoubleClickCell(list, 0, 0);
    Button(*dialog, IDCANCEL)->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(LayersOf("A"), 0x3u);
}

// A double click on a line column opens the popup editor with the cell text, owned by the list,
// over a field equal to the cell in global coordinates; the row becomes selected and Apply stays
// disabled.
TEST_F(LayerDialogs, PopupEditorOpensOverTheCellOfALineColumn)
{
    ScriptedPopupEditor editor;
    auto dialog = OpenSelection();
    QTableWidget* list = List(*dialog, CLayerSelectionDlg::IDC_LAYER_LIST);
    DoubleClickCell(list, 0, 2);
    ASSERT_EQ(editor.shown.size(), 1u);
    const POPUPSTRUCT& popup = editor.shown.front();
    EXPECT_STREQ(popup.szText, "Rec*value=off1");
    EXPECT_EQ(popup.hOwner, list);
    const QRect cell = list->visualItemRect(list->item(0, 2));
    const QPoint topLeft = list->viewport()->mapToGlobal(cell.topLeft());
    EXPECT_EQ(popup.rcField.left, topLeft.x());
    EXPECT_EQ(popup.rcField.top, topLeft.y());
    EXPECT_EQ(popup.rcField.right - popup.rcField.left, cell.width());
    EXPECT_EQ(popup.rcField.bottom - popup.rcField.top, cell.height());
    EXPECT_TRUE(list->item(0, 0)->isSelected()) << "the row becomes selected";
    EXPECT_FALSE(Button(*dialog, CLayerSelectionDlg::IDC_APPLY)->isEnabled());
}

// Each case edits one cell through a scripted reply, presses one button and checks both lines of
// that layer, then restores them for the next case; row 1 gets a select line of 210 characters.
TEST_F(LayerDialogs, EditedLinesAreStoredOnlyByOkOrApply)
{
    const std::string longLine = "Rec*value=" + std::string(200, 'x');
    Layers().FindLayer(1)->selectLine = longLine;
    struct Case {
        const char* name;
        int row;
        int column;
        std::optional<std::string> reply;
        int button;
        std::string selectLine;    // of layer internal `row` afterwards
        std::string deselectLine;
    };
    const Case cases[] = {
        {"cancelled dialog", 0, 1, "Rec*value=new", IDCANCEL, "Rec*value=on1", "Rec*value=off1"},
        {"ok", 0, 1, "Rec*value=new", IDOK, "Rec*value=new", "Rec*value=off1"},
        {"apply", 0, 2, "Rec*value=gone", CLayerSelectionDlg::IDC_APPLY, "Rec*value=on1", "Rec*value=gone"},
        {"cancelled editor", 0, 1, std::nullopt, IDOK, "Rec*value=on1", "Rec*value=off1"},
        // A comma could not be read back from the layer line.
        {"comma", 0, 1, "Rec*value=a,b", IDOK, "Rec*value=on1", "Rec*value=off1"},
        // Over 127 characters the editor stays closed and the whole line is kept.
        {"long line", 1, 1, "short", IDOK, longLine, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LAYERENTRY* layer = Layers().FindLayer(c.row);
        const std::string oldSelect = layer->selectLine;
        const std::string oldDeselect = layer->deselectLine;
        ScriptedPopupEditor editor;
        editor.reply = c.reply;
        auto dialog = OpenSelection();
        QTableWidget* list = List(*dialog, CLayerSelectionDlg::IDC_LAYER_LIST);
        DoubleClickCell(list, c.row, c.column);
        EXPECT_EQ(layer->selectLine, oldSelect) << "stored before OK or Apply";
        // The Apply case toggles the tick away and back, so only the line edit is stored.
        if (c.button == CLayerSelectionDlg::IDC_APPLY) {
            // Only a double click on the layer column enables Apply; twice leaves the tick.
            DoubleClickCell(list, c.row, 0);
            DoubleClickCell(list, c.row, 0);
        }
        Button(*dialog, c.button)->click();
        EXPECT_EQ(layer->selectLine, c.selectLine);
        EXPECT_EQ(layer->deselectLine, c.deselectLine);
        layer->selectLine = oldSelect;
        layer->deselectLine = oldDeselect;
    }
    // Both refused edits leave their own message in the trace.
    EXPECT_TRUE(m_trace.contains("can not be stored in the layer line"));
    EXPECT_TRUE(m_trace.contains("popup editor: text longer than 127"));
}

// An object on none of the three present layers counts as hidden, as Lost is on layer 5 (0x20);
// No, or Yes with no active layer, leaves it there, and Yes with layer 1 active adds bit 1, giving
// 0x22.
TEST_F(LayerDialogs, FindHiddenObjectsBringsThemOntoTheActiveLayer)
{
    AddObject("Lost", "5");
    AddObject("interpreterX", "7");  // never reported, whatever its layers
    m_view->ShowActiveLayer();
    HWND lost = Object("Lost")->m_hWnd;
    ASSERT_TRUE(lost->isHidden());
    const std::string question = "There ARE hidden Objects in your Workspace!\n"
                                 "Do you want them to get visible in the current selected layer?";
    struct Case {
        const char* name;
        int answer;
        int activeLayer;
        uint32_t lostLayers;
    };
    const Case cases[] = {
        {"no", IDNO, 0, 0x20},
        {"no active layer", IDYES, -1, 0x20},
        {"yes", IDYES, 1, 0x22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layers().SelectLayer(c.activeLayer, false);
        m_boxes.texts.clear();
        m_boxes.answers = {c.answer};
        auto dialog = OpenSelection();
        Button(*dialog, CLayerSelectionDlg::IDC_FIND_HIDDEN)->click();
        ASSERT_EQ(m_boxes.texts.size(), 1u);
        EXPECT_EQ(m_boxes.texts.front(), question);
        EXPECT_EQ(LayersOf("Lost"), c.lostLayers);
        EXPECT_EQ(LayersOf("interpreterX"), 0x80u);
    }
    // After the last case Lost is on the active layer 1, so its window shows.
    EXPECT_FALSE(lost->isHidden()) << "the view shows the found object";

    // With Lost now on a present layer, the same button only reports that nothing is hidden.
    m_boxes.texts.clear();
    auto dialog = OpenSelection();
    Button(*dialog, CLayerSelectionDlg::IDC_FIND_HIDDEN)->click();
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts.front(), "There are no hidden Objects in your Workspace!");
}

// After a resize to 900 by 600 the list keeps its top left corner and the same margin on the
// right; the buttons sit on one row below it, Cancel centred with OK and Apply 2 pixels either
// side, and Find Hidden ending at the list's right edge.
TEST_F(LayerDialogs, SelectionLayoutKeepsTheListAndCentresTheButtons)
{
    auto dialog = OpenSelection();
    QTableWidget* list = List(*dialog, CLayerSelectionDlg::IDC_LAYER_LIST);
    const QPoint listTopLeft = list->pos();
    dialog->resize(900, 600);
    QApplication::processEvents();

    EXPECT_EQ(list->pos(), listTopLeft);
    EXPECT_EQ(list->x() + list->width(), 900 - list->x());
    const int third = list->width() / 3;
    EXPECT_EQ(list->columnWidth(0), third);
    EXPECT_EQ(list->columnWidth(1), third);
    // The last column is one third less two scroll bar widths, so the three columns fit without a
    // horizontal scroll bar.
    EXPECT_EQ(list->columnWidth(2), third - 2 * list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    QPushButton* ok = Button(*dialog, IDOK);
    QPushButton* cancel = Button(*dialog, IDCANCEL);
    QPushButton* apply = Button(*dialog, CLayerSelectionDlg::IDC_APPLY);
    QPushButton* find = Button(*dialog, CLayerSelectionDlg::IDC_FIND_HIDDEN);
    EXPECT_NEAR(cancel->x() + cancel->width() / 2.0, 900 / 2.0, 1.0);
    EXPECT_EQ(cancel->x() - (ok->x() + ok->width()), 2);
    EXPECT_EQ(apply->x() - (cancel->x() + cancel->width()), 2);
    for (QPushButton* button : {ok, cancel, apply, find}) {
        EXPECT_EQ(button->y(), ok->y());
        EXPECT_GT(button->y(), list->y() + list->height());
        EXPECT_LT(button->y() + button->height(), 600);
    }
    EXPECT_EQ(find->x() + find->width(), list->x() + list->width());
}

// One row per object in table order, with its layers as one-based numbers, so B on 0x5 reads
// "1,3"; there are no buttons and the list fills the window with the same margin on every side.
TEST_F(LayerDialogs, AdministrationListsEveryObjectWithItsLayers)
{
    CLayerAdministrationDlg dialog(nullptr, Doc().GetHostinfoTable());
    dialog.resize(600, 500);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Layer Administration");
    QTableWidget* list = List(dialog, CLayerAdministrationDlg::IDC_OBJECT_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Objects");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Layers");
    EXPECT_EQ(list->columnWidth(0), 200);

    ASSERT_EQ(list->rowCount(), 3);
    const char* rows[][2] = {{"A", "1"}, {"B", "1,3"}, {"C", "1"}};  // table order, layers 1..32
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), rows[row][0]);
        EXPECT_EQ(list->item(row, 1)->text(), rows[row][1]);
    }
    EXPECT_TRUE(dialog.findChildren<QPushButton*>().isEmpty());
    EXPECT_EQ(list->geometry(), QRect(list->x(), list->x(), 600 - 2 * list->x(), 500 - 2 * list->x()));
    EXPECT_EQ(list->y(), list->x());
}

}  // namespace

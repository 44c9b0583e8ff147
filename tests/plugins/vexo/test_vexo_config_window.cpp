// The wall station's configuration window as the program runs it: opened from the station on a
// page with the wall-panel module and the fake matrix device, driven through its widgets.
#include "CObjectBarGroup.h"
#include "CObjectBarTab.h"
#include "COutlookBar.h"
#include "ModuleParameterDialogs.h"
#include "VexoStationState.h"
#include "WallStationPage.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// QRgb holds alpha in its top byte; masking it off lets the result be compared with plain RGB
// values such as 0xFF0000.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // The press and release are delivered straight to the widget by sendEvent, so the handlers run
    // before Click returns.
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The release carries no held buttons, as after a real release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void DoubleClick(QWidget* widget)
{
    // Only the double-click event is sent, at (5, 5), with no press or release around it.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &click);
}

// Typed into the field and committed with Enter.
void Type(QLineEdit* edit, const QString& text)
{
    // Selecting all first makes the typed characters replace the field's text instead of adding to
    // it.
    edit->selectAll();
    for (QChar c : text) {
        // Each character goes as a key press with key code 0 and the character as text.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
}

// The entry chosen as the user chooses it.
void Choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    // ASSERT_GE only returns from Choose; the calling test goes on.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so it is
    // emitted here to reach the handlers listening for one.
    emit combo->activated(index);
}

// Answers the next popup menu with the entry of that text.
void ChooseFromNextMenu(const QString& text)
{
    // The menu's exec blocks the caller in its own event loop, so the answer is queued as a zero
    // timer that fires inside that loop; with no popup open it does nothing.
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // If several entries share the text the last one becomes active; Return then triggers the
        // active entry.
        for (QAction* action : menu->actions())
            if (action->text() == text)
                menu->setActiveAction(action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
    });
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the "\r\n" line ends as written, so saves compare byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The next search starts after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Presses on the palette's entry of that text, moves a little and lets go at `global`.
void DragFromPalette(COutlookBar* bar, const std::string& text, QPoint global)
{
    // Every tab and group is searched and the last item with that caption is kept.
    const CObjectBarItem* entry = nullptr;
    for (const CObjectBarTab& tab : bar->GetModel().GetTabs())
        for (const CObjectBarGroup& group : tab.groups)
            for (const CObjectBarItem& item : group.items)
                if (item.caption == text)
                    entry = &item;
    ASSERT_NE(entry, nullptr) << text;
    const QPoint start(entry->rect.left + 5, entry->rect.top + 5);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // The bar must hold the mouse grab after the press, or the following move and release would
    // not reach it.
    ASSERT_EQ(QWidget::mouseGrabber(), bar);
    // A move of (3, 3) from the press starts the drag.
    QTest::mouseMove(bar, start + QPoint(3, 3));
    // The cursor and the release point are both put at the target before letting go.
    QCursor::setPos(global);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(global));
}

class VexoConfigWindow : public WallStationPage {
protected:
    void SetUp() override
    {
        // The base set-up runs first; then the device description Vexo.xml is copied from the
        // source tree into the test's program folder.
        WallStationPage::SetUp();
        std::filesystem::copy_file(std::string(KELONET_SOURCE_DIR) + "/programfolder/Devices/Vexo.xml",
                                   folder.file("Devices/Vexo.xml"));
        paletteOf = LoadedModuleEntry<COutlookBar* (*)(QWidget*)>("Vexo", "VexoPaletteOfModule");
        ASSERT_NE(paletteOf, nullptr);
        // The optional is filled only here, after the module is loaded, and its check must pass
        // before any test runs.
        dialogs.emplace();
        ASSERT_TRUE(dialogs->Found());
    }
    HWND Found(const std::string& name)
    {
        // Gives null unless a window of that name exists and a_IsWindow still accepts it.
        HWND window = Window(name.c_str());
        return window && a_IsWindow(window) ? window : nullptr;
    }
    HWND Config(const std::string& station = "Vexo_1") { return Found(station + " - Configuration"); }
    HWND Page(const std::string& station = "Vexo_1") { return Found(station + " - Configuration ConfigDlg"); }
    HWND Diagnostics(const std::string& station = "Vexo_1")
    {
        return Found(station + " - Configuration Diagnostics");
    }
    template <typename T>
    static T* Control(HWND page, int id)
    {
        // Controls are found by object name, which is their numeric id as text.
        return page ? page->findChild<T*>(QString::number(id)) : nullptr;
    }
    // The context command "Configuration" of the station.
    void Configure(const char* station = "Vexo_1") { SendMessage(Window(station), WM_APP_RUNMENU, 0, 1); }
    // The front-unit views of the page by their place, slot 1 to 3.
    static QWidget* ViewAt(HWND page, int slot)
    {
        // Views are direct children named 6014 or 6020 at y 45 and x = 291 + 114 * (slot - 1): 291
        // for slot 1, 405 for slot 2, 519 for slot 3.
        for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if ((child->objectName() == "6014" || child->objectName() == "6020") &&
                child->pos() == QPoint(291 + 114 * (slot - 1), 45))
                return child;
        return nullptr;
    }
    static void PointAtSlot(HWND page, int slot)
    {
        // The point is 48 right of the view's left edge at y 140, inside that slot's view.
        QCursor::setPos(page->mapToGlobal(QPoint(291 + 114 * (slot - 1) + 48, 140)));
    }
    std::string Saved(const char* station)
    {
        const std::string path = folder.file("Temp/saved.pn");
        FILE* file = fopen(path.c_str(), "wb");
        // The station writes its save into the file, which is then read back whole.
        a_SendSave(Window(station), file, 0);
        fclose(file);
        return ReadAll(path);
    }
    // The functions dialog that is shown, if one is.
    CParameterDialog* ShownDialog() const
    {
        const std::vector<CParameterDialog*> shown = dialogs->Visible();
        // The most recently listed visible dialog is taken.
        return shown.empty() ? nullptr : shown.back();
    }
    bool Close(HWND window)
    {
        window->close();
        // Deletions posted with deleteLater run only when DeferredDelete events are delivered, so
        // they are sent on each round until the window is gone.
        return pumpUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !a_IsWindow(window);
        });
    }

    // The module's code behind the palette and the functions dialog.
    COutlookBar* (*paletteOf)(QWidget* page) = nullptr;
    std::optional<ModuleParameterDialogs> dialogs;
};

}  // namespace

TEST_F(VexoConfigWindow, OpensOnceAndTakesADroppedUnitARadioGroupAndLabels)
{
    // The station is added with 7 and no device, so it has no front units yet.
    AddStation("Vexo_1", 7, "");
    HWND station = Window("Vexo_1");
    rootWindow->show();
    station->show();
    DoubleClick(station);
    HWND window = Config();
    ASSERT_NE(window, nullptr) << "a station without front units opens its configuration";
    EXPECT_EQ(window->windowTitle(), "Vexo_1 - Configuration");
    // The window is 708 by 567 and is parented to the program's root window.
    EXPECT_EQ(window->size(), QSize(708, 567));
    EXPECT_EQ(window->parentWidget(), rootWindow.get());
    EXPECT_TRUE(window->isVisible());
    // The tab bar 6053 holds two tabs; the second is "Diagnostic".
    auto* tabs = Control<QTabBar>(window, 6053);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Diagnostic");
    HWND page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(Diagnostics(), nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(Diagnostics()->isVisible());
    // A second double click and the context command only focus the open window: the root window
    // keeps one dialog child.
    DoubleClick(station);
    Configure();
    EXPECT_EQ(Config(), window) << "focused, not opened again";
    EXPECT_EQ(window->parentWidget()->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    // The palette's unit let go over slot 3 lands in slot 1.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window must be exposed before dragging, since the drop point is read from real screen
    // positions.
    COutlookBar* palette = paletteOf(page);
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    // This is the point PointAtSlot(page, 3) uses: 291 + 228 + 48 across, 140 down.
    const QPoint slot3 = page->mapToGlobal(QPoint(291 + 228 + 48, 140));
    // No view stands in slot 3 yet, so the page itself is under the point and takes the drop.
    ASSERT_EQ(QApplication::widgetAt(slot3), page);
    DragFromPalette(palette, "Vexo-6", slot3);
    // The unit dropped over slot 3 fills slot 1; slots 2 and 3 stay empty.
    EXPECT_EQ(Get("Vexo_1", "slots"), "Vexo-6,,");
    QWidget* view = ViewAt(page, 1);
    ASSERT_NE(view, nullptr);
    // A Vexo-6 view is named 6020.
    EXPECT_EQ(view->objectName(), "6020");
    // The saved label line holds the six default labels and two empty fields.
    EXPECT_NE(Saved("Vexo_1").find(
                  "Vexo_1*VexoControlLabel=1,CHANNEL 1,CHANNEL 2,CHANNEL 3,CHANNEL 4,CHANNEL 5,CHANNEL 6,,\r\n"),
              std::string::npos);

    // Row 1 clicked, made a radio group with three on values.
    Click(view, QPoint(40, 15));
    auto* selector = Control<QComboBox>(page, 6007);
    // The selector lists six buttons and starts on "Button 1".
    EXPECT_EQ(selector->count(), 6);
    EXPECT_EQ(selector->currentText(), "Button 1");
    EXPECT_EQ(Control<QLineEdit>(page, 6013)->text(), "Vexo-6");
    Choose(Control<QComboBox>(page, 6009), "Radio Group");
    auto* onValues = Control<QLineEdit>(page, 6022);
    ASSERT_TRUE(onValues->isVisibleTo(page));
    // A new radio group starts with the on values "1,2".
    EXPECT_EQ(onValues->text(), "1,2");
    Type(onValues, "3,7,9");
    EXPECT_EQ(onValues->text(), "3,7,9");
    const std::string saved = Saved("Vexo_1");
    // One control line at row 1 holds the group with its three on values; no line starts at row 2.
    EXPECT_NE(saved.find("Vexo_1*VexoControl=1,1,1,RBC,0,3,7,9\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Vexo_1*VexoControl=1,2,"), std::string::npos) << "one group on rows 1 to 3";

    // A label with ',' is refused; the field shows the label in effect.
    auto* label = Control<QLineEdit>(page, 6017);
    // The label field is enabled once the row has a control.
    ASSERT_TRUE(label->isEnabled());
    Type(label, "MIC,1");
    EXPECT_TRUE(trace.contains("can not hold ','"));
    // After the refusal the field shows the label in effect, "CHANNEL 1".
    EXPECT_EQ(label->text(), "CHANNEL 1");
    Type(label, "MIC 1");
    // The committed label is stored as the station's Slot1.Caption1.
    EXPECT_EQ(Get("Vexo_1", "Slot1.Caption1"), "MIC 1");

    // Saved (before the label changed) and read back as another station: the same lines and panel.
    const std::string copy = Replaced(saved, "Vexo_1", "Vexo_2");
    std::istringstream lines(copy);
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of('\r') + 1);
        // Lines for Online and connection are not fed back; every other line must be taken (1).
        if (line.rfind("Vexo_2*Online=", 0) != 0 && line.rfind("Vexo_2*connection=", 0) != 0) {
            EXPECT_EQ(Line(line), 1) << line;
        }
    }
    // Vexo_2's save, renamed back, must equal Vexo_1's earlier save.
    EXPECT_EQ(Replaced(Saved("Vexo_2"), "Vexo_2", "Vexo_1"), saved);
    Configure("Vexo_2");
    HWND reopened = Page("Vexo_2");
    ASSERT_NE(reopened, nullptr);
    // Selecting button 2 on Vexo_2 shows the same radio group and its on values.
    Choose(Control<QComboBox>(reopened, 6007), "Button 2");
    EXPECT_EQ(Control<QComboBox>(reopened, 6009)->currentText(), "Radio Group");
    EXPECT_EQ(Control<QLineEdit>(reopened, 6022)->text(), "3,7,9");

    // Closed: the window and its pages leave the tree.
    ASSERT_TRUE(Close(window));
    // After closing, the window and both pages are gone from the object tree.
    EXPECT_EQ(Object("Vexo_1 - Configuration"), nullptr);
    EXPECT_EQ(Object("Vexo_1 - Configuration ConfigDlg"), nullptr);
    EXPECT_EQ(Object("Vexo_1 - Configuration Diagnostics"), nullptr);
    Configure();
    EXPECT_NE(Config(), nullptr) << "opens again after closing";
}

TEST_F(VexoConfigWindow, RemovalOnlineLockAndMissingUnits)
{
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    // The station gets Vexo-4, Vexo-6, Vexo-4 in slots 1 to 3.
    ASSERT_EQ(Line("Vexo_1*slots=Vexo-4,Vexo-6,Vexo-4"), 1);
    rootWindow->show();
    Configure();
    HWND page = Page();
    ASSERT_NE(page, nullptr);
    QWidget* first = ViewAt(page, 1);
    QWidget* second = ViewAt(page, 2);
    QWidget* third = ViewAt(page, 3);
    ASSERT_TRUE(first && second && third);
    Click(third, QPoint(40, 15));
    // Slot 3 holds the second Vexo-4, so the field 6042 reads "2".
    EXPECT_EQ(Control<QLineEdit>(page, 6042)->text(), "2") << "the second Vexo-4";

    // The CAN address field: typed text stays until committed, then it follows the station.
    auto* address = Control<QLineEdit>(page, 6003);
    // A poll fills the address field with the station's 7.
    Poll(500);
    EXPECT_EQ(address->text(), "7");
    address->selectAll();
    QKeyEvent nine(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9");
    QCoreApplication::sendEvent(address, &nine);
    // While the typed 9 is not yet committed, a poll leaves it alone.
    Poll(500);
    EXPECT_EQ(address->text(), "9") << "not overwritten while typed";
    // Return commits the typed address to the station.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(address, &enter);
    EXPECT_EQ(Get("Vexo_1", "address"), "9");
    // Once committed, the field follows the station again and shows the address set by line, 11.
    ASSERT_EQ(Line("Vexo_1*address=11"), 1);
    Poll(500);
    EXPECT_EQ(address->text(), "11");

    // Online, the panel reporting one Vexo-4 of two.
    probe->answers["Z1"].status[11] = VEXO_STATUS_ONLINE;
    probe->values["Z1"]["Online"] = "1";
    // The device reports one Vexo-4 and one Vexo-6 against the two Vexo-4 configured.
    probe->values["Z1"]["Vexo_1.Cards"] = "1,1";
    Poll(500);
    // Online, these controls are disabled while the ones in the next list stay enabled.
    for (int id : {6009, 1006, 1001, 6022, 6026, 6030, 6003, 6049, 6044})
        EXPECT_FALSE(Control<QWidget>(page, id)->isEnabled()) << id;
    for (int id : {6046, 6047, 6032, 6007})
        EXPECT_TRUE(Control<QWidget>(page, id)->isEnabled()) << id;
    const int bottom = third->height() - 5;
    // A red pixel near the bottom left marks the NOT FOUND text of slot 3's view; slots 1 and 2
    // show none.
    EXPECT_EQ(Pixel(third->grab().toImage(), 2, bottom), 0xFF0000u) << "Vexo-4: NOT FOUND on the second Vexo-4";
    EXPECT_NE(Pixel(first->grab().toImage(), 2, bottom), 0xFF0000u);
    EXPECT_NE(Pixel(second->grab().toImage(), 2, bottom), 0xFF0000u);
    // Going offline again re-enables the control 6009.
    probe->values["Z1"]["Online"] = "0";
    Poll(500);
    EXPECT_TRUE(Control<QWidget>(page, 6009)->isEnabled());

    // A request of an operation the page does not know comes back as operation 3.
    REQUESTITEM request;
    request.dwOperation = 7;
    // An unknown operation returns 0 and the request comes back rewritten to operation 3.
    EXPECT_EQ(a_SendWindowRequest(page, &request), 0);
    EXPECT_EQ(request.dwOperation, 3u);

    // The slot menu of slot 1, through the view: its unit goes, the others move down.
    PointAtSlot(page, 1);
    ChooseFromNextMenu("Remove Front Unit");
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(40, 40), first->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::sendEvent(first, &menu);
    // Slot 1's Vexo-4 is removed; the Vexo-6 and the second Vexo-4 move down and only two views
    // remain.
    EXPECT_EQ(Get("Vexo_1", "slots"), "Vexo-6,Vexo-4,");
    EXPECT_EQ(ViewAt(page, 1), second);
    EXPECT_EQ(ViewAt(page, 2), third);
    EXPECT_EQ(ViewAt(page, 3), nullptr);
    EXPECT_EQ(page->findChildren<QWidget*>("6014").size() + page->findChildren<QWidget*>("6020").size(), 2u);
}

TEST_F(VexoConfigWindow, ClickedRowOfARadioGroupIsFramedInRedItsGroupInGrey)
{
    AddStation("Vexo_1", 7, "");
    ASSERT_EQ(Line("Vexo_1*slots=Vexo-6"), 1);
    // The line places a radio group on slot 1 row 2; the view frames rows 2 to 3 as its group.
    ASSERT_EQ(Line("Vexo_1*VexoControl=1,2,1,RBC,0,1,2"), 1);
    rootWindow->show();
    Configure();
    QWidget* view = ViewAt(Page(), 1);
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(40, 75));  // row 3, the group's second row
    const QImage image = view->grab().toImage();
    // Row 3's cell is red at both x 5 and x 87.
    EXPECT_EQ(Pixel(image, 5, 75), 0xFF0000u) << "row 3's cell";
    EXPECT_EQ(Pixel(image, 87, 75), 0xFF0000u);
    EXPECT_NE(Pixel(image, 5, 45), 0xFF0000u) << "row 2's cell is not picked";
    // The grey frame at x 3 and at y 33 and 95 matches the group rectangle {3, 33, 90, 96} of a
    // group placed on row 2.
    EXPECT_EQ(Pixel(image, 3, 45), 0x969696u) << "the group's frame, rows 2 to 3";
    EXPECT_EQ(Pixel(image, 40, 33), 0x969696u);
    EXPECT_EQ(Pixel(image, 40, 95), 0x969696u);
    // The red pixel at (0, 100) marks the view of the selected slot.
    EXPECT_EQ(Pixel(image, 0, 100), 0xFF0000u) << "the view of the selected slot";
    EXPECT_EQ(Control<QComboBox>(Page(), 6007)->currentText(), "Button 3");
}

TEST_F(VexoConfigWindow, DiagnosticsFromTheDeviceAndItsCommands)
{
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    rootWindow->show();
    Configure();
    HWND window = Config();
    HWND page = Diagnostics();
    ASSERT_NE(page, nullptr);
    auto* tabs = Control<QTabBar>(window, 6053);
    // Clicking the second tab shows the diagnostics page and hides the configuration page.
    Click(tabs, tabs->tabRect(1).center());
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(Page()->isVisible());

    // Offline: no values, grey lamps, the buttons disabled.
    Poll(500);
    // Lamp n is the label with id 15397 + n - 1, so lamp 1 is 15397; its colour is read at (10,
    // 10) of its pixmap.
    auto lamp = [&](int n) { return Pixel(Control<QLabel>(page, 15397 + n - 1)->pixmap().toImage(), 10, 10); };
    // Offline, lamp 1 is grey and the five command buttons are disabled.
    EXPECT_EQ(lamp(1), 0x808080u);
    for (int id : {6062, 6065, 6067, 6063, 6064})
        EXPECT_FALSE(Control<QWidget>(page, id)->isEnabled()) << id;

    auto& values = probe->values["Z1"];
    values["Online"] = "1";
    values["Vexo_1.Cards"] = "2,1";
    values["Vexo_1.ErrorFlags"] = "0,0,0,80,0,0,0,0";
    values["Vexo_1.OperatingMode"] = "2";
    values["Vexo_1.Firmware"] = "BL 1.0 / FW 2.3";
    Poll(500);
    EXPECT_EQ(Control<QLabel>(page, 6061)->text(), "2 x Vexo-4;  1 x Vexo-6");
    EXPECT_EQ(Control<QLabel>(page, 6060)->text(), "BL 1.0 / FW 2.3");
    // The 80 in byte 3 turns lamp 1 red while lamp 2 stays green.
    EXPECT_EQ(lamp(1), 0xDC0000u) << "CONFIG CHECKSUM";
    EXPECT_EQ(lamp(2), 0x00BE00u);
    auto* diagnostic = Control<QPushButton>(page, 6067);
    ASSERT_TRUE(diagnostic->isEnabled());
    // OperatingMode 2 shows the diagnostic button checked; clicking it sends mode 3.
    EXPECT_TRUE(diagnostic->isChecked());
    Click(diagnostic, QPoint(10, 10));
    EXPECT_EQ(DeviceValue("Vexo_1.OperatingMode"), "3");

    // This local FileDialogScript hides the fixture's dialogs member for the rest of the test.
    FileDialogScript dialogs;
    std::filesystem::create_directories(folder.file("Firmware/Vexo"));
    const std::string image = folder.file("Firmware/Vexo/wall.bin");
    std::ofstream(image) << "image";
    dialogs.answers = {image};
    Click(Control<QPushButton>(page, 6063), QPoint(10, 10));
    // The device gets the number the station was added with, 7, then the image path.
    EXPECT_EQ(DeviceValue("Vexo.FirmwareUpdate"), "7," + image);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Select Vexo Firmware");
}

TEST_F(VexoConfigWindow, StationLeavingClosesItsWindow)
{
    AddStation("Vexo_1", 7, "");
    rootWindow->show();
    Configure();
    QPointer<QWidget> window = Config();
    ASSERT_FALSE(window.isNull());
    // Deleting the station window deletes its configuration window and pages with it.
    delete Window("Vexo_1");
    EXPECT_TRUE(window.isNull()) << "the pages work on the station's model";
    EXPECT_EQ(Object("Vexo_1 - Configuration ConfigDlg"), nullptr);
}

TEST_F(VexoConfigWindow, FunctionsDialogDropsOnTheConnectionsList)
{
    AddDevice("Z1");
    AddDevice("Z2");
    AddStation("Vexo_1", 7, "Z1");
    ASSERT_EQ(Line("Vexo_1*slots=Vexo-6"), 1);
    // The line places a push button on slot 1 row 1.
    ASSERT_EQ(Line("Vexo_1*VexoControl=1,1,1,PBC,1,0"), 1);
    rootWindow->show();
    Configure();
    HWND window = Config();
    HWND page = Page();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Click(ViewAt(page, 1), QPoint(40, 15));
    ASSERT_EQ(Control<QComboBox>(page, 6009)->currentText(), "Push Button");
    // The button 6044 opens the functions dialog for the selected control.
    Click(Control<QPushButton>(page, 6044), QPoint(10, 10));
    CParameterDialog* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);

    // The keyword of Z1, the rows of both devices selected.
    QTreeWidget* tree = dialog->Tree();
    // Only the two matrix devices are listed; the loop expands each and looks for the "Preset"
    // keyword under Z1 only.
    ASSERT_EQ(tree->topLevelItemCount(), 2) << "only the matrix devices";
    QTreeWidgetItem* keyword = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* device = tree->topLevelItem(i);
        tree->expandItem(device);
        for (int k = 0; device->text(0) == "Z1" && k < device->childCount(); ++k)
            if (device->child(k)->text(0) == "Preset")
                keyword = device->child(k);
    }
    ASSERT_NE(keyword, nullptr);
    // The same-class scope is chosen before the keyword, and the row list then holds two rows, all
    // selected.
    dialogs->scope(dialog, ParameterDialogRules::Scope::SameClass)->click();
    tree->setCurrentItem(keyword);
    QTreeWidget* rows = dialog->List();
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    rows->selectAll();

    auto* connections = Control<QListWidget>(page, 1001);
    // The drop point is inside the viewport of the list 1001.
    const QPoint over = connections->viewport()->mapToGlobal(QPoint(20, 20));
    ASSERT_TRUE(dialogs->beginDrag(dialog));
    ASSERT_TRUE(dialogs->endDrag(dialog, QApplication::widgetAt(over)));
    // Dropping adds both rows as connections and the keyword to the list 1006; the save holds the
    // function Preset and the connections Z1,Z2.
    EXPECT_EQ(connections->count(), 2);
    EXPECT_EQ(Control<QListWidget>(page, 1006)->count(), 1);
    const std::string saved = Saved("Vexo_1");
    EXPECT_NE(saved.find("Vexo_1*VexoControlFunction=1,1,1,Preset\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Vexo_1*VexoControlConnection=1,1,1,Z1,Z2\r\n"), std::string::npos) << saved;

    // Opened again it is raised, not doubled; it goes with the window.
    QPointer<QWidget> opened = dialog;
    Click(Control<QPushButton>(page, 6044), QPoint(10, 10));
    // Opening again shows the same dialog, not a second one; closing the window destroys it.
    EXPECT_EQ(dialogs->Visible(), std::vector<CParameterDialog*>{dialog});
    ASSERT_TRUE(Close(window));
    EXPECT_TRUE(opened.isNull());
}

// The configuration and diagnostics pages of a configured, online station on a real display
// (tests/e2e/test_vexo_config_screenshot.sh): the pictures stay in KELONET_SCREENSHOT_DIR.
TEST_F(VexoConfigWindow, PagesPicture)
{
    // Without KELONET_SCREENSHOT_DIR the test is skipped.
    const char* folderOut = std::getenv("KELONET_SCREENSHOT_DIR");
    if (!folderOut)
        GTEST_SKIP() << "takes its pictures under tests/e2e/test_vexo_config_screenshot.sh";
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    for (const char* line : {"Vexo_1*slots=Vexo-4,Vexo-6", "Vexo_1*VexoControl=1,1,1,IRBC,2",
                             "Vexo_1*VexoControl=1,5,1,UDMC,0.50,-80.00,0.00", "Vexo_1*VexoControl=2,2,1,RBC,0,1,2,3",
                             "Vexo_1*VexoControl=2,6,1,ABC,Z4700PRESETLOAD,U03",
                             "Vexo_1*VexoControlLabel=1,MIC,LINE,,,VOLUME",
                             "Vexo_1*VexoControlLabel=2,,MUSIC A,MUSIC B,MUSIC C,,PARTY"})
        ASSERT_EQ(Line(line), 1) << line;
    auto& values = probe->values["Z1"];
    values["Online"] = "1";
    values["Vexo_1.Cards"] = "1,1";
    values["Vexo_1.ErrorFlags"] = "00,00,04,80,00,00,00,00";
    values["Vexo_1.Firmware"] = "BL 1.02 / FW 2.31";
    values["Vexo.SysErrorFlags"] = "none";
    values["CAN.Baudrate"] = "125 kBit/s";
    // The status is set at index 7, the address the station was added with.
    probe->answers["Z1"].status[7] = VEXO_STATUS_ONLINE;
    rootWindow->show();
    Configure();
    HWND window = Config();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Poll(500);
    // y 45 picks row 2 of slot 2's view, the first row of the radio group placed there.
    Click(ViewAt(Page(), 2), QPoint(40, 45));
    const QImage configuration = window->grab().toImage();
    Click(Control<QTabBar>(window, 6053), Control<QTabBar>(window, 6053)->tabRect(1).center());
    Poll(500);
    const QImage diagnostics = window->grab().toImage();
    EXPECT_EQ(configuration.size(), QSize(708, 567));
    // The two pictures must differ, showing the tab switch redrew the window before the second
    // grab.
    EXPECT_NE(configuration, diagnostics);
    EXPECT_TRUE(configuration.save(QString::fromLocal8Bit(folderOut) + "/vexo_configuration.png"));
    EXPECT_TRUE(diagnostics.save(QString::fromLocal8Bit(folderOut) + "/vexo_diagnostics.png"));
}

// The framework's connection dialog and object list: what they list, the one line the connection
// dialog sends, and objects that go while a dialog is open.
#include "CConnectionDlg.h"
#include "CObjectListDlg.h"
#include "TestObjects.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A window that owns its object and keeps the lines sent to it.
class LineWindow : public QWidget, public CObjectWindow {
public:
    LineWindow(HOSTINFO* root, const char* name, const char* windowClass) : CObjectWindow(this)
    {
        // The object is named and the window class is set before the object enters the root's
        // table. The destructor takes it out again, so lamp.reset() removes Lamp from what the
        // dialogs see.
        a_InitializeHostinfo(this, &object, root);
        object.SetName(name);
        a_SetWindowClassName(this, windowClass);
        a_AddHostinfo(root, &object);
    }
    ~LineWindow() override { a_RemoveHostinfo(object.m_pParent, &object); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        // Asked for its object, the window answers with the object's address.
        if (message == WM_APP_GETHOSTINFO)
            return reinterpret_cast<LRESULT>(&object);
        if (message == WM_APP_LINE)
            lines.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    HOSTINFO object;
    std::vector<std::string> lines;
};

class ConnectionObjectDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        a_InitializeHostinfo(nullptr, &root, nullptr);
        root.SetName("doc");
        lamp = std::make_unique<LineWindow>(&root, "Lamp", "LAMPCLASS");
        fader = std::make_unique<LineWindow>(&root, "Fader", "FADERCLASS");
        a_InitializeHostinfo(nullptr, &drawn, &root);
        drawn.SetName("Picture");
        a_AddHostinfo(&root, &drawn);
        // Lamp starts connected to one name, "Old", which is not in the table.
        lamp->object.m_connections = {"Old"};
    }
    void TearDown() override
    {
        a_RemoveHostinfo(&root, &drawn);
        // Closed dialogs are freed through deleteLater, so pending deletions are run before the
        // fixture's objects go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestRoot root;
    std::unique_ptr<LineWindow> lamp;
    std::unique_ptr<LineWindow> fader;
    // Table order is Lamp, Fader, Picture, the order of adding in SetUp.
    HOSTINFO drawn;  // an object without a window
};

TEST_F(ConnectionObjectDialogs, ConnectionDialogEditsTheListAndSendsOneLine)
{
    auto* dialog = static_cast<CConnectionDlg*>(a_ConnectionDlg(0, &root, &lamp->object));
    ASSERT_NE(dialog, nullptr);
    QPointer<QWidget> alive(dialog);
    EXPECT_EQ(dialog->GetConnections(), CStringList{"Old"});
    // The candidates are the other objects in table order, Lamp itself left out, and the
    // windowless Picture among them.
    EXPECT_EQ(dialog->GetCandidates(), (CStringList{"Fader", "Picture"}));

    EXPECT_TRUE(dialog->Add("Fader"));
    EXPECT_FALSE(dialog->Add("Fader"));  // already connected
    EXPECT_FALSE(dialog->Add(""));
    EXPECT_TRUE(dialog->Add("Picture"));
    EXPECT_TRUE(dialog->Remove("Old"));
    EXPECT_FALSE(dialog->Remove("Old"));
    EXPECT_EQ(dialog->ConnectedList()->count(), 2);
    // Edits stay inside the dialog until OK: nothing is sent, and the object's own list is
    // untouched.
    EXPECT_TRUE(lamp->lines.empty());  // nothing before OK
    EXPECT_EQ(lamp->object.m_connections, CStringList{"Old"});

    EXPECT_TRUE(dialog->OnOK());
    // OK sends one line to the edited object only: "*connection=" followed by the connected names
    // joined by commas, in the order they were added.
    EXPECT_EQ(lamp->lines, std::vector<std::string>{"*connection=Fader,Picture"});
    EXPECT_TRUE(fader->lines.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());  // OK closes it
}

TEST_F(ConnectionObjectDialogs, ConnectionDialogOfAGoneObjectSendsNothing)
{
    // For an object without a window there is nobody to send to, so no dialog opens.
    EXPECT_EQ(a_ConnectionDlg(0, &root, &drawn), nullptr);  // no window to send to
    auto* dialog = static_cast<CConnectionDlg*>(a_ConnectionDlg(0, &root, &lamp->object));
    ASSERT_NE(dialog, nullptr);
    dialog->Add("Fader");
    lamp.reset();
    // Once the object is gone, OK returns false and sends nothing anywhere.
    EXPECT_FALSE(dialog->OnOK());
    EXPECT_TRUE(fader->lines.empty());
}

TEST_F(ConnectionObjectDialogs, ObjectListShowsTheTableAndOpensPropertyDialogs)
{
    auto* dialog = static_cast<CObjectListDlg*>(a_ObjectDlg2(0, &root, "Execute Tasks"));
    ASSERT_NE(dialog, nullptr);
    // With no owner window nothing else deletes the dialog, so the test owns it.
    std::unique_ptr<QWidget> owned(dialog);  // no owner window here
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Execute Tasks"));
    QTableWidget* list = dialog->List();
    // One row per table object, in table order; the windowless Picture shows an empty class.
    ASSERT_EQ(list->rowCount(), 3);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Lamp", "LAMPCLASS"}, {"Fader", "FADERCLASS"}, {"Picture", ""}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->item(row, CObjectListDlg::COLUMN_NAME)->text().toStdString(), expected[row].first);
        EXPECT_EQ(list->item(row, CObjectListDlg::COLUMN_CLASS)->text().toStdString(), expected[row].second);
    }

    // Row 1 is Fader. Its property dialog is opened and stored in the object's m_hPropertyWnd.
    HWND opened = dialog->OpenRow(1);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(fader->object.m_hPropertyWnd, opened);
    EXPECT_EQ(dialog->OpenRow(1), opened);  // an open dialog is brought up, not made again
    fader.reset();
    // A row whose object has gone, a row past the end and a null root all give null.
    EXPECT_EQ(dialog->OpenRow(1), nullptr);  // its object has gone
    EXPECT_EQ(dialog->OpenRow(7), nullptr);
    EXPECT_EQ(a_ObjectDlg2(0, nullptr, "Execute Tasks"), nullptr);
}

} // namespace

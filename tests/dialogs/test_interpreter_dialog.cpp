// The interpreter configuration dialog over a real interpreter: its lists as drop targets, the
// refresh, drops and popup edits that reach the saved file, and closing by the interpreter.
#include "../automation/test_interpreter_objects.h"

#include "CInterpreterDialog.h"
#include "CellClicks.h"
#include "ScriptedPopupEditor.h"

#include "WindowFunctions.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using interpreter_test::InterpreterFixture;
using interpreter_test::LineRecorder;

// The dialogs are made with no parent widget; the fixture's interpreter is what closes and removes
// them.
class InterpreterDialog : public InterpreterFixture {
protected:
    void TearDown() override
    {
        InterpreterFixture::TearDown();  // deleting the interpreter closes its dialogs
        // Delivers the deletions the interpreter posted, so that no dialog of this test is still
        // alive when the next one starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens a shown, parentless dialog over the fixture's interpreter; it lives until its Close
    // button or the interpreter's deletion removes it.
    CInterpreterDialog* Open()
    {
        auto* dialog = new CInterpreterDialog(nullptr, *interpreter);
        dialog->show();
        return dialog;
    }
    static QTableWidget* ListOf(CInterpreterDialog* dialog, int id)
    {
        return dialog->findChild<QTableWidget*>(QString::number(id));
    }
    static void Click(CInterpreterDialog* dialog, int id)
    {
        dialog->findChild<QPushButton*>(QString::number(id))->click();
    }
    static QString Cell(QTableWidget* list, int row, int column) { return list->item(row, column)->text(); }
    // Hands a dropped line to the dialog as a WM_APP_LINE message with the text pointer in lParam;
    // the result is 1 when the dialog took the line and 0 when it left it to the default handling.
    static long Drop(CInterpreterDialog* dialog, const char* line)
    {
        return long(SendMessage(dialog, WM_APP_LINE, 0, reinterpret_cast<LPARAM>(line)));
    }
};

// The drag sources find the lists by their window titles "Connections" and "Connections1", so
// titles and parent must stay as they are; the dialog also registers as the interpreter's property
// window and refreshes once a second.
TEST_F(InterpreterDialog, ListsAreTheDropTargetsTheDragSourcesLookFor)
{
    CInterpreterDialog* dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Interpreter Configuration");
    EXPECT_EQ(interpreter->m_hPropertyWnd, dialog);
    struct Expected {
        int id;
        const char* text;
        QStringList headings;
        std::vector<int> widths;
    } lists[] = {
        {CInterpreterDialog::IDC_REQUEST_LIST, "Connections", {"IN", "Request", "Value"}, {40, 300, 100}},
        {CInterpreterDialog::IDC_RESULT_LIST, "Connections1", {"OUT", "Name", "Expression", "Value", "Operation"},
         {40, 150, 150, 50, 150}},
    };
    for (const Expected& expected : lists) {
        QTableWidget* list = ListOf(dialog, expected.id);
        ASSERT_NE(list, nullptr) << expected.id;
        EXPECT_EQ(list->windowTitle(), expected.text);
        // The drag source sends its lines to the parent of the window it finds.
        EXPECT_EQ(GetParent(list), dialog);
        ASSERT_EQ(list->columnCount(), expected.headings.size());
        for (int column = 0; column < list->columnCount(); ++column) {
            EXPECT_EQ(list->horizontalHeaderItem(column)->text(), expected.headings[column]);
            EXPECT_EQ(list->columnWidth(column), expected.widths[size_t(column)]);
        }
    }
    EXPECT_TRUE(dialog->GetRefreshTimer()->isActive());
    EXPECT_EQ(dialog->GetRefreshTimer()->interval(), 1000);
}

// With results 1 and 2 present, New Expression appends row 2 showing number 3, keeping 2 in its
// user data, with expression "1"; its value stays empty until a tick evaluates all rows.
TEST_F(InterpreterDialog, NewExpressionShowsItsValueAfterOneTick)
{
    Line("result=1,\"A\",2,X*x");
    Line("result=2,\"B\",3,X*x");
    CInterpreterDialog* dialog = Open();
    QTableWidget* results = ListOf(dialog, CInterpreterDialog::IDC_RESULT_LIST);
    Click(dialog, CInterpreterDialog::IDC_NEW_EXPRESSION);
    ASSERT_EQ(results->rowCount(), 3);
    EXPECT_EQ(Cell(results, 2, 0), "3");
    EXPECT_EQ(results->item(2, 0)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(Cell(results, 2, 2), "1");
    EXPECT_EQ(Cell(results, 2, 3), "");
    dialog->OnTimer();
    // Result 1 was loaded with expression 2, so the first tick shows its value as "2".
    EXPECT_EQ(Cell(results, 0, 3), "2");
    EXPECT_EQ(Cell(results, 2, 3), "1");
}

// With a row selected, a *function line and then a *connection line join into
// "connection*function"; *connection fills the request list and *connection1 the operation column
// of the result list, and both reach the saved file at once.
TEST_F(InterpreterDialog, DropsOnTheDialogDefineWhatTheFileSaves)
{
    Line("request=2,X*x");
    Line("result=1,\"Level\",1,Old*value");
    CInterpreterDialog* dialog = Open();
    QTableWidget* requests = ListOf(dialog, CInterpreterDialog::IDC_REQUEST_LIST);
    QTableWidget* results = ListOf(dialog, CInterpreterDialog::IDC_RESULT_LIST);

    requests->selectRow(0);
    EXPECT_EQ(Drop(dialog, "*function=level"), 1);
    EXPECT_EQ(Drop(dialog, "*connection=Fader1"), 1);
    EXPECT_EQ(Cell(requests, 0, 1), "Fader1*level");

    results->selectRow(0);
    EXPECT_EQ(Drop(dialog, "*function=gain"), 1);
    EXPECT_EQ(Drop(dialog, "*connection1=Obj"), 1);
    EXPECT_EQ(Cell(results, 0, 4), "Obj*gain");

    EXPECT_EQ(SavedConfiguration(), "request=2,Fader1*level\r\nresult=1,\"Level\",1,Obj*gain\r\n");
    EXPECT_EQ(Drop(dialog, "nosuchword"), 0) << "left to the default handling";
}

// A double click on a request's Request column or a result's Expression column opens the popup
// editor over the cell, owned by the dialog; a cancel leaves the cell as it was and the Value
// column opens no editor, so three editors are shown in all.
TEST_F(InterpreterDialog, DoubleClickEditsTheCellInThePopupEditor)
{
    Line("request=1,X*x");
    Line("result=1,\"\",1,Old*value");
    CInterpreterDialog* dialog = Open();
    QTableWidget* requests = ListOf(dialog, CInterpreterDialog::IDC_REQUEST_LIST);
    QTableWidget* results = ListOf(dialog, CInterpreterDialog::IDC_RESULT_LIST);
    ScriptedPopupEditor editor;

    DoubleClickCell(requests, 0, 1);  // cancelled
    ASSERT_EQ(editor.shown.size(), 1u);
    EXPECT_STREQ(editor.shown[0].szText, "X*x");
    EXPECT_EQ(editor.shown[0].hOwner, dialog);

    editor.reply = "Fader3*level";
    DoubleClickCell(requests, 0, 1);
    EXPECT_EQ(Cell(requests, 0, 1), "Fader3*level");
    DoubleClickCell(requests, 0, 2);  // the value is not editable
    editor.reply = "in1+1";
    DoubleClickCell(results, 0, 2);
    EXPECT_EQ(editor.shown.size(), 3u);
    // The tick evaluates the edited expression and shows its value before the saved file is
    // checked.
    dialog->OnTimer();
    EXPECT_EQ(Cell(results, 0, 3), "1");
    EXPECT_EQ(SavedConfiguration(), "request=1,Fader3*level\r\nresult=1,\"\",in1+1,Old*value\r\n");
}

// While the editor is open, New Expression takes the free number 2 and refills the list, moving
// result 3 from row 1 to row 2; the edit must still reach result 3, so the dialog has to find it
// by its number, not by its old row.
TEST_F(InterpreterDialog, AnEditGoesToItsResultWhenTheListIsRefilledMeanwhile)
{
    Line("result=1,\"One\",1,X*x");
    Line("result=3,\"Three\",3,X*x");
    CInterpreterDialog* dialog = Open();
    QTableWidget* results = ListOf(dialog, CInterpreterDialog::IDC_RESULT_LIST);
    ScriptedPopupEditor editor;
    editor.reply = "Edited";
    editor.whileOpen = [&] { Click(dialog, CInterpreterDialog::IDC_NEW_EXPRESSION); };
    DoubleClickCell(results, 1, 1);
    ASSERT_EQ(results->rowCount(), 3);
    EXPECT_EQ(Cell(results, 1, 1), "");
    EXPECT_EQ(Cell(results, 2, 1), "Edited");
    EXPECT_EQ(SavedConfiguration(), "result=1,\"One\",1,X*x\r\nresult=2,\"\",1,\r\nresult=3,\"Edited\",3,X*x\r\n");
}

TEST_F(InterpreterDialog, ShowFunctionsAsksTheProjectsWindowForTheFunctionsDialog)
{
    CInterpreterDialog* dialog = Open();
    LineRecorder recorder;
    // Swaps the projects window for a recorder so that the line the button sends is captured, then
    // puts the window back before checking.
    HWND previous = std::exchange(root.m_hWnd, &recorder);
    Click(dialog, CInterpreterDialog::IDC_SHOW_FUNCTIONS);
    root.m_hWnd = previous;
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"*parameterdlg="}));
}

// A dialog closed by its Close button is gone after the deferred deletes; deleting the interpreter
// hides every other open dialog and schedules its deletion, and until that runs a tick does
// nothing and a drop returns 0.
TEST_F(InterpreterDialog, DeletingTheInterpreterClosesEveryOpenDialog)
{
    QPointer<CInterpreterDialog> first = Open();
    QPointer<CInterpreterDialog> second = Open();
    QPointer<CInterpreterDialog> closed = Open();
    Click(closed, CInterpreterDialog::IDC_CLOSE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());

    interpreter->Delete();
    // The fixture must no longer hold the interpreter once it has been deleted here.
    interpreter = nullptr;
    ASSERT_FALSE(first.isNull()) << "deleted later, on the event loop";
    EXPECT_FALSE(first->isVisible());
    // A tick or a drop still on its way touches nothing.
    first->OnTimer();
    EXPECT_EQ(Drop(first, "*connection=A1"), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

}  // namespace

// The framework's property dialog: the object's rows, edits run as lines, change notices, closing.
#include "CKeywordTable.h"
#include "CPropertyDlg.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An object with a keyword table: a number, a text in the page's code page, read-only rows (one
// with a long dotted name, as the building-automation displays have).
class PropertyObject : public HOSTINFO {
public:
    static constexpr const char* LONG_KEYWORD = "data.brenner.betriebsstunden.stufe2.gesamt";

    explicit PropertyObject(const char* name) { SetName(name); }

    // The line arrives as a long and is cast back to text. The table runs it with the given code,
    // and its answer is returned unchanged; the notice test expects 1 for the accepted "gain=42".
    long OnLoad(UINT code, long line) override
    {
        return Table().ExecuteLine(*this, code, reinterpret_cast<const char*>(line), "Test");
    }
    // The list handle arrives as a long and is passed to the table as an HWND.
    long OnSaveToListCtrl(UINT, long listView) override
    {
        Table().FillList(*this, reinterpret_cast<HWND>(listView));
        return 0;
    }

    std::string gain = "0";
    // Kept as single-byte code-page text, not UTF-8. The dialog must convert it, because the first
    // test expects the row to read "Grüße".
    std::string caption = "Gr\xFC\xDF" "e";  // Grüße

private:
    // On a get, the value is written into the caller's buffer of REQUEST_TEXT_SIZE. On a set, any
    // character other than a digit or minus, or an empty value, returns 0 and leaves gain as it
    // was; this refusal is what the "loud" case relies on.
    static BOOL Gain(REQUESTITEM* request, PropertyObject* self)
    {
        auto* text = static_cast<char*>(request->pValue);
        if (request->dwOperation == REQ_GET) {
            snprintf(text, REQUEST_TEXT_SIZE, "%s", self->gain.c_str());
            return 1;
        }
        const std::string value = text;
        if (value.empty() || value.find_first_not_of("-0123456789") != std::string::npos)
            return 0;
        self->gain = std::to_string(std::stoi(value));  // kept in its own form: "007" becomes "7"
        return 1;
    }
    static BOOL Caption(REQUESTITEM* request, PropertyObject* self)
    {
        auto* text = static_cast<char*>(request->pValue);
        if (request->dwOperation == REQ_GET)
            snprintf(text, REQUEST_TEXT_SIZE, "%s", self->caption.c_str());
        else
            self->caption = text;
        return 1;
    }
    // Every set is refused. This makes "version" and the long keyword read-only rows that the
    // refused-edit test uses.
    static BOOL Version(REQUESTITEM* request, PropertyObject*)
    {
        if (request->dwOperation != REQ_GET)
            return 0;
        snprintf(static_cast<char*>(request->pValue), REQUEST_TEXT_SIZE, "1.0");
        return 1;
    }
    static const CKeywordTable<PropertyObject>& Table()
    {
        // The rows end at the null entry. The KW_COMMAND row is left out of the list, so the
        // dialog shows four rows, in table order: caption, LONG_KEYWORD, gain, version.
        static const KEYWORDENTRY_T<PropertyObject> rows[] = {
            {"caption", Caption, KW_SAVED},
            {LONG_KEYWORD, Version, KW_INFO},
            {"gain", Gain, KW_SAVED},
            {"reset", Gain, KW_COMMAND},  // a command: not listed
            {"version", Version, KW_INFO},
            {nullptr, nullptr, 0},
        };
        // Built once, on the first call, and shared by every PropertyObject.
        static const CKeywordTable<PropertyObject> table(rows);
        return table;
    }
};

// Collects each row as a pair of column 0 (keyword) and column 1 (value), in display order.
std::vector<std::pair<QString, QString>> Rows(const QTableWidget* list)
{
    std::vector<std::pair<QString, QString>> rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows.emplace_back(list->item(row, 0)->text(), list->item(row, 1)->text());
    return rows;
}

// Answers "<no row>" rather than an empty string, so a missing row can't pass for an empty value.
QString Shown(const QTableWidget* list, const QString& keyword)
{
    for (const auto& [key, value] : Rows(list))
        if (key == keyword)
            return value;
    return QStringLiteral("<no row>");
}

// Answers -1 when no row has the keyword.
int RowOf(const QTableWidget* list, const QString& keyword)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, 0)->text() == keyword)
            return row;
    return -1;
}

// Runs the event loop's work, deferred deletions included, until the window is gone.
template <class Window>
bool Gone(const QPointer<Window>& window)
{
    return pumpUntil([&] {
        // Deferred deletions are sent explicitly on each pass. Otherwise a window that deletes
        // itself after closing might stay alive, and the QPointer would never turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    });
}

class PropertyDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root's window handle points to a real widget, so the dialog has a parent window.
        root.m_hWnd = &rootWindow;
        // Mode 0 creates the dialog without showing it, as the first test checks. The dynamic_cast
        // confirms that a CPropertyDlg came back.
        dialog = dynamic_cast<CPropertyDlg*>(a_PropertyDlg(0, &root, &object));
        ASSERT_NE(dialog, nullptr);
    }
    // If the dialog already deleted itself, the QPointer yields null and the delete does nothing.
    void TearDown() override { delete dialog.data(); }

    QTableWidget* List() const { return dialog->List(); }

    TraceCollector trace;
    QWidget rootWindow;
    HOSTINFO root;
    PropertyObject object{"Page1*Fader1"};
    // A QPointer, so the tests can see when the dialog deletes itself.
    QPointer<CPropertyDlg> dialog;
};

TEST_F(PropertyDialog, ListsTheObjectsRowsInAHiddenWindowKeptInItsField)
{
    EXPECT_EQ(object.m_hPropertyWnd, dialog.data());  // callers check it before opening another
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Page1*Fader1"));
    const std::vector<std::pair<QString, QString>> expected = {{"caption", QString::fromUtf8("Grüße")},
                                                               {PropertyObject::LONG_KEYWORD, "1.0"},
                                                               {"gain", "0"},
                                                               {"version", "1.0"}};
    EXPECT_EQ(Rows(List()), expected);
    // Only the value column can be edited; the keyword column stays fixed.
    EXPECT_FALSE(List()->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(List()->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(PropertyDialog, ShowsEveryKeywordWholeAndEachValueOnOneLine)
{
    const QString keyword = PropertyObject::LONG_KEYWORD;
    const int row = RowOf(List(), keyword);
    const QFontMetrics metrics(List()->font());
    // The keyword column must be wider than the long keyword's text. The rest of the dialog must
    // still leave at least 160 pixels for the values.
    EXPECT_GT(List()->columnWidth(0), metrics.horizontalAdvance(keyword)) << "the keyword is not cut";
    EXPECT_GE(dialog->width() - List()->columnWidth(0), 160) << "and the values keep their room";
    EXPECT_EQ(List()->item(row, 0)->toolTip(), keyword);

    // A command's output ends with a line end: shown as one line, level with the other values.
    for (const char* output : {"Mon Dec 14 10:00:00 2026\n", "Mon Dec 14 10:00:00 2026\r\n"}) {
        // A trailing "\n" or "\r\n" is dropped from the shown value. The next case shows that an
        // inner line break becomes a space instead.
        object.caption = output;
        dialog->Refresh();
        EXPECT_EQ(Shown(List(), "caption"), "Mon Dec 14 10:00:00 2026");
    }
    object.caption = "two\nlines";
    dialog->Refresh();
    EXPECT_EQ(Shown(List(), "caption"), "two lines");
}

// Escape closes the window as its close button does, but an edit in progress takes its own Escape
// (the edit is dropped, the window stays).
TEST_F(PropertyDialog, EscapeClosesTheWindowUnlessAnEditTakesIt)
{
    // Only a key press is sent, with no release.
    const auto escape = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    dialog->show();
    const int row = RowOf(List(), "gain");
    List()->setCurrentCell(row, 1);
    // editItem opens an in-place QLineEdit, which findChild then locates inside the list.
    List()->editItem(List()->item(row, 1));
    auto* editor = List()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("99");
    // Escape sent to the editor only ends the edit. The dialog stays visible, and gain still reads
    // "0", so the typed "99" was never run.
    escape(editor);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(object.gain, "0");

    // Escape sent to the list itself closes the dialog. Once it is deleted, the object's field
    // must be cleared.
    escape(List());
    EXPECT_TRUE(Gone(dialog));
    EXPECT_EQ(object.m_hPropertyWnd, nullptr);
}

TEST_F(PropertyDialog, AnEditRunsItsLineAndShowsTheObjectsValue)
{
    // The edit runs as a "caption=..." line. The UTF-8 text goes back to the object as code-page
    // bytes, and the row then shows the object's value read back.
    EXPECT_TRUE(dialog->EditValue(RowOf(List(), "caption"), QString::fromUtf8("Straße")));
    EXPECT_EQ(object.caption, "Stra\xDF" "e");
    EXPECT_EQ(Shown(List(), "caption"), QString::fromUtf8("Straße"));
    EXPECT_TRUE(object.m_bModified);  // run at run time (code 0), not as a file line

    // The row shows "7", not the typed "007", because the value is read back from the object after
    // the line runs.
    EXPECT_TRUE(dialog->EditValue(RowOf(List(), "gain"), "007"));
    EXPECT_EQ(Shown(List(), "gain"), "7");

    // The same through the list's own in-place editing.
    List()->item(RowOf(List(), "gain"), 1)->setText("-12");
    // An edit made through the item is handled after the change notice is delivered, so the test
    // waits for it.
    EXPECT_TRUE(pumpUntil([&] { return object.gain == "-12"; }));
    EXPECT_EQ(Shown(List(), "gain"), "-12");
}

TEST_F(PropertyDialog, ARefusedEditShowsTheOldValueAgainAndIsTraced)
{
    // typed is what the user enters; kept is the value the row must show again after the refusal.
    struct Case {
        const char* keyword;
        const char* typed;
        const char* kept;
    };
    // gain refuses text that is not a number, and version refuses every set.
    for (const Case& c : {Case{"gain", "loud", "0"}, Case{"version", "2.0", "1.0"}}) {
        trace.clear();
        const int row = RowOf(List(), c.keyword);
        List()->item(row, 1)->setText(c.typed);
        EXPECT_TRUE(pumpUntil([&] { return trace.contains("line refused"); })) << c.keyword;
        EXPECT_EQ(Shown(List(), c.keyword), c.kept) << c.keyword;
        // Besides "line refused", the trace must name the line as "keyword=typed", for example
        // "gain=loud".
        EXPECT_TRUE(trace.contains(std::string(c.keyword) + "=" + c.typed)) << ::testing::PrintToString(trace.lines());
    }
    EXPECT_EQ(object.gain, "0");
    // No refused line marks the object as modified.
    EXPECT_FALSE(object.m_bModified);
}

TEST_F(PropertyDialog, FollowsTheObjectsChangeNotices)
{
    // Run with code 0, as an edit at run time. The dialog still shows "0" right after, and shows
    // "42" only once the posted notice has been handled.
    std::string line = "gain=42";  // changed by someone else: the object posts WM_APP+4 to its field
    ASSERT_EQ(object.OnLoad(0, reinterpret_cast<long>(line.data())), 1);
    EXPECT_EQ(Shown(List(), "gain"), "0");
    EXPECT_TRUE(pumpUntil([&] { return Shown(List(), "gain") == "42"; }));
}

TEST_F(PropertyDialog, ClosingClearsTheFieldOnlyWhileItNamesTheDialog)
{
    dialog->close();
    EXPECT_TRUE(Gone(dialog));
    EXPECT_EQ(object.m_hPropertyWnd, nullptr);

    QWidget other;
    dialog = dynamic_cast<CPropertyDlg*>(a_PropertyDlg(0, &root, &object));
    // Another window now holds the field, so closing this dialog must leave the field as it is.
    object.m_hPropertyWnd = &other;  // the object's own dialog took the field meanwhile
    dialog->close();
    EXPECT_TRUE(Gone(dialog));
    EXPECT_EQ(object.m_hPropertyWnd, &other);
}

TEST_F(PropertyDialog, ModeOneShowsTheWindowAtTheCursor)
{
    // A second object, so the fixture's dialog is not involved.
    PropertyObject second("Knob");
    QPointer<QWidget> shown = a_PropertyDlg(1, &root, &second);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), QCursor::pos());
    EXPECT_EQ(second.m_hPropertyWnd, shown.data());
    // Deleting the window directly, without closing it, also clears the object's field.
    delete shown.data();
    EXPECT_EQ(second.m_hPropertyWnd, nullptr);
}

TEST_F(PropertyDialog, AnObjectThatGoesAwayTakesItsDialogWithIt)
{
    auto doomed = std::make_unique<PropertyObject>("Doomed");
    QPointer<QWidget> window = a_PropertyDlg(0, &root, doomed.get());
    // a_CleanHostinfo clears the field at once. The window then disappears after the object itself
    // is freed.
    a_CleanHostinfo(doomed.get());
    EXPECT_EQ(doomed->m_hPropertyWnd, nullptr);
    doomed.reset();
    EXPECT_TRUE(Gone(window));
}

TEST(PropertyDialogWithoutObject, IsRefusedWithATrace)
{
    TraceCollector trace;
    // A null root and a null object give no dialog, only a trace.
    EXPECT_EQ(a_PropertyDlg(0, nullptr, nullptr), nullptr);
    EXPECT_FALSE(trace.lines().empty());
}

} // namespace

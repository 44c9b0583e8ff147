// The functions-and-connections dialog over controls of a test module that offer keywords.

#include "CDocumentHost.h"
#include "CParameterDialog.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

using ParameterDialogRules::DropKind;
using ParameterDialogRules::Scope;

namespace {

// Each test starts with four controls in m_root: Amp1, Amp2 and Plain of class FUNCCTL and Amp3 of
// FUNCCTL2. Each test ends with every dialog closed before the objects go. What a control received
// is read through Lines, which keeps in m_seen how far each control has been read.
class ParameterDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what a closed dialog leaves for the next one. The reopening test shows that
        // position, size and filter carry over, so without this a test could start with another
        // test's filter.
        CParameterDialog::ForgetRemembered();
        m_folder.installTestModule("FuncCtl", "Controls");
        // The module installed just before must be the one library that loads, since the controls
        // below are of its classes.
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
        a_InitializeHostinfo(m_window.get(), &m_root, nullptr);
        Control("FUNCCTL", "Amp1");
        Control("FUNCCTL", "Amp2");
        // Amp3 is the only control of another class, which the SameClass scope cases rely on to
        // leave it out.
        Control("FUNCCTL2", "Amp3");
        Control("FUNCCTL", "Plain");
        // An empty keyword list makes Plain offer nothing, so it never appears in a dialog's tree
        // and serves only as a drop target.
        Line("Plain", "keywords=");
    }

    void TearDown() override
    {
        // Dialogs are closed and their deferred deletion flushed before the objects are destroyed,
        // because their items refer to those objects. The libraries are unloaded last, after
        // everything made from them is gone.
        CParameterDialog::CloseAll(&m_root);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_root.DestroyObjects();
        m_window.reset();
        a_UnloadLibrarys();
    }

    void Control(const char* className, const char* name)
    {
        // For Control("FUNCCTL", "Amp1") the line is control=0x00000000 FUNCCTL "Amp1" 0x50000000
        // 10,10,40x40. A load that does not report 1 fails the test and prints the line.
        const std::string line =
            std::string("control=0x00000000 ") + className + " \"" + name + "\" 0x50000000 10,10,40x40";
        ASSERT_EQ(m_root.LoadLine(line.c_str()), 1) << line;
    }
    // Looks the object up by name without a null check, so only names of loaded objects may be
    // passed.
    QWidget* Window(const char* name) { return a_FindHostinfo(&m_root, name)->m_hWnd; }
    void Line(const char* name, std::string line)
    {
        SendMessage(Window(name), WM_APP_LINE, 0, reinterpret_cast<LPARAM>(line.data()));
        Lines(name);  // the test's own lines are no drop's
    }
    // Every line the control received since the last call.
    std::vector<std::string> Lines(const char* name)
    {
        std::string text;
        a_GetObjectText(a_FindHostinfo(&m_root, name), "lines", text);
        std::vector<std::string> lines;
        // Reading starts at the offset stored for the control, which is 0 on first use because the
        // map inserts it, and cuts at each '\n'. For text "a\nbc\n" from offset 0 the result is
        // {"a", "bc"} and the offset becomes 5, so the next call returns only what arrives later.
        for (size_t start = m_seen[name]; start < text.size();) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        m_seen[name] = text.size();
        return lines;
    }
    std::string Saved(const char* name)
    {
        // The temporary file is closed by fclose when the function returns.
        std::unique_ptr<FILE, int (*)(FILE*)> file(tmpfile(), fclose);
        // The control writes its saved form into the file, which is then read from its start. Text
        // beyond 4096 bytes is cut, and the string is shrunk to the bytes actually read.
        SendMessage(Window(name), WM_APP_SAVE, 0, reinterpret_cast<LPARAM>(file.get()));
        std::string text(4096, '\0');
        rewind(file.get());
        text.resize(fread(text.data(), 1, text.size(), file.get()));
        return text;
    }

    // Joins the first-column texts of the direct children with single blanks, for example "eq
    // mute", or gives "" when there are none, so that a whole level can be compared as one string.
    static std::string Texts(QTreeWidgetItem* parent)
    {
        std::string text;
        for (int i = 0; i < parent->childCount(); ++i)
            text += (i ? " " : "") + parent->child(i)->text(0).toStdString();
        return text;
    }
    // The invisible root holds the top-level items, so this serves the list as well as the tree.
    static std::string TopTexts(QTreeWidget* tree) { return Texts(tree->invisibleRootItem()); }
    // The item at the path of texts, expanded, and what lies on the way.
    static QTreeWidgetItem* Item(CParameterDialog& dialog, std::initializer_list<const char*> path)
    {
        QTreeWidgetItem* item = dialog.Tree()->invisibleRootItem();
        for (const char* text : path) {
            QTreeWidgetItem* found = nullptr;
            // The first child with the text wins. A text that matches no child ends the walk with
            // null rather than a partial item.
            for (int i = 0; i < item->childCount() && !found; ++i)
                if (item->child(i)->text(0) == text)
                    found = item->child(i);
            if (!found)
                return nullptr;
            item = found;
            // Each item on the way is expanded before its children are searched, and the item
            // returned is left expanded too.
            item->setExpanded(true);
        }
        return item;
    }
    // Making an item current is how the tests choose the keyword the list shows rows for.
    static void Select(CParameterDialog& dialog, QTreeWidgetItem* item) { dialog.Tree()->setCurrentItem(item); }
    static void SelectRows(CParameterDialog& dialog, std::vector<int> rows)
    {
        // The old selection is cleared first so only the given rows count. The given order does
        // not decide the sending order: the connection test shows rows sent in list order.
        dialog.List()->clearSelection();
        for (int row : rows)
            dialog.List()->topLevelItem(row)->setSelected(true);
    }

    TempProgramFolder m_folder;
    CDocumentHost m_root;
    // Parent window for the hosted controls, released in TearDown only after the objects are
    // destroyed.
    std::unique_ptr<QWidget> m_window = std::make_unique<QWidget>();
    // Per control name, how many characters of its "lines" text Lines has already returned.
    std::map<std::string, size_t> m_seen;
};

// Amp1's display name replaces its object name in the tree. Amp2 offers only its own keywords,
// while Amp1 and Amp3 keep the keywords they offer without a keywords line, which the expansions
// below show as eq.band1.gain, eq.band1.freq, eq.bypass and mute.
TEST_F(ParameterDialog, TwoDialogsListTheObjectsThatOfferKeywordsThroughTheirFilter)
{
    Line("Amp2", "keywords=eq.band1.gain,mute");
    Line("Amp1", "displayname=Main Amp");
    // Each call opens a new, modeless dialog, and both show up in OpenDialogs.
    CParameterDialog* first = CParameterDialog::Open(&m_root);
    CParameterDialog* second = CParameterDialog::Open(&m_root);
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(TopTexts(first->Tree()), "Main Amp Amp2 Amp3") << "Plain offers none";
    EXPECT_EQ(TopTexts(second->Tree()), "Main Amp Amp2 Amp3");

    EXPECT_EQ(Texts(Item(*first, {"Main Amp"})), "eq mute");
    EXPECT_EQ(Texts(Item(*first, {"Main Amp", "eq"})), "band1 bypass");
    EXPECT_EQ(Texts(Item(*first, {"Main Amp", "eq", "band1"})), "gain freq");

    // Without Match case the filter ignores case. "BYPASS" keeps the objects holding eq.bypass and
    // drops Amp2, whose keywords have no bypass. With case, nothing passes.
    second->FilterEdit()->setText("BYPASS");
    EXPECT_EQ(TopTexts(second->Tree()), "Main Amp Amp3");
    EXPECT_EQ(Texts(Item(*second, {"Main Amp"})), "eq");
    EXPECT_EQ(Texts(Item(*second, {"Main Amp", "eq"})), "bypass");
    second->MatchCaseBox()->click();
    EXPECT_EQ(TopTexts(second->Tree()), "");
    EXPECT_EQ(TopTexts(first->Tree()), "Main Amp Amp2 Amp3") << "each dialog filters for itself";
    EXPECT_EQ(CParameterDialog::OpenDialogs().size(), 2u);

    first->close();
    // Closing only schedules deletion; the dialog leaves OpenDialogs once deferred deletes are
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CParameterDialog::OpenDialogs().size(), 1u) << "a closed dialog deletes itself";
}

// A row names an object that has a keyword ending in the selected item's text as whole segments,
// followed by that keyword without the text. The scope decides which objects are searched.
TEST_F(ParameterDialog, ListShowsTheObjectsOfTheKeywordInEachScope)
{
    Line("Amp1", "displayname=Main Amp");
    Line("Amp2", "keywords=gain,eq.band1.gain,eq.band10.gain");
    CParameterDialog* dialog = CParameterDialog::Open(&m_root);
    const auto rows = [dialog] { return TopTexts(dialog->List()); };
    EXPECT_TRUE(dialog->ScopeButton(Scope::SelectedObject)->isChecked());

    // In the default scope, selecting "gain" under Main Amp.eq.band1 lists only the selected
    // object, and the list's current row is that object's row.
    Select(*dialog, Item(*dialog, {"Main Amp", "eq", "band1", "gain"}));
    EXPECT_EQ(rows(), "Main Amp.eq.band1");
    ASSERT_NE(dialog->List()->currentItem(), nullptr);
    EXPECT_EQ(dialog->List()->currentItem()->text(0), "Main Amp.eq.band1");

    // Amp2's keywords gain, eq.band1.gain and eq.band10.gain all end in the segment gain, which
    // gives the rows Amp2, Amp2.eq.band1 and Amp2.eq.band10.
    dialog->ScopeButton(Scope::SameClass)->click();
    EXPECT_EQ(rows(), "Main Amp.eq.band1 Amp2 Amp2.eq.band1 Amp2.eq.band10") << "Amp3 is of another class";
    dialog->ScopeButton(Scope::AllObjects)->click();
    EXPECT_EQ(rows(), "Main Amp.eq.band1 Amp2 Amp2.eq.band1 Amp2.eq.band10 Amp3.eq.band1");

    // A filter change clears the rows until a tree item is selected again. The scope stays
    // AllObjects, and the filter now drops Amp2's plain gain, which lacks band1. The current row
    // follows the newly selected object's keyword.
    dialog->FilterEdit()->setText("band1");
    EXPECT_EQ(rows(), "") << "empty after a filter change";
    Select(*dialog, Item(*dialog, {"Amp2", "eq", "band10", "gain"}));
    EXPECT_EQ(rows(), "Main Amp.eq.band1 Amp2.eq.band1 Amp2.eq.band10 Amp3.eq.band1");
    EXPECT_EQ(dialog->List()->currentItem()->text(0), "Amp2.eq.band10");
}

// eq.band1 and eq.band10 form separate groups because keywords are split into whole segments.
TEST_F(ParameterDialog, FunctionStructureFlattensAGroupAndGroupsItAgain)
{
    Line("Amp1", "keywords=eq.band1.gain,eq.band10.gain,eq.band1.freq,eq.bypass");
    CParameterDialog* dialog = CParameterDialog::Open(&m_root);
    QTreeWidgetItem* eq = Item(*dialog, {"Amp1", "eq"});
    EXPECT_EQ(Texts(eq), "band1 band10 bypass");
    // Only a group lying below another group offers the switch; the object item and the leaf
    // bypass do not.
    EXPECT_FALSE(dialog->OffersFunctionStructure(Item(*dialog, {"Amp1"})));
    EXPECT_FALSE(dialog->OffersFunctionStructure(Item(*dialog, {"Amp1", "eq", "bypass"})));
    QTreeWidgetItem* band1 = Item(*dialog, {"Amp1", "eq", "band1"});
    ASSERT_TRUE(dialog->OffersFunctionStructure(band1));

    // Flattening replaces band1, at its own place, by one item per keyword below it, named with
    // the rest joined by dots and kept in keyword order. band10 is left alone, and the first new
    // item becomes current.
    dialog->OnFunctionStructure(band1);
    EXPECT_EQ(Texts(eq), "band1.gain band1.freq band10 bypass");
    EXPECT_EQ(dialog->Tree()->currentItem()->text(0), "band1.gain");

    QTreeWidgetItem* freq = eq->child(1);
    ASSERT_TRUE(dialog->OffersFunctionStructure(freq));
    // Switching band1.freq back collects every sibling starting with band1 and a dot into one
    // group at the index of the first of them. That group becomes current and expanded, with gain
    // and freq as its children.
    dialog->OnFunctionStructure(freq);
    EXPECT_EQ(Texts(eq), "band1 band10 bypass");
    QTreeWidgetItem* group = eq->child(0);
    EXPECT_EQ(dialog->Tree()->currentItem(), group);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(Texts(group), "gain freq");
}

// A dragged keyword becomes part of the target's function list. The merged list is sent as a
// *function line and also appears in what the control saves.
TEST_F(ParameterDialog, DroppedKeywordIsAddedToTheControlsFunctions)
{
    CParameterDialog* dialog = CParameterDialog::Open(&m_root);
    QTreeWidgetItem* gain = Item(*dialog, {"Amp1", "eq", "band1", "gain"});
    // Only leaf items start a drag, and ending a drag that never began does nothing and returns
    // false.
    EXPECT_FALSE(dialog->BeginTreeDrag(Item(*dialog, {"Amp1", "eq"}))) << "groups are not dragged";
    EXPECT_FALSE(dialog->EndTreeDrag(Window("Amp2")));

    ASSERT_TRUE(dialog->BeginTreeDrag(gain));
    EXPECT_EQ(CParameterDialog::DropCursor(DropKind::TreeKeyword, Window("Amp2")), Qt::DragCopyCursor);
    // Before the drop Amp2's function is a single blank, which counts as empty, so the line holds
    // gain alone.
    EXPECT_TRUE(dialog->EndTreeDrag(Window("Amp2")));
    EXPECT_EQ(Lines("Amp2"), (std::vector<std::string>{"*function=gain"})) << "a single blank is no function";
    EXPECT_NE(Saved("Amp2").find("Amp2*function=gain\r\n"), std::string::npos) << Saved("Amp2");

    // Dropping a keyword the function already lists sends nothing; a new one is appended after a
    // comma.
    dialog->BeginTreeDrag(gain);
    dialog->EndTreeDrag(Window("Amp2"));
    EXPECT_TRUE(Lines("Amp2").empty()) << "listed already";
    dialog->BeginTreeDrag(Item(*dialog, {"Amp1", "mute"}));
    dialog->EndTreeDrag(Window("Amp2"));
    EXPECT_EQ(Lines("Amp2"), (std::vector<std::string>{"*function=gain,mute"}));

    // A "Functions" window hands the keyword to its owner; other windows take nothing.
    QWidget functions(Window("Amp3"));
    // The child window's title decides: exactly "Functions" takes a keyword, "Functions1" takes
    // nothing, and list rows are refused on either.
    functions.setWindowTitle("Functions");
    QWidget other(Window("Amp3"));
    other.setWindowTitle("Functions1");
    EXPECT_EQ(CParameterDialog::DropCursor(DropKind::TreeKeyword, &functions), Qt::DragCopyCursor);
    EXPECT_EQ(CParameterDialog::DropCursor(DropKind::TreeKeyword, &other), Qt::ForbiddenCursor);
    EXPECT_EQ(CParameterDialog::DropCursor(DropKind::ListRows, &functions), Qt::ForbiddenCursor);
    // Drops on a refused window and on no window send Amp3 nothing.
    dialog->BeginTreeDrag(gain);
    dialog->EndTreeDrag(&other);
    dialog->BeginTreeDrag(gain);
    dialog->EndTreeDrag(nullptr);
    EXPECT_TRUE(Lines("Amp3").empty());
    dialog->BeginTreeDrag(gain);
    dialog->EndTreeDrag(&functions);
    EXPECT_EQ(Lines("Amp3"), (std::vector<std::string>{"*function=gain"})) << "sent as it is, not merged";
}

// Dropped rows first bring the selected keyword as a function, then one *connection line per row,
// each holding the connection list so far. Names use the object, not its display name.
TEST_F(ParameterDialog, DroppedRowsBecomeConnectionsOneLineEach)
{
    Line("Amp2", "displayname=Second");
    Line("Plain", "connection=Old.x");
    CParameterDialog* dialog = CParameterDialog::Open(&m_root);
    Select(*dialog, Item(*dialog, {"Amp1", "eq", "band1", "gain"}));
    dialog->ScopeButton(Scope::SameClass)->click();
    // Amp2 appears as Second in the rows, yet its connection below is named Amp2.eq.band1.
    ASSERT_EQ(TopTexts(dialog->List()), "Amp1.eq.band1 Second.eq.band1");
    EXPECT_FALSE(dialog->BeginListDrag()) << "no row selected";
    // The rows are selected in reverse order, yet they are sent in list order.
    SelectRows(*dialog, {1, 0});

    ASSERT_TRUE(dialog->BeginListDrag());
    EXPECT_EQ(CParameterDialog::DropCursor(DropKind::ListRows, Window("Plain")), Qt::DragCopyCursor);
    EXPECT_TRUE(dialog->EndListDrag(Window("Plain")));
    // Old.x stays first and each line adds one name, so the last line is the full list, which is
    // also what Plain saves.
    EXPECT_EQ(Lines("Plain"), (std::vector<std::string>{"*function=gain", "*connection=Old.x,Amp1.eq.band1",
                                                        "*connection=Old.x,Amp1.eq.band1,Amp2.eq.band1"}));
    EXPECT_NE(Saved("Plain").find("Plain*connection=Old.x,Amp1.eq.band1,Amp2.eq.band1\r\n"), std::string::npos);
    // A drag ends once; a second end without a new begin returns false.
    EXPECT_FALSE(dialog->EndListDrag(Window("Plain"))) << "ended once";

    // Again: nothing new, yet every row still sends its line.
    dialog->BeginListDrag();
    // Plain's function already holds gain, so this time no function line comes first.
    dialog->EndListDrag(Window("Plain"));
    EXPECT_EQ(Lines("Plain"), (std::vector<std::string>{"*connection=Old.x,Amp1.eq.band1,Amp2.eq.band1",
                                                        "*connection=Old.x,Amp1.eq.band1,Amp2.eq.band1"}));

    // A "Connections1" window hands function and names to its owner in one line each.
    QWidget connections(Window("Amp3"));
    // The suffix after "Connections" in the title reappears in the sent keyword, connection1; an
    // untitled window is refused.
    connections.setWindowTitle("Connections1");
    QWidget unrelated(Window("Amp3"));
    EXPECT_EQ(CParameterDialog::DropCursor(DropKind::ListRows, &connections), Qt::DragCopyCursor);
    EXPECT_EQ(CParameterDialog::DropCursor(DropKind::ListRows, &unrelated), Qt::ForbiddenCursor);
    dialog->BeginListDrag();
    dialog->EndListDrag(&unrelated);
    EXPECT_TRUE(Lines("Amp3").empty());
    dialog->BeginListDrag();
    dialog->EndListDrag(&connections);
    EXPECT_EQ(Lines("Amp3"),
              (std::vector<std::string>{"*function=gain", "*connection1=Amp1.eq.band1,Amp2.eq.band1"}));
}

// A dialog opened after another has closed takes over its position, size and filter, but the scope
// returns to SelectedObject and the list starts empty.
TEST_F(ParameterDialog, ReopenedDialogKeepsPlaceAndFilterButNotTheScope)
{
    CParameterDialog* dialog = CParameterDialog::Open(&m_root);
    EXPECT_EQ(dialog->pos(), QPoint(0, 0));
    EXPECT_EQ(dialog->size(), QSize(480, 480));
    dialog->move(30, 40);
    dialog->resize(500, 420);
    // A 200-character text is set before GAIN; the last check shows the field keeps at most 127
    // characters.
    dialog->FilterEdit()->setText(QString(200, 'g'));
    dialog->FilterEdit()->setText("GAIN");
    dialog->ScopeButton(Scope::AllObjects)->click();
    // After the resize to 500x420, tree and list sit side by side with the same top and bottom,
    // each 239 pixels wide.
    const QRect list = dialog->List()->geometry();
    EXPECT_EQ(dialog->Tree()->geometry(), QRect(QPoint(8, 148), QPoint(246, 380)));
    EXPECT_EQ(list, QRect(QPoint(254, 148), QPoint(492, 380)));
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CParameterDialog* again = CParameterDialog::Open(&m_root);
    EXPECT_EQ(again->pos(), QPoint(30, 40));
    EXPECT_EQ(again->size(), QSize(500, 420));
    EXPECT_EQ(again->FilterEdit()->text(), "GAIN");
    // The reopened tree is filtered at once: Amp1, Amp2 and Amp3 each offer a keyword holding gain
    // in some case.
    EXPECT_EQ(TopTexts(again->Tree()), "Amp1 Amp2 Amp3") << "filtered from the start";
    EXPECT_TRUE(again->ScopeButton(Scope::SelectedObject)->isChecked());
    EXPECT_EQ(TopTexts(again->List()), "");

    again->FilterEdit()->setText(QString(200, 'g'));
    EXPECT_EQ(again->FilterEdit()->text().size(), 127);
}

// Items keep the objects of the last fill; one that has gone is dropped, never messaged.
TEST_F(ParameterDialog, ObjectsThatLeftTheTableAreDroppedNotMessaged)
{
    CParameterDialog* dialog = CParameterDialog::Open(&m_root);
    Select(*dialog, Item(*dialog, {"Amp1", "eq", "band1", "gain"}));
    dialog->ScopeButton(Scope::AllObjects)->click();
    ASSERT_EQ(TopTexts(dialog->List()), "Amp1.eq.band1 Amp2.eq.band1 Amp3.eq.band1");
    SelectRows(*dialog, {0, 1, 2});
    // Amp2 is collapsed while its control still exists; expanding it again after the control is
    // deleted removes the item.
    QTreeWidgetItem* amp2 = Item(*dialog, {"Amp2"});
    amp2->setExpanded(false);

    // Deleting the control's window takes the object out of m_root's table, which the assertion
    // below checks.
    delete Window("Amp2");
    ASSERT_EQ(a_FindHostinfo(&m_root, "Amp2"), nullptr);
    amp2->setExpanded(true);  // the item goes
    EXPECT_EQ(TopTexts(dialog->Tree()), "Amp1 Amp3");
    // The selected rows still include Amp2's. The drop skips it and sends lines for Amp1 and Amp3
    // only, and the list loses that row.
    ASSERT_TRUE(dialog->BeginListDrag());
    dialog->EndListDrag(Window("Plain"));
    EXPECT_EQ(Lines("Plain"), (std::vector<std::string>{"*function=gain", "*connection=Amp1.eq.band1",
                                                        "*connection=Amp1.eq.band1,Amp3.eq.band1"}));
    EXPECT_EQ(TopTexts(dialog->List()), "Amp1.eq.band1 Amp3.eq.band1");

    delete Window("Amp1");
    // With Amp1 gone as well, a refill leaves no rows and the tree keeps only Amp3.
    dialog->FillList(true);
    EXPECT_EQ(TopTexts(dialog->List()), "");
    EXPECT_EQ(TopTexts(dialog->Tree()), "Amp3");

    // Deleting the contents closes the dialogs.
    CParameterDialog::Open(&m_root);
    CParameterDialog::CloseAll(&m_root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CParameterDialog::OpenDialogs().empty());
}

}  // namespace

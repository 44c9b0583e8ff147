// The password administration dialog and the accessible-layers dialog: rows change the user
// table only on OK, clashing or unwritable rows are refused, and the logged-in user keeps his name.
#include "CLayerDialog.h"
#include "CPasswordAdministrationDlg.h"
#include "CUserArchive.h"
#include "../document/DocumentTestFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace doctest;

namespace {

// Child widgets are found by object name, which is the control id as a decimal string.
template <typename Widget>
Widget* Find(QWidget& dialog, int id)
{
    return dialog.findChild<Widget*>(QString::number(id));
}

// The open administration dialog and what a person does in it.
class AdminDialog {
public:
    using Dlg = CPasswordAdministrationDlg;

    // open() shows the dialog without a modal loop, so the test can drive its widgets directly.
    explicit AdminDialog(CPNDoc& doc) : dialog(nullptr, doc) { dialog.open(); }

    QTreeWidget* List() { return Find<QTreeWidget>(dialog, Dlg::IDC_USER_LIST); }
    QLineEdit* Field(int id) { return Find<QLineEdit>(dialog, id); }
    // Looks up a row by its exact first-column text. The administrator row shows
    // AdministratorLabel() rather than the bare name, and nullptr is returned when no row matches.
    QTreeWidgetItem* Row(const QString& name)
    {
        const auto rows = List()->findItems(name, Qt::MatchExactly, 0);
        return rows.isEmpty() ? nullptr : rows.front();
    }
    // Row labels in view order, which is the order the tests compare against.
    QStringList Names()
    {
        QStringList names;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            names << List()->topLevelItem(i)->text(0);
        return names;
    }
    void Select(const QString& name)
    {
        QTreeWidgetItem* row = Row(name);
        // A failed assertion returns only from this helper, leaving the current row unchanged.
        ASSERT_NE(row, nullptr) << name.toStdString();
        List()->setCurrentItem(row);
    }
    // Selects by position, for when two rows briefly share one name and Row would be ambiguous.
    void SelectAt(int position) { List()->setCurrentItem(List()->topLevelItem(position)); }
    void Type(int id, const QString& text) { Field(id)->setText(text); }
    void Press(int id) { Find<QPushButton>(dialog, id)->click(); }
    void NewUser(const QString& name, const QString& password, const QString& layers)
    {
        // The new row becomes the current one, so the three fields typed next fill that row.
        Press(Dlg::IDC_NEW_USER);
        Type(Dlg::IDC_USER, name);
        Type(Dlg::IDC_PASSWORD, password);
        Type(Dlg::IDC_LAYERS, layers);
    }
    // Double-clicks the row and types into the in-place editor, ending with Return or Escape;
    // false when no editor opened.
    bool EditInPlace(const QString& name, const QString& text, Qt::Key end)
    {
        QWidget* viewport = List()->viewport();
        QTreeWidgetItem* row = Row(name);
        const QPoint at = List()->visualItemRect(row).center();
        // The four events copy the press, release, double-click and release order of a real
        // double-click, which is what opens the view's editor.
        const std::pair<QEvent::Type, Qt::MouseButtons> clicks[] = {
            {QEvent::MouseButtonPress, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton},
            {QEvent::MouseButtonDblClick, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton}};
        for (const auto& [type, buttons] : clicks) {
            // The button argument is always LeftButton, while the buttons held vary per event. The
            // global position is derived from the row's centre in viewport coordinates.
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        const QModelIndex cell = List()->model()->index(List()->indexOfTopLevelItem(row), 0);
        // A missing editor, or one that is not a QLineEdit, means the row refused in-place
        // editing.
        auto* editor = qobject_cast<QLineEdit*>(List()->indexWidget(cell));
        if (!editor)
            return false;
        editor->setText(text);
        QKeyEvent key(QEvent::KeyPress, end, Qt::NoModifier);
        QApplication::sendEvent(editor, &key);
        // The view commits and closes its editor through a queued call.
        QCoreApplication::processEvents();
        return true;
    }

    // Built with the document before open() runs in the constructor body. The dialog ends with the
    // helper, which is why each block below uses its own helper.
    Dlg dialog;
};

class PasswordAdmin : public DocumentTest {
protected:
    // A table read from user lines, with the given user logged in.
    void Users(std::initializer_list<const char*> lines, const char* current = "Administrator")
    {
        Table().Clear();
        for (const char* line : lines)
            Load(std::string("password=") + line);
        // The given current user must exist among the lines, or the test stops here.
        ASSERT_TRUE(Table().SetCurrentUser(current));
    }
    CUserTable& Table() { return Doc().GetUserTable(); }
    // "name,password,layers" per user, in table order, as the user archive writes them.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const UserRecord& user : Table().Records())
            lines.push_back(user.name + "," + user.password + "," + user.layers);
        return lines;
    }
    void Layers(std::initializer_list<int> numbers)
    {
        for (int number : numbers)
            Load("layer=" + std::to_string(number + 1) + ",L" + std::to_string(number + 1) + ",,0xffffff,,");
    }
    static QString Admin() { return CPasswordAdministrationDlg::AdministratorLabel(); }
};

// Answers the layer dialog, once it runs, by toggling the rows of the given layer numbers and
// pressing the button.
void AnswerLayerDialog(std::vector<int> toggle, int button)
{
    QTimer::singleShot(0, [toggle, button] {
        auto* dialog = dynamic_cast<CLayerDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = Find<QTreeWidget>(*dialog, CLayerDialog::IDC_LAYER_LIST);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            // Rows are matched on the layer number in column 1, parsed as an integer, and each
            // match has its tick flipped.
            if (std::find(toggle.begin(), toggle.end(), row->text(1).toInt()) != toggle.end())
                row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        Find<QPushButton>(*dialog, button)->click();
    });
}

using Dlg = CPasswordAdministrationDlg;

TEST_F(PasswordAdmin, OpensWithEveryUserSortedAndPasswordsMasked)
{
    // The list is sorted without regard to case: "bob" comes before "Operator", although 'b'
    // follows 'O' in ASCII.
    Users({"Operator,op,2", "Administrator,admin,1", "bob,,1-3"});
    Doc().SetAutologin(true);
    AdminDialog admin(Doc());
    EXPECT_TRUE(Admin().startsWith("Administrator (\"")) << Admin().toStdString();
    EXPECT_EQ(admin.Names(), (QStringList{Admin(), "bob", "Operator"}));
    const QTreeWidgetItem* operatorRow = admin.Row("Operator");
    // Passwords are masked with one asterisk per character, so "op" shows as "**". The fields
    // below show the selected row's password in clear.
    EXPECT_EQ(operatorRow->text(1), "**");
    EXPECT_EQ(operatorRow->text(2), "2");
    // The range 1-3 is listed in full as "1,2,3".
    EXPECT_EQ(admin.Row("bob")->text(2), "1,2,3");
    EXPECT_EQ(admin.List()->currentItem(), admin.List()->topLevelItem(0));
    EXPECT_EQ(admin.Field(Dlg::IDC_USER)->text(), Admin());
    EXPECT_EQ(admin.Field(Dlg::IDC_PASSWORD)->text(), "admin");
    EXPECT_EQ(admin.Field(Dlg::IDC_LAYERS)->text(), "1");
    EXPECT_TRUE(Find<QCheckBox>(admin.dialog, Dlg::IDC_AUTOLOGIN)->isChecked());
}

TEST_F(PasswordAdmin, AddRenameAndDeleteReachTheTableOnlyOnOk)
{
    Users({"Administrator,admin,1", "Operator,op,2", "Guest,,3"});
    // The entry pointer is kept so the test can check that the rename later updates this entry
    // rather than replacing it.
    const USERENTRY* operatorEntry = Table().Find("Operator");
    const std::vector<std::string> before = Lines();
    const QString longPassword(100, 's');

    AdminDialog admin(Doc());
    admin.Select("Operator");
    admin.Type(Dlg::IDC_USER, "Op");
    admin.Type(Dlg::IDC_PASSWORD, "secret-op2");
    // Typing updates the row at once, so the 10-character "secret-op2" shows as ten asterisks.
    EXPECT_EQ(admin.Row("Op")->text(1), "**********");
    admin.Select("Guest");
    admin.Press(Dlg::IDC_DELETE_USER);
    // Deleting a row selects the row before it, here the administrator row.
    EXPECT_EQ(admin.List()->currentItem(), admin.Row(Admin()));  // the row before
    admin.Press(Dlg::IDC_NEW_USER);
    // A new row starts as "New User" with an empty password and the layers "NONE".
    EXPECT_EQ(admin.List()->currentItem(), admin.Row("New User"));
    EXPECT_EQ(admin.Field(Dlg::IDC_PASSWORD)->text(), "");
    EXPECT_EQ(admin.Field(Dlg::IDC_LAYERS)->text(), "NONE");
    admin.Type(Dlg::IDC_USER, "Tech");
    admin.Type(Dlg::IDC_PASSWORD, longPassword);
    admin.Type(Dlg::IDC_LAYERS, "2;4");
    // Edits do not re-sort the list: Op keeps its place, and the new row sits right after the
    // administrator row that was current when New User was pressed.
    EXPECT_EQ(admin.Names(), (QStringList{Admin(), "Tech", "Op"}));
    // Nothing has reached the table before OK.
    EXPECT_EQ(Lines(), before);

    admin.Press(IDOK);
    EXPECT_EQ(admin.dialog.result(), QDialog::Accepted);
    const std::string cut(USERENTRY::PASSWORD_LIMIT, 's');
    // On OK the 100-character password is cut to PASSWORD_LIMIT characters, and "2;4" is stored as
    // "2,4". Guest is gone, and the Op entry is the same object as before.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Administrator,admin,1", "Op,secret-op2,2", "Tech," + cut + ",2,4"}));
    EXPECT_EQ(Table().Find("Op"), operatorEntry);
    EXPECT_EQ(Table().Find("Tech")->notAdministrator, 1);
    EXPECT_EQ(Table().GetCurrentUserName(), "Administrator");
    EXPECT_TRUE(m_boxes.texts.empty());
    // Neither the changed password nor the cut one may appear in any trace line.
    for (const std::string& line : m_trace.lines()) {
        EXPECT_EQ(line.find("secret-op2"), std::string::npos) << line;
        EXPECT_EQ(line.find(cut), std::string::npos) << line;
    }
}

TEST_F(PasswordAdmin, TwoUsersCanSwapNames)
{
    Users({"Administrator,admin,1", "Alpha,a,1", "Beta,b,2"});
    AdminDialog admin(Doc());
    // Positions are used because the first rename leaves two rows named "Beta". Clashes are
    // checked only on OK, so this in-between state is allowed.
    admin.SelectAt(1);
    admin.Type(Dlg::IDC_USER, "Beta");
    admin.SelectAt(2);
    admin.Type(Dlg::IDC_USER, "Alpha");
    admin.Press(IDOK);
    EXPECT_EQ(admin.dialog.result(), QDialog::Accepted);
    // The names are swapped while each entry keeps its own password and layers.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Administrator,admin,1", "Beta,a,1", "Alpha,b,2"}));
}

TEST_F(PasswordAdmin, ClashingOrUnwritableRowsAreRefusedAndTheDialogStaysOpen)
{
    struct Case {
        const char* what;
        std::function<void(AdminDialog&)> edit;
        const char* message;
    };
    const char* exists = "already exists!";
    const char* comma = "must not contain a comma";
    // Each case must be refused on OK with exactly one message while the table stays unchanged.
    // Names clash within the dialog's rows; commas are refused because the stored lines are
    // comma-separated.
    const Case cases[] = {
        {"rename onto another user",
         [](AdminDialog& a) {
             a.Select("Operator");
             a.Type(Dlg::IDC_USER, "Guest");
         },
         exists},
        {"two new users",
         [](AdminDialog& a) {
             a.Press(Dlg::IDC_NEW_USER);
             // Two presses make two rows both named "New User".
             a.Press(Dlg::IDC_NEW_USER);
         },
         exists},
        {"new user named like another", [](AdminDialog& a) { a.NewUser("Operator", "x", "1"); }, exists},
        {"new user named like the administrator", [](AdminDialog& a) { a.NewUser(Admin(), "x", "1"); }, exists},
        {"another user takes the logged-in user's name after his row went",
         [](AdminDialog& a) {
             // The logged-in Administrator keeps his name even after his row is deleted, so
             // another row may not take it.
             a.Select(Admin());
             a.Press(Dlg::IDC_DELETE_USER);
             a.Select("Operator");
             a.Type(Dlg::IDC_USER, "Administrator");
         },
         exists},
        {"comma in a name",
         [](AdminDialog& a) {
             a.Select("Operator");
             a.Type(Dlg::IDC_USER, "Op,2");
         },
         comma},
        {"comma in a new user's password", [](AdminDialog& a) { a.NewUser("Tech", "a,b", "1"); }, comma},
        {"comma in a password",
         [](AdminDialog& a) {
             a.Select("Guest");
             a.Type(Dlg::IDC_PASSWORD, "a,b");
         },
         comma},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same table and an empty message list, because the cases run in
        // one test.
        Users({"Administrator,admin,1", "Operator,op,2", "Guest,,3"});
        const std::vector<std::string> before = Lines();
        m_boxes.texts.clear();
        AdminDialog admin(Doc());
        c.edit(admin);
        admin.Press(IDOK);
        ASSERT_EQ(m_boxes.texts.size(), 1u);
        EXPECT_TRUE(m_boxes.Shown(c.message)) << m_boxes.texts.front();
        EXPECT_TRUE(admin.dialog.isVisible());
        EXPECT_EQ(Lines(), before);
    }
}

TEST_F(PasswordAdmin, TheLoggedInUserKeepsHisNameAndEntry)
{
    // "Adam" sorts first, so the logged-in Operator's row may be renamed.
    Users({"Administrator,admin,1-2", "Adam,a,1", "Operator,op,2"}, "Operator");
    const USERENTRY* operatorEntry = Table().Find("Operator");
    {
        // The logged-in Operator is renamed to Boss: on OK his name stays Operator, but the new
        // password and his layers are written. The administrator's 1-2 reads back as "1,2".
        AdminDialog renamed(Doc());
        EXPECT_EQ(renamed.Names(), (QStringList{"Adam", Admin(), "Operator"}));
        renamed.Select("Operator");
        renamed.Type(Dlg::IDC_USER, "Boss");
        renamed.Type(Dlg::IDC_PASSWORD, "new");
        renamed.Press(IDOK);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"Administrator,admin,1,2", "Adam,a,1", "Operator,new,2"}));
    }
    {
        AdminDialog deleted(Doc());
        deleted.Select("Operator");
        // Deleting the logged-in user's row is not applied: his line survives OK.
        deleted.Press(Dlg::IDC_DELETE_USER);
        deleted.Press(IDOK);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"Administrator,admin,1,2", "Adam,a,1", "Operator,new,2"}));
    }
    {
        // With his row gone, an added row of his name updates him.
        AdminDialog replaced(Doc());
        replaced.Select("Operator");
        replaced.Press(Dlg::IDC_DELETE_USER);
        // After his row is deleted, a new row carrying his name replaces his password and layers
        // in place.
        replaced.NewUser("Operator", "x", "1,3");
        replaced.Press(IDOK);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"Administrator,admin,1,2", "Adam,a,1", "Operator,x,1,3"}));
    }
    {
        // While his row is there under another name, a row of his name is a second row for him.
        AdminDialog twice(Doc());
        twice.Select("Operator");
        twice.Type(Dlg::IDC_USER, "Boss");
        twice.NewUser("Operator", "y", "1");
        twice.Press(IDOK);
        // Boss still stands for the Operator, so a second row named Operator clashes, and the
        // dialog stays open with the message.
        EXPECT_TRUE(twice.dialog.isVisible());
        EXPECT_TRUE(m_boxes.Shown("User \"Operator\" already exists!"));
    }
    // Across all four dialogs his entry object survives, stays current and keeps no administrator
    // rights.
    EXPECT_EQ(Table().Find("Operator"), operatorEntry);
    EXPECT_EQ(Table().GetCurrentUser(), operatorEntry);
    EXPECT_EQ(operatorEntry->notAdministrator, 1);
}

TEST_F(PasswordAdmin, TheFirstRowIsNeverRenamedAndInPlaceEditsReachTheUserField)
{
    Users({"Administrator,admin,1", "Operator,op,2"});
    AdminDialog admin(Doc());
    // Typing a new name with the first row selected leaves its label as it is.
    admin.Type(Dlg::IDC_USER, "Chief");
    EXPECT_EQ(admin.Names(), (QStringList{Admin(), "Operator"}));
    EXPECT_FALSE(admin.EditInPlace(Admin(), "Chief", Qt::Key_Return));

    // Escape drops the edit, and neither the label nor the user field changes.
    ASSERT_TRUE(admin.EditInPlace("Operator", "Cancelled", Qt::Key_Escape));
    EXPECT_EQ(admin.Names(), (QStringList{Admin(), "Operator"}));
    EXPECT_EQ(admin.Field(Dlg::IDC_USER)->text(), "Operator");

    // Return commits the edit, and the new name reaches both the row and the user field, from
    // where OK writes it.
    ASSERT_TRUE(admin.EditInPlace("Operator", "Op", Qt::Key_Return));
    EXPECT_EQ(admin.Names(), (QStringList{Admin(), "Op"}));
    EXPECT_EQ(admin.Field(Dlg::IDC_USER)->text(), "Op");
    admin.Press(IDOK);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Administrator,admin,1", "Op,op,2"}));
}

TEST_F(PasswordAdmin, CancelChangesNothing)
{
    // Every kind of edit is made, including the autologin box, and Cancel must undo all of them.
    Users({"Administrator,admin,1", "Operator,op,2", "Guest,,3"});
    const std::vector<std::string> before = Lines();
    AdminDialog admin(Doc());
    admin.Select("Operator");
    admin.Type(Dlg::IDC_USER, "Op");
    admin.Type(Dlg::IDC_PASSWORD, "changed");
    admin.Select("Guest");
    admin.Press(Dlg::IDC_DELETE_USER);
    admin.NewUser("Tech", "t", "1");
    Find<QCheckBox>(admin.dialog, Dlg::IDC_AUTOLOGIN)->setChecked(true);
    admin.Press(IDCANCEL);
    EXPECT_EQ(admin.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Lines(), before);
    EXPECT_FALSE(Doc().GetAutologin());
}

TEST_F(PasswordAdmin, AutologinFollowsTheCheckBox)
{
    // Both directions of the check box, each with a fresh dialog, and OK writes whichever state is
    // shown.
    for (bool initial : {false, true}) {
        Doc().SetAutologin(initial);
        AdminDialog admin(Doc());
        auto* box = Find<QCheckBox>(admin.dialog, Dlg::IDC_AUTOLOGIN);
        EXPECT_EQ(box->isChecked(), initial);
        box->setChecked(!initial);
        admin.Press(IDOK);
        EXPECT_EQ(Doc().GetAutologin(), !initial);
    }
}

TEST_F(PasswordAdmin, TheLayerButtonEditsTheSelectedRowsLayers)
{
    Layers({0, 1, 2});
    Users({"Administrator,admin,1", "Operator,op,2"});
    AdminDialog admin(Doc());
    admin.Select("Operator");
    // The answer is queued before the press, since the layer dialog runs modally inside the button
    // handler.
    AnswerLayerDialog({3}, IDOK);
    // Operator's layer 2 plus the toggled 3 gives "2,3", and the row follows the field.
    admin.Press(Dlg::IDC_SELECT_LAYERS);
    EXPECT_EQ(admin.Field(Dlg::IDC_LAYERS)->text(), "2,3");
    EXPECT_EQ(admin.Row("Operator")->text(2), "2,3");
    // A cancelled layer dialog leaves the row as it was, whatever was toggled.
    AnswerLayerDialog({1, 2}, IDCANCEL);
    admin.Press(Dlg::IDC_SELECT_LAYERS);
    EXPECT_EQ(admin.Row("Operator")->text(2), "2,3");
    admin.Press(IDOK);
    // Layers 2 and 3 are stored as the mask 0x6, bits 1 and 2, so layer n maps to bit n−1 here.
    EXPECT_EQ(Table().Find("Operator")->layers, 0x6u);
}

TEST_F(PasswordAdmin, UsersMadeInTheDialogReadBackFromTheSavedProject)
{
    // On a new document the first row is the administrator, and the password typed before any New
    // User goes to him.
    ASSERT_TRUE(Doc().OnNewDocument());
    {
        AdminDialog admin(Doc());
        admin.Type(Dlg::IDC_PASSWORD, "admin-pw");
        admin.NewUser("Operator", "op", "1-2");
        admin.NewUser("Guest", "", "NONE");
        // A non-ASCII name and password are included to check that they survive saving and reading
        // back.
        admin.NewUser("Zoë", "pässwort", "32");
        admin.Press(IDOK);
    }
    const std::vector<std::string> made = Lines();
    EXPECT_EQ(made.size(), 4u);
    const std::string saved = m_folder.file("Projects/users.pn");
    ASSERT_TRUE(Doc().SaveAs(saved.c_str()));

    // Dropping the document makes Doc() start afresh, so the users below come only from the saved
    // file.
    m_doc.reset();
    ASSERT_TRUE(Doc().OnOpenDocument(saved.c_str()));
    EXPECT_EQ(Lines(), made);
    // The administrator flag is worked out again on reading, from the name alone.
    EXPECT_EQ(Table().Find("Operator")->notAdministrator, 1);
    EXPECT_EQ(Table().Find("Administrator")->notAdministrator, 0);
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
}

// Reuses the fixture's Layers and document for the layer dialog alone.
class LayerDialog : public PasswordAdmin {};

TEST_F(LayerDialog, TicksTheGivenLayersAndWritesTheTickedOnesOnlyOnOk)
{
    // Read out of order; the rows follow the layer numbers.
    Layers({4, 0, 2});
    struct Case {
        const char* given;
        std::vector<Qt::CheckState> ticks;
        std::vector<int> toggle;
        int button;
        const char* result;
    };
    const Qt::CheckState on = Qt::Checked, off = Qt::Unchecked;
    // The cases run as follows. "1,5,7" ticks 1 and 5, and toggling 1 and 3 leaves "3,5". Cancel
    // leaves the string as given. "NONE" ticks nothing. "1-5" ticks all, and clearing all three
    // writes "".
    const Case cases[] = {
        {"1,5,7", {on, off, on}, {1, 3}, IDOK, "3,5"},  // layer 7 does not exist
        {"1,5,7", {on, off, on}, {1, 3}, IDCANCEL, "1,5,7"},
        {"NONE", {off, off, off}, {5}, IDOK, "5"},
        {"1-5", {on, on, on}, {1, 3, 5}, IDOK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string layers = c.given;
        // The layer string is passed by reference, and the dialog writes the ticked layers into it
        // only on OK.
        CLayerDialog dialog(nullptr, layers, Doc());
        dialog.open();
        auto* list = Find<QTreeWidget>(dialog, CLayerDialog::IDC_LAYER_LIST);
        ASSERT_EQ(list->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            // Row i carries layer number 2i+1, so rows 0, 1 and 2 hold 1, 3 and 5.
            const QString number = QString::number(2 * i + 1);
            EXPECT_EQ(row->text(0), "L" + number);
            EXPECT_EQ(row->text(1), number);
            EXPECT_EQ(row->checkState(0), c.ticks[size_t(i)]);
            if (std::find(c.toggle.begin(), c.toggle.end(), 2 * i + 1) != c.toggle.end())
                row->setCheckState(0, row->checkState(0) == on ? off : on);
        }
        Find<QPushButton>(dialog, c.button)->click();
        EXPECT_EQ(dialog.result(), c.button == IDOK ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(layers, c.result);
    }
}

}  // namespace

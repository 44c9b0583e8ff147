/*
 * Edits the document's user table as rows of a list, with three fields below that mirror the
 * current row. Each row carries a pointer to its USERENTRY, null for an added user, and keeps the
 * real password in a data role while the column shows stars. Field edits and in-place name edits
 * both update the row, and m_updating stops the signals this causes from echoing back. The user
 * table is not touched until OnOK. It collects the rows, checks them, removes and renames existing
 * users, then writes passwords, layers and the autologin flag.
 */
#include "CPasswordAdministrationDlg.h"

#include "DialogStyle.h"
#include "CLayerDialog.h"
#include "CMachineInfo.h"
#include "CMessageBox.h"
#include "CPNDoc.h"
#include "basalt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

constexpr int LIST_WIDTH = 560;
// A user's layer list names the layers by their file numbers 1 to 32.
constexpr int USER_LAYER_BASE = 1;
// A user line is split at commas and ends at a line break.
constexpr const char* UNWRITABLE = ",\r\n";
// Column 0 keeps the row's USERENTRY (0 for an added row), column 1 the password the mask hides.
constexpr int ENTRY_ROLE = Qt::UserRole;
// The two roles may share a value because the entry is stored on column 0 and the password on
// column 1.
constexpr int PASSWORD_ROLE = Qt::UserRole;

QString LogonName()
{
    const std::string name = CMachineInfo::Current().GetUserName();
    // Falls back to the USER environment variable when the machine info gives no name.
    return name.empty() ? qEnvironmentVariable("USER") : QString::fromLocal8Bit(name.c_str());
}

QString LayerText(uint64_t layers)
{
    // Only the low 32 bits are shown, since the list text covers layers 1 to 32.
    const uint32_t set = uint32_t(layers);
    return a_AnsiToQString(print_list_based_char(&set, 32, USER_LAYER_BASE, 'u'));
}

}  // namespace

CPasswordAdministrationDlg::CPasswordAdministrationDlg(QWidget* parent, CPNDoc& doc) : QDialog(parent), m_doc(doc)
{
    setWindowTitle("Password Database");
    BuildControls();
    Fill();
}

QString CPasswordAdministrationDlg::AdministratorLabel()
{
    // Rows compares each row's text against this same label to map it back to the administrator's
    // name, so a row showing it is written as the administrator.
    return QString("%1 (\"%2\")").arg(CUserTable::ADMINISTRATOR, LogonName());
}

void CPasswordAdministrationDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    m_list = Named(new QTreeWidget, IDC_USER_LIST);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names are edited in place only through BeginNameEdit, which guards the first row.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({"User", "Password", "Layers"});
    m_list->setFixedWidth(LIST_WIDTH);
    m_list->header()->resizeSection(0, 180);
    // The password column gets what is left after 180 and 120 pixels and about 4 pixels of border:
    // 560 - 304 = 256.
    m_list->header()->resizeSection(1, LIST_WIDTH - 304);
    m_list->header()->resizeSection(2, 120);
    PaintField(m_list);
    layout->addWidget(m_list);

    m_autologin = Named(new QCheckBox("Autologin User with empty Password"), IDC_AUTOLOGIN);
    auto* newUser = Named(new QPushButton("New User"), IDC_NEW_USER);
    auto* deleteUser = Named(new QPushButton("Delete User"), IDC_DELETE_USER);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_autologin);
    listButtons->addStretch();
    listButtons->addWidget(newUser);
    listButtons->addWidget(deleteUser);
    layout->addLayout(listButtons);

    m_user = Named(new QLineEdit, IDC_USER);
    m_password = Named(new QLineEdit, IDC_PASSWORD);
    m_password->setEchoMode(QLineEdit::Password);
    // This limits typing only; ApplyRows cuts at the same limit again.
    m_password->setMaxLength(int(USERENTRY::PASSWORD_LIMIT));
    m_layers = Named(new QLineEdit, IDC_LAYERS);
    auto* selectLayers = Named(new QPushButton("..."), IDC_SELECT_LAYERS);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("User"), 0, 0);
    fields->addWidget(m_user, 0, 1);
    fields->addWidget(new QLabel("Password (case sensitive)"), 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(new QLabel("Accessable Layers"), 2, 0);
    fields->addWidget(m_layers, 2, 1);
    fields->addWidget(selectLayers, 2, 2);
    for (QLineEdit* field : {m_user, m_password, m_layers})
        PaintField(field);
    layout->addLayout(fields);

    auto* ok = Named(new QPushButton("Ok"), IDOK);
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton("Cancel"), IDCANCEL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // A null current row, such as after deleting the last row, clears all three fields.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) { ShowRow(row); });
    connect(m_list, &QTreeWidget::itemChanged, this, &CPasswordAdministrationDlg::OnNameEdited);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { BeginNameEdit(row); });
    connect(m_user, &QLineEdit::textChanged, this, &CPasswordAdministrationDlg::OnUserChanged);
    connect(m_password, &QLineEdit::textChanged, this, &CPasswordAdministrationDlg::OnPasswordChanged);
    connect(m_layers, &QLineEdit::textChanged, this, &CPasswordAdministrationDlg::OnLayersChanged);
    connect(newUser, &QPushButton::clicked, this, &CPasswordAdministrationDlg::OnNewUser);
    connect(deleteUser, &QPushButton::clicked, this, &CPasswordAdministrationDlg::OnDeleteUser);
    connect(selectLayers, &QPushButton::clicked, this, &CPasswordAdministrationDlg::OnSelectLayers);
    connect(ok, &QPushButton::clicked, this, &CPasswordAdministrationDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CPasswordAdministrationDlg::Fill()
{
    for (const auto& [name, user] : m_doc.GetUserTable().Users()) {
        // The administrator's row also shows the logon name; Rows maps that label back to the
        // plain name.
        const QString shown = name == CUserTable::ADMINISTRATOR ? AdministratorLabel() : a_AnsiToQString(name);
        AddRow(shown, a_AnsiToQString(user->password), LayerText(user->layers), user.get());
    }
    // Making the first row current fills the fields through ShowRow.
    if (QTreeWidgetItem* first = m_list->topLevelItem(0)) {
        m_list->setCurrentItem(first);
        m_list->setFocus();
    }
    m_autologin->setChecked(m_doc.GetAutologin());
}

QTreeWidgetItem* CPasswordAdministrationDlg::AddRow(const QString& name, const QString& password,
                                                    const QString& layers, USERENTRY* entry)
{
    // Inserting a row and setting its texts fire itemChanged; the flag makes OnNameEdited ignore
    // these.
    const QScopedValueRollback<bool> updating(m_updating, true);
    // Sorted as rows come in; a renamed row keeps its place.
    int position = 0;
    // Case-insensitive insertion point after every name that sorts equal or lower. With rows "A"
    // and "C", a new "b" goes to position 1.
    while (position < m_list->topLevelItemCount()
           && m_list->topLevelItem(position)->text(0).compare(name, Qt::CaseInsensitive) <= 0)
        ++position;
    auto* row = new QTreeWidgetItem({name, QString(), layers});
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setData(0, ENTRY_ROLE, QVariant::fromValue(static_cast<void*>(entry)));
    // Stores the password in its role and shows one star per character.
    SetRowPassword(row, password);
    m_list->insertTopLevelItem(position, row);
    return row;
}

void CPasswordAdministrationDlg::SetRowPassword(QTreeWidgetItem* row, const QString& password)
{
    row->setData(1, PASSWORD_ROLE, password);
    row->setText(1, QString(password.size(), '*'));
}

void CPasswordAdministrationDlg::ShowRow(QTreeWidgetItem* row)
{
    const QScopedValueRollback<bool> updating(m_updating, true);
    // Fields are set under the flag, so their textChanged handlers do not write back into the row.
    m_user->setText(row ? row->text(0) : QString());
    m_password->setText(row ? row->data(1, PASSWORD_ROLE).toString() : QString());
    m_layers->setText(row ? row->text(2) : QString());
}

void CPasswordAdministrationDlg::BeginNameEdit(QTreeWidgetItem* row)
{
    // The first row in the list is never opened for an in-place rename; OnUserChanged skips it
    // too.
    if (row && m_list->indexOfTopLevelItem(row) > 0)
        m_list->editItem(row, 0);
}

void CPasswordAdministrationDlg::OnNameEdited(QTreeWidgetItem* row, int column)
{
    // Skips changes the dialog makes itself, columns other than the name, and rows that are not
    // current. A real rename is copied into the User field.
    if (m_updating || column != 0 || row != m_list->currentItem())
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_user->setText(row->text(0));
}

void CPasswordAdministrationDlg::OnUserChanged(const QString& text)
{
    QTreeWidgetItem* row = m_list->currentItem();
    // The first row's name is not taken from the User field, so typing there leaves that row's
    // name as it is.
    if (m_updating || !row || m_list->indexOfTopLevelItem(row) == 0)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    row->setText(0, text);
}

void CPasswordAdministrationDlg::OnPasswordChanged(const QString& text)
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (m_updating || !row)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    // Also updates the number of stars in the password column.
    SetRowPassword(row, text);
}

void CPasswordAdministrationDlg::OnLayersChanged(const QString& text)
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (m_updating || !row)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    row->setText(2, text);
}

void CPasswordAdministrationDlg::OnNewUser()
{
    // A null entry marks a user that ApplyRows must find or add; the row starts with the layer
    // text "NONE".
    QTreeWidgetItem* row = AddRow("New User", QString(), "NONE", nullptr);
    m_list->setCurrentItem(row);
    m_list->setFocus();
}

void CPasswordAdministrationDlg::OnDeleteUser()
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row)
        return;
    const int position = m_list->indexOfTopLevelItem(row);
    // Chosen before the row goes, so the view does not move on to the next row by itself.
    m_list->setCurrentItem(position > 0 ? m_list->topLevelItem(position - 1) : nullptr);
    delete row;
    m_list->setFocus();
}

void CPasswordAdministrationDlg::OnSelectLayers()
{
    // Without a current row there is nothing to receive the layers.
    if (!m_list->currentItem())
        return;
    std::string layers = a_QStringToAnsi(m_layers->text());
    // The dialog works on a copy; the field changes, and through OnLayersChanged the row, only
    // when it ends with OK.
    CLayerDialog dialog(nullptr, layers, m_doc);
    if (dialog.exec() == QDialog::Accepted)
        m_layers->setText(a_AnsiToQString(layers));
}

std::vector<CPasswordAdministrationDlg::Row> CPasswordAdministrationDlg::Rows() const
{
    const QString administrator = AdministratorLabel();
    std::vector<Row> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const QString shown = item->text(0);
        // The administrator label maps back to the plain administrator name; every other name is
        // converted as shown.
        rows.push_back({item, shown == administrator ? std::string(CUserTable::ADMINISTRATOR) : a_QStringToAnsi(shown),
                        a_QStringToAnsi(item->data(1, PASSWORD_ROLE).toString()), a_QStringToAnsi(item->text(2)),
                        static_cast<USERENTRY*>(item->data(0, ENTRY_ROLE).value<void*>())});
    }
    return rows;
}

bool CPasswordAdministrationDlg::Refuse(const Row& row, const std::string& message)
{
    a_MessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    // Making the refused row current refills the fields through ShowRow, so the user sees the
    // offending values.
    m_list->setCurrentItem(row.item);
    return false;
}

bool CPasswordAdministrationDlg::CheckRows(const std::vector<Row>& rows)
{
    const CUserTable& users = m_doc.GetUserTable();
    const USERENTRY* current = users.GetCurrentUser();
    const std::string& currentName = users.GetCurrentUserName();
    std::set<std::string> names;
    // The user each row ends up writing: the current user keeps his name whatever his row says.
    std::set<std::string> targets;
    for (const Row& row : rows) {
        if (row.name.find_first_of(UNWRITABLE) != std::string::npos
            || row.password.find_first_of(UNWRITABLE) != std::string::npos)
            return Refuse(row, "User names and passwords must not contain a comma or a line break!");
        // Example: if the current user's row is renamed to "y", it still writes the current name.
        // A second row that also ends up on that name is refused, and so is an existing user
        // renamed onto it.
        const bool ownRow = current && row.entry == current;
        const std::string& target = ownRow ? currentName : row.name;
        const bool renamedOntoCurrent = current && row.entry && !ownRow && row.name == currentName;
        if (!names.insert(row.name).second || !targets.insert(target).second || renamedOntoCurrent)
            return Refuse(row, "User \"" + target + "\" already exists!");
    }
    return true;
}

void CPasswordAdministrationDlg::ApplyRenamesAndRemovals(const std::vector<Row>& rows)
{
    CUserTable& users = m_doc.GetUserTable();
    std::vector<const USERENTRY*> removals;
    std::vector<std::pair<const USERENTRY*, std::string>> renames;
    for (const auto& [name, user] : users.Users()) {
        // The current user is neither removed nor renamed here: deleting his row keeps his entry,
        // and renaming it only changes the text.
        if (user.get() == users.GetCurrentUser())
            continue;
        const auto row =
            std::find_if(rows.begin(), rows.end(), [entry = user.get()](const Row& r) { return r.entry == entry; });
        if (row == rows.end())
            removals.push_back(user.get());
        else if (row->name != name)
            renames.emplace_back(user.get(), row->name);
    }
    // Removals run first, so a rename may take a name that a removed user had.
    for (const USERENTRY* user : removals)
        users.Remove(user);
    // Rename takes the whole batch; when it reports a clash, only a trace is written and OnOK goes
    // on.
    if (!users.Rename(renames))
        TRACE("users not renamed: names clash\n");
}

void CPasswordAdministrationDlg::ApplyRows(const std::vector<Row>& rows)
{
    CUserTable& users = m_doc.GetUserTable();
    for (const Row& row : rows) {
        USERENTRY* entry = row.entry;
        // For an added row, an existing user of the same name, such as the current user whose row
        // was deleted, is reused before a new one is added.
        if (!entry)
            entry = users.Find(row.name);
        if (!entry)
            entry = users.Add(row.name);
        CUserTable::SetPassword(*entry, row.password.substr(0, USERENTRY::PASSWORD_LIMIT));
        uint32_t set = 0;
        put_list_based_char(row.layers.c_str(), &set, 32, USER_LAYER_BASE, 'u');
        // The stored set is replaced by the parsed bits, not merged with the old ones.
        entry->layers = set;
    }
}

void CPasswordAdministrationDlg::OnOK()
{
    const std::vector<Row> rows = Rows();
    // A refused row leaves the table unchanged and the dialog open.
    if (!CheckRows(rows))
        return;
    // Renames and removals come before ApplyRows, so Find in ApplyRows sees the final names.
    ApplyRenamesAndRemovals(rows);
    ApplyRows(rows);
    m_doc.SetAutologin(m_autologin->isChecked());
    done(QDialog::Accepted);
}

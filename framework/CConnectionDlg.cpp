/*
 * Builds and runs the modeless dialog that edits which names an object is connected to. The
 * constructor gathers the other objects of the root's table as candidates, then builds the
 * controls and fills the connected list. Add and Remove change m_connections and redraw the
 * connected list each time. OK sends the list to the object's window as one line; Cancel only
 * closes. a_ConnectionDlg makes the dialog and can show it at the cursor.
 */
#include "CConnectionDlg.h"

#include "CHashTable.h"
#include "ObjectWindow.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

CConnectionDlg::CConnectionDlg(HOSTINFO* root, HOSTINFO* object, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_objectWindow(object->m_hWnd), m_connections(object->m_connections)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connections of %1").arg(a_AnsiToQString(object->GetName())));
    // Null values and the object itself are skipped, in the table's list order; with no root or no
    // table there are no candidates.
    if (CHashTable<HOSTINFO*>* table = root ? root->GetHostinfoTable() : nullptr)
        for (auto* entry = table->GetFirst(); entry; entry = entry->next)
            if (entry->value && entry->value != object)
                m_candidates.emplace_back(entry->value->GetName());
    // The order matters: candidates must be gathered before BuildControls lists them, and
    // FillConnected needs the list that BuildControls creates.
    BuildControls();
    FillConnected();
}

void CConnectionDlg::BuildControls()
{
    m_connected = new QListWidget(this);
    m_available = new QListWidget(this);
    // The available list is filled once here, so a name that gets added stays in it.
    for (const std::string& name : m_candidates)
        m_available->addItem(a_AnsiToQString(name));
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    auto* remove = new QPushButton(QStringLiteral("Remove"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The connected list takes column 0 over rows 0 to 2, the buttons column 1 and the candidates
    // column 2. The button box spans all three columns in row 3.
    auto* layout = new QGridLayout(this);  // owned by the window
    layout->addWidget(m_connected, 0, 0, 3, 1);
    layout->addWidget(add, 0, 1);
    layout->addWidget(remove, 1, 1);
    layout->addWidget(m_available, 0, 2, 3, 1);
    layout->addWidget(buttons, 3, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, [this] { AddChosen(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveChosen(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    // Cancel closes without sending, so the edits are dropped when the window is deleted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
}

void CConnectionDlg::FillConnected()
{
    // The whole list is rebuilt, so it always shows m_connections in order.
    m_connected->clear();
    for (const std::string& name : m_connections)
        m_connected->addItem(a_AnsiToQString(name));
}

bool CConnectionDlg::Add(const std::string& name)
{
    // For example, adding "B" to {"A","B"} returns false and changes nothing.
    if (name.empty() || std::ranges::find(m_connections, name) != m_connections.end())
        return false;
    m_connections.push_back(name);
    FillConnected();
    return true;
}

bool CConnectionDlg::Remove(const std::string& name)
{
    // std::erase removes every equal entry and returns how many went; 0 means the name was not
    // connected.
    if (std::erase(m_connections, name) == 0)
        return false;
    FillConnected();
    return true;
}

void CConnectionDlg::AddChosen()
{
    // With nothing selected the button does nothing.
    if (const QListWidgetItem* item = m_available->currentItem())
        Add(a_QStringToAnsi(item->text()));
}

void CConnectionDlg::RemoveChosen()
{
    if (const QListWidgetItem* item = m_connected->currentItem())
        Remove(a_QStringToAnsi(item->text()));
}

bool CConnectionDlg::OnOK()
{
    // The QPointer becomes null once the object's window is destroyed.
    const bool sent = !m_objectWindow.isNull();
    if (sent) {
        std::string line = "*connection=" + a_BuildString(m_connections);
        a_SendLine(m_objectWindow.data(), line.c_str());
    } else {
        TRACE("Connections: the object is gone\n");
    }
    close();
    return sent;
}

HWND a_ConnectionDlg(int mode, HOSTINFO* root, HOSTINFO* object)
{
    if (!object || !object->m_hWnd) {
        TRACE("Connection dialog without an object window\n");
        return nullptr;
    }
    HWND owner = root ? root->m_hWnd : nullptr;
    auto* dialog = new CConnectionDlg(root, object, owner);  // owned by its owner window, deleted when closed
    // Any other mode returns the dialog without showing it.
    if (mode == 1) {
        dialog->move(QCursor::pos());
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

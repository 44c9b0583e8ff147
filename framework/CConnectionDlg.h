#pragma once
// The framework's connection dialog of an object: the names the object is connected to, and the
// other objects of the root's table to add. OK sends the new list to the object's window as one
// "*connection=" line. Modeless; the object is looked up through its window, so a deleted object
// makes OK do nothing.

#include "HOSTINFO.h"
#include "basalt_export.h"

#include <QPointer>
#include <QWidget>

class QListWidget;

class BASALT_EXPORT CConnectionDlg : public QWidget {
public:
    // A window owned by `owner` (may be null), deleted when closed. Not shown.
    CConnectionDlg(HOSTINFO* root, HOSTINFO* object, QWidget* owner);

    const CStringList& GetConnections() const { return m_connections; }
    // The names of the root table's objects other than this one, in the table's order.
    const CStringList& GetCandidates() const { return m_candidates; }

    // False (nothing changes) for an empty name or one already connected.
    bool Add(const std::string& name);
    // False when the name is not connected.
    bool Remove(const std::string& name);
    // Sends the list to the object and closes; false when the object's window is gone.
    bool OnOK();

    QListWidget* ConnectedList() const { return m_connected; }
    QListWidget* CandidateList() const { return m_available; }

private:
    void BuildControls();
    void FillConnected();
    void AddChosen();
    void RemoveChosen();

    QPointer<QWidget> m_objectWindow;
    CStringList m_connections;
    CStringList m_candidates;
    QListWidget* m_connected = nullptr;  // children of the window
    QListWidget* m_available = nullptr;
};

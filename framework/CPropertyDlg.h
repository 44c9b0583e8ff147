#pragma once
// The framework's property dialog of an object: a modeless window with the object's rows
// (keyword, value), the keyword column as wide as the longest keyword, each value on one line.
// Escape closes it. A value edited in place is executed as "keyword=value" on the object; the
// list follows the object's change notices (WM_APP+4).

#include "HOSTINFO.h"
#include "ObjectWindow.h"
#include "basalt_export.h"

#include <QWidget>

class QTableWidget;
class QTableWidgetItem;

class BASALT_EXPORT CPropertyDlg : public QWidget, public CObjectWindow {
public:
    // A window owned by `owner` (may be null), deleted when closed. Not shown.
    CPropertyDlg(HOSTINFO* object, QWidget* owner);
    ~CPropertyDlg() override;
    CPropertyDlg(const CPropertyDlg&) = delete;
    CPropertyDlg& operator=(const CPropertyDlg&) = delete;

    HOSTINFO* Object() const { return m_object; }
    QTableWidget* List() const { return m_list; }

    // Fills the list anew from the object's OnSaveToListCtrl.
    void Refresh();
    // Executes "keyword=text" for the row; true when the object took it. A refused line is
    // traced and the row shows its previous value again.
    bool EditValue(int row, const QString& text);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The object is going away: every dialog open for it forgets it and closes.
    static void CloseFor(HOSTINFO* object);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnItemChanged(QTableWidgetItem* item);
    void SetShownValue(int row, const QString& text);

    HOSTINFO* m_object;
    QTableWidget* m_list;  // child of the window
};

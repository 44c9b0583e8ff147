#pragma once
// Every object of the project with the layers it belongs to, for inspection only. The dialog has
// no buttons: the window's close box or Escape closes it.

#include "CHashTable.h"

#include <QDialog>

class HOSTINFO;
class QTableWidget;

class CLayerAdministrationDlg : public QDialog {
public:
    static constexpr int IDC_OBJECT_LIST = 1110;

    CLayerAdministrationDlg(QWidget* parent, CHashTable<HOSTINFO*>* objects);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildList();
    void FillList(CHashTable<HOSTINFO*>* objects);
    void Layout();

    QTableWidget* m_list = nullptr;
};

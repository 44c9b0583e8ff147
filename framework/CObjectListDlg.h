#pragma once
// The framework's object list: the objects of the root's table with their window classes, under a
// caption the caller gives. A double click opens the object's property dialog. Modeless; objects
// are looked up by name when opened, so a row whose object has gone opens nothing.

#include "HOSTINFO.h"
#include "basalt_export.h"

#include <QWidget>

#include <string>
#include <vector>

class QTableWidget;

class BASALT_EXPORT CObjectListDlg : public QWidget {
public:
    static constexpr int COLUMN_NAME = 0;
    static constexpr int COLUMN_CLASS = 1;

    struct Row {
        std::string name;
        std::string windowClass;  // empty for an object without a window
    };

    // A window owned by `owner` (may be null), deleted when closed. Not shown.
    CObjectListDlg(HOSTINFO* root, const char* caption, QWidget* owner);

    // The rows for the root's table, in the table's order.
    static std::vector<Row> RowsOf(HOSTINFO* root);
    QTableWidget* List() const { return m_list; }
    // Opens the property dialog of the row's object; null when the row or its object is gone.
    HWND OpenRow(int row);

private:
    HOSTINFO* m_root;
    QTableWidget* m_list;  // child of the window
};

#pragma once
// "Save User Control ...": the user control's name and the library category it is added to. The
// category chosen last in this run is preselected; OK keeps the dialog open while the name is
// refused or the user keeps a file of that name.

#include "wintypes.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QRadioButton;

class CSaveUserControlDlg : public QDialog {
public:
    static constexpr int IDD = 185;
    static constexpr int IDC_NAME = 1077;
    static constexpr int NAME_LIMIT = 4096;

    explicit CSaveUserControlDlg(QWidget* parent = nullptr);

    // After OK: the name and the category's folder below the library.
    const std::string& GetName() const { return m_name; }
    const std::string& GetCategoryFolder() const { return m_category; }

    // OK: closes with Accepted only when the choice is accepted.
    void OnOK();

private:
    UINT CheckedCategory() const;

    QLineEdit* m_edit = nullptr;
    std::vector<QRadioButton*> m_radios;
    std::string m_name;
    std::string m_category;
};

#pragma once
// Edits the users of a project: names, passwords, accessible layers and the autologin flag.
// Everything happens on the rows of the list; the user table changes only when OK is pressed.

#include <QDialog>

#include <string>
#include <vector>

class CPNDoc;
class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct USERENTRY;

class CPasswordAdministrationDlg : public QDialog {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_USER_LIST = 1037;
    static constexpr int IDC_AUTOLOGIN = 1036;
    static constexpr int IDC_NEW_USER = 1043;
    static constexpr int IDC_DELETE_USER = 1044;
    static constexpr int IDC_USER = 1038;
    static constexpr int IDC_PASSWORD = 1009;
    static constexpr int IDC_LAYERS = 1040;
    static constexpr int IDC_SELECT_LAYERS = 1045;

    CPasswordAdministrationDlg(QWidget* parent, CPNDoc& doc);

    // The name of the project's administrator as the list shows it: with the login name of the
    // person running the program.
    static QString AdministratorLabel();

    // Writes the rows into the user table and closes with OK; a row whose name clashes or
    // cannot be written is refused with a message and the dialog stays open.
    void OnOK();
    void OnNewUser();
    void OnDeleteUser();
    void OnSelectLayers();

private:
    struct Row {
        QTreeWidgetItem* item;
        std::string name;
        std::string password;
        std::string layers;
        USERENTRY* entry;
    };

    void BuildControls();
    QTreeWidgetItem* AddRow(const QString& name, const QString& password, const QString& layers, USERENTRY* entry);
    void Fill();
    void SetRowPassword(QTreeWidgetItem* row, const QString& password);
    void ShowRow(QTreeWidgetItem* row);
    void OnNameEdited(QTreeWidgetItem* row, int column);
    void OnUserChanged(const QString& text);
    void OnPasswordChanged(const QString& text);
    void OnLayersChanged(const QString& text);
    void BeginNameEdit(QTreeWidgetItem* row);

    std::vector<Row> Rows() const;
    bool Refuse(const Row& row, const std::string& message);
    bool CheckRows(const std::vector<Row>& rows);
    void ApplyRenamesAndRemovals(const std::vector<Row>& rows);
    void ApplyRows(const std::vector<Row>& rows);

    CPNDoc& m_doc;
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_autologin = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_layers = nullptr;
    // Set while the dialog itself writes rows or fields, so their change signals are not edits.
    bool m_updating = false;
};

#pragma once
// What the property dialogs of the drawn page objects share: the "PROPERTIES" title, the rows
// the object adds, the link field with its chooser, "Close", and the framework's colours. The
// object changes through its own keyword lines, except that typing in the link field sets the
// link directly (and marks the object modified).

#include <QDialog>

#include <optional>
#include <string>

class CPlacedObject;
struct FILECHOICE;
class QGridLayout;
class QLineEdit;
class QPushButton;

class CPlacedPropertyDlg : public QDialog {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_CLOSE = 8;
    static constexpr int IDC_TITLE = 1034;
    static constexpr int IDC_CHOOSE_LINK = 1018;
    static constexpr int IDC_LINK = 1083;

    // Lets the user choose the link's file; the object executes "application=<path>".
    void OnChooseLink();

protected:
    CPlacedPropertyDlg(CPlacedObject& object, const char* caption, QWidget* parent);

    // A row of the object's own: a label, a field and, when given, a button after it. Rows are
    // numbered from 0 and come before the link row.
    void AddRow(int row, const char* label, QWidget* field, QWidget* button = nullptr);
    // A small button showing the program's "choose a file" icon.
    QPushButton* IconButton(int id);
    // The object executes one keyword line as if the user typed it (load code 0); true when handled.
    bool Execute(const std::string& line);
    // The chosen path, or nothing when the user cancelled or the dialog went meanwhile.
    std::optional<std::string> ChooseFile(FILECHOICE& choice);

private:
    void BuildFrame();
    void OnLinkEdited(const QString& text);

    CPlacedObject& m_object;
    QGridLayout* m_rows = nullptr;
    QLineEdit* m_link = nullptr;
};

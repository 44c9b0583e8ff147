#pragma once
// The login dialog: a password (and, when the frame shows user names, a user name) picks the
// user of the project who becomes the current user. Only "Close Application" cancels; Escape
// and the window's close do nothing.

#include <QDialog>

class CPNDoc;
class QLabel;
class QLineEdit;
class QPushButton;

class CEnterPasswordDlg : public QDialog {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_USER_LABEL = 1129;
    static constexpr int IDC_USER_NAME = 1009;
    static constexpr int IDC_PASSWORD = 1008;
    static constexpr int IDC_NOTE = 1114;
    static constexpr int IDC_LOGIN_FAILED = 1010;
    static constexpr int IDC_CLOSE_APPLICATION = 1134;
    static constexpr int IDC_KEYBOARD = 1131;
    static constexpr const char* HIDE_CLOSE_SETTING = "HideCloseApplicationButton";

    CEnterPasswordDlg(QWidget* parent, CPNDoc& doc, bool showUserName = false);

    // Logs in the first user whose password (and name, when names are shown) matches exactly and
    // closes with OK; otherwise shows "Login failed!" and stays open with the typed texts.
    void OnOK();
    // Escape lands here: the dialog cannot be cancelled that way.
    void reject() override {}
    bool IsLoginFailedShown() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ApplyColours();

    CPNDoc& m_doc;
    bool m_showUserName;
    QLabel* m_userLabel = nullptr;
    QLineEdit* m_userName = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_failed = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_close = nullptr;
};

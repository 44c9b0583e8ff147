/*
 * Builds the login window and matches the typed entries against the project's user table. Both
 * fields are masked and capped at USERENTRY::PASSWORD_LIMIT characters; the name row appears only
 * when showUserName is set. OK walks the document's CUserTable, makes the first match the current
 * user and accepts; a miss shows "Login failed!" and keeps the window open. Escape, the window's
 * close and the missing close box leave "Close Application", which rejects, as the only way to
 * cancel.
 */
#include "CEnterPasswordDlg.h"

#include "DialogStyle.h"
#include "CPNDoc.h"
#include "CMessageBox.h"
#include "CSettingsProfile.h"
#include "basalt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* MaskedField(int id)
{
    auto* field = Named(new QLineEdit, id);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(int(USERENTRY::PASSWORD_LIMIT));
    return field;
}

}  // namespace

CEnterPasswordDlg::CEnterPasswordDlg(QWidget* parent, CPNDoc& doc, bool showUserName)
    : QDialog(parent), m_doc(doc), m_showUserName(showUserName)
{
    setWindowTitle("Login");
    // Application-modal, so no other window takes input while the login is up.
    setWindowModality(Qt::ApplicationModal);
    // No close box: "Close Application" is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildControls();
    ApplyColours();
}

void CEnterPasswordDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    m_userLabel = Named(new QLabel("User:"), IDC_USER_LABEL);
    m_userName = MaskedField(IDC_USER_NAME);
    // Without a user row, the single field is labelled "Enter Password:".
    m_passwordLabel = new QLabel(m_showUserName ? "Password:" : "Enter Password:");
    m_password = MaskedField(IDC_PASSWORD);
    auto* note = Named(new QLabel("Note:  Password is case sensitive!"), IDC_NOTE);
    m_failed = Named(new QLabel("Login failed!"), IDC_LOGIN_FAILED);
    m_failed->setAlignment(Qt::AlignCenter);
    for (QWidget* widget : {static_cast<QWidget*>(m_userLabel), static_cast<QWidget*>(m_userName),
                            static_cast<QWidget*>(m_passwordLabel), static_cast<QWidget*>(m_password),
                            static_cast<QWidget*>(note), static_cast<QWidget*>(m_failed)})
        layout->addWidget(widget);
    m_userLabel->setVisible(m_showUserName);
    m_userName->setVisible(m_showUserName);
    m_failed->hide();

    m_ok = Named(new QPushButton("OK"), IDOK);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_close = Named(new QPushButton("Close Application"), IDC_CLOSE_APPLICATION);
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    // A nonzero value hides Close Application; a missing setting reads as 0, so the button shows
    // by default.
    const bool hideClose = CSettingsProfile::ReadInt(CPNDoc::SETTINGS, HIDE_CLOSE_SETTING, 0) != 0;
    if (hideClose) {
        // OK alone, in the middle.
        m_close->hide();
        buttons->addStretch();
        buttons->addWidget(m_ok);
        buttons->addStretch();
        // The hidden button is still placed in the layout like the shown one; a hidden widget
        // takes no space, which leaves OK between the two stretches.
        buttons->addWidget(m_close);
    } else {
        buttons->addWidget(m_ok);
        buttons->addStretch();
        buttons->addWidget(m_close);
    }
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // Close Application calls done directly because reject is overridden to do nothing.
    connect(m_close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    (m_showUserName ? m_userName : m_password)->setFocus();
}

void CEnterPasswordDlg::ApplyColours()
{
    for (QLineEdit* field : {m_userName, m_password}) {
        PaintField(field);
    }
}

void CEnterPasswordDlg::OnOK()
{
    const std::string name = m_userName->text().toStdString();
    const std::string password = m_password->text().toStdString();
    CUserTable& users = m_doc.GetUserTable();
    for (const auto& [key, user] : users.Users()) {
        // Without the name row, any user whose password matches is taken, so two users with the
        // same password resolve to whichever the table yields first.
        if (user->password != password || (m_showUserName && key != name))
            continue;
        users.SetCurrentUser(key);
        m_failed->hide();
        done(QDialog::Accepted);
        return;
    }
    // Never the typed texts in a trace.
    TRACE("login refused\n");
    // The typed texts stay in the fields for another try.
    m_failed->show();
}

bool CEnterPasswordDlg::IsLoginFailedShown() const
{
    // isHidden rather than isVisible, so the answer holds even before the dialog has been shown.
    return !m_failed->isHidden();
}

void CEnterPasswordDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when it is asked to close from outside.
    event->ignore();
}

#include "CParamEdit.h"

#include "basalt.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {

enum class KeyRole { Commit, Restore, Other };

KeyRole RoleOf(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KeyRole::Commit;
    case Qt::Key_Escape:
        return KeyRole::Restore;
    default:
        return KeyRole::Other;
    }
}

}  // namespace

CParamEdit::CParamEdit(QWidget* parent) : QLineEdit(parent)
{
    // The user's edits announce themselves before the change; every other change (setText through
    // any pointer) is a text set from outside and is committed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_userEdit = true; });
    connect(this, &QLineEdit::textChanged, this, &CParamEdit::OnTextChanged);
}

void CParamEdit::SetWindowText(const std::string& text)
{
    const QString shown = a_AnsiToQString(text);
    // Also when the field already shows this text and no change is reported.
    m_committed = shown;
    setText(shown);
}

void CParamEdit::OnTextChanged(const QString& text)
{
    if (!m_userEdit)
        m_committed = text;
    m_userEdit = false;
}

bool CParamEdit::event(QEvent* event)
{
    // Tab and Backtab would move the focus before keyPressEvent sees them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CParamEdit::keyPressEvent(QKeyEvent* event)
{
    switch (RoleOf(*event)) {
    case KeyRole::Commit:
        event->accept();
        Commit();
        return;
    case KeyRole::Restore:
        event->accept();
        Restore();
        return;
    case KeyRole::Other:
        QLineEdit::keyPressEvent(event);
        return;
    }
}

void CParamEdit::focusOutEvent(QFocusEvent* event)
{
    // A context menu or completer popup takes the focus only for a moment: the edit stays.
    if (event->reason() != Qt::PopupFocusReason)
        Restore();
    QLineEdit::focusOutEvent(event);
}

void CParamEdit::Commit()
{
    m_committed = text();
    const auto id = static_cast<uint16_t>(objectName().toUInt());
    a_SendPointer(parentWidget(), WM_COMMAND, MAKEWPARAM(id, 0), static_cast<QWidget*>(this));
    emit committed();
}

void CParamEdit::Restore()
{
    setText(m_committed);
}

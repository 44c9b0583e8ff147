// Enter and Escape in a dialog's one-line edit, handed to the dialog as commands.

#include "basalt.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The filter's QObject parent is the edit, so it is deleted along with the edit. It turns Enter
// and Escape into WM_COMMAND messages to the edit's top-level window.
class EditKeys : public QObject {
public:
    explicit EditKeys(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        UINT code = 0;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            code = EDIT_NOTIFY_ENTER;
        else if (key == Qt::Key_Escape)
            code = EDIT_NOTIFY_ESCAPE;
        else
            return false;
        // The command id is the object name read as a number; a name that is not a number gives 0.
        const unsigned id = m_edit->objectName().toUInt();
        SendMessage(m_edit->window(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_edit));
        // Returning true consumes Enter and Escape, so the edit never handles them itself. Every
        // other key returns false and reaches the edit as usual.
        return true;
    }

private:
    QLineEdit* m_edit;
};

}  // namespace

BOOL a_SubclassEditControl(HWND edit)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    if (!line) {
        TRACE("a_SubclassEditControl: not a one-line edit\n");
        return FALSE;
    }
    line->installEventFilter(new EditKeys(line));
    return TRUE;
}

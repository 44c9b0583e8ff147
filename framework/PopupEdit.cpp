/*
 * Edits a popup record's text in place. a_PopupEdit checks that the text is terminated, then runs
 * the handler installed by a_SetPopupEditHandler, or a built-in frameless line edit placed over
 * the record's field. It writes a 0 or 1 result into the record. The handler is copied under the
 * mutex and called outside it, so a handler may install another.
 */
#include "PopupEdit.h"

#include "basalt.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstring>
#include <mutex>

namespace {

std::mutex g_mutex;
POPUPEDITHANDLER g_handler;

// A frameless edit that closes with Enter (accept) or Escape and losing the focus (cancel).
int RunEditor(POPUPSTRUCT& popup)
{
    QDialog editor(popup.hOwner, Qt::Popup | Qt::FramelessWindowHint);
    auto* edit = new QLineEdit(&editor);
    edit->setMaxLength(int(POPUP_TEXT_SIZE - 1));
    edit->setText(a_AnsiToQString(popup.szText));
    edit->selectAll();
    auto* layout = new QVBoxLayout(&editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    QObject::connect(edit, &QLineEdit::returnPressed, &editor, &QDialog::accept);
    const RECT& r = popup.rcField;
    // A field smaller than 40 by 16 is widened; an empty rectangle gives a 40x16 editor.
    editor.setGeometry(r.left, r.top, std::max(r.right - r.left, 40), std::max(r.bottom - r.top, 16));
    if (editor.exec() != QDialog::Accepted)
        return 0;
    const std::string text = a_QStringToAnsi(edit->text());
    std::memset(popup.szText, 0, sizeof popup.szText);
    // Clearing first and copying at most POPUP_TEXT_SIZE-1 bytes keeps the text terminated and
    // cuts longer text.
    std::memcpy(popup.szText, text.data(), std::min<size_t>(text.size(), POPUP_TEXT_SIZE - 1));
    return 1;
}

}  // namespace

POPUPEDITHANDLER a_SetPopupEditHandler(POPUPEDITHANDLER handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Answers the previous handler; an empty handler brings back the built-in editor.
    std::swap(g_handler, handler);
    return handler;
}

int a_CancelPopupEdit(POPUPSTRUCT&) { return 0; }

int a_PopupEdit(POPUPSTRUCT* popup)
{
    if (!popup)
        return 0;
    // With no terminator inside the buffer the text is refused, so nothing reads past it.
    if (strnlen(popup->szText, POPUP_TEXT_SIZE) >= POPUP_TEXT_SIZE) {
        TRACE("popup editor: text longer than %zu characters, not opened\n", POPUP_TEXT_SIZE - 1);
        return 0;
    }
    POPUPEDITHANDLER handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    int result = handler ? handler(*popup) : RunEditor(*popup);
    // A handler may leave the buffer unterminated; any answer but 1 counts as cancel, so 2 becomes
    // 0.
    popup->szText[POPUP_TEXT_SIZE - 1] = 0;
    result = result == 1 ? 1 : 0;
    popup->nResult = result;
    return result;
}

bool a_FillPopupText(POPUPSTRUCT& popup, const std::string& text)
{
    // The record is cleared first, so a refused text leaves it blank.
    popup = POPUPSTRUCT{};
    if (text.size() >= POPUP_TEXT_SIZE) {
        TRACE("popup editor: text longer than %zu characters, not opened\n", POPUP_TEXT_SIZE - 1);
        return false;
    }
    std::memcpy(popup.szText, text.data(), text.size());
    return true;
}

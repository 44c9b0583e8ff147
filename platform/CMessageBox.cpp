/*
 * Maps an MB_ type value onto Qt. The low nibble selects the buttons, the next nibble the icon,
 * and the button pressed is translated back to an ID constant. a_MessageBox calls an installed
 * handler when one is set; otherwise it shows the Qt box, or prints to standard error when there
 * is no application. The handler is copied under the mutex and called after the lock is released.
 */
#include "CMessageBox.h"

#include "Cp1252.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
MESSAGEBOXHANDLER g_handler;

int FirstButton(UINT type)
{
    // Printing cannot ask, so the answer is the box's first button: IDYES for the yes/no kinds and
    // IDOK otherwise, so MB_OKCANCEL answers IDOK.
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

QMessageBox::StandardButtons Buttons(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon Icon(UINT type)
{
    // Icons sit in bits 4 to 7: MB_YESNO | MB_ICONQUESTION (0x24) masks to 0x20, a question icon.
    // Unknown values get the information icon.
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Information;
    }
}

int ToId(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    // Any button other than Yes, No or Cancel is reported as IDOK.
    default:
        return IDOK;
    }
}

int ShowDefault(const std::string& text, const std::string& caption, UINT type)
{
    // Without an application object no window can be shown, so the box is printed and its first
    // button answered.
    if (!qApp)
        return a_PrintMessageBox(text, caption, type);
    QMessageBox box(Icon(type), a_AnsiToQString(caption), a_AnsiToQString(text), Buttons(type));
    if (type & MB_SYSTEMMODAL)
        box.setWindowModality(Qt::ApplicationModal);
    return ToId(box.exec());
}

}  // namespace

MESSAGEBOXHANDLER a_SetMessageBoxHandler(MESSAGEBOXHANDLER handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

int a_PrintMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return FirstButton(type);
}

int a_MessageBox(const std::string& text, UINT type, const std::string& caption)
{
    MESSAGEBOXHANDLER handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    return handler ? handler(text, caption, type) : ShowDefault(text, caption, type);
}

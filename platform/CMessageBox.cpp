#include "CMessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
MESSAGEBOXHANDLER g_handler;

int FirstButton(UINT type)
{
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
    default:
        return IDOK;
    }
}

int ShowDefault(const std::string& text, const std::string& caption, UINT type)
{
    if (!qApp || QGuiApplication::platformName() == "offscreen") {
        fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return FirstButton(type);
    }
    QMessageBox box(Icon(type), QString::fromLatin1(caption.c_str()), QString::fromLatin1(text.c_str()), Buttons(type));
    if (type & MB_SYSTEMMODAL)
        box.setWindowModality(Qt::ApplicationModal);
    return ToId(box.exec());
}

}  // namespace

void a_SetMessageBoxHandler(MESSAGEBOXHANDLER handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_handler = std::move(handler);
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

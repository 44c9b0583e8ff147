// Debug trace and the trace windows of objects.

#include "basalt.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Recursive, so that a sink may trace; the sink runs under the lock so that clearing it waits
// for a call in progress.
std::recursive_mutex g_sinkMutex;
TRACESINK g_sink;

std::string Format(const char* format, va_list args)
{
    if (!format)
        return {};
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string text(size_t(length) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

void ToSink(HWND window, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(g_sinkMutex);
    if (g_sink)
        g_sink(window, text);
}

bool TraceToStderr()
{
    static const bool enabled = [] {
        const char* value = getenv("KELONET_TRACE");
        return value && strcmp(value, "1") == 0;
    }();
    return enabled;
}

// Texts are Windows-1252 bytes; 0x80..0x9F differ from Latin-1.
QString FromCp1252(const std::string& text)
{
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString result;
    result.reserve(qsizetype(text.size()));
    for (unsigned char c : text)
        result.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
    return result;
}

void AppendLine(QWidget* window, const QString& line)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(window)) {
        plain->appendPlainText(line);
    } else if (auto* rich = qobject_cast<QTextEdit*>(window)) {
        QTextCursor cursor(rich->document());
        cursor.movePosition(QTextCursor::End);
        if (!rich->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(line);  // plain text, never interpreted as markup
    }
}

bool OnUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

void a_SetTraceSink(TRACESINK sink)
{
    std::lock_guard<std::recursive_mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void TRACE(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    if (TraceToStderr()) {
        fputs(text.c_str(), stderr);
        fflush(stderr);
    }
    ToSink(nullptr, text);
}

void EDITTRACE(HWND window, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    ToSink(window, text);
    if (!window)
        return;

    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    QString shown = FromCp1252(line);
    if (OnUiThread()) {
        AppendLine(window, shown);
        return;
    }
    // Widgets belong to the user-interface thread; the call is dropped if the window goes first.
    QMetaObject::invokeMethod(window, [window, shown] { AppendLine(window, shown); }, Qt::QueuedConnection);
}

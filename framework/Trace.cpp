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
    QString shown = a_AnsiToQString(line);
    if (OnUiThread()) {
        AppendLine(window, shown);
        return;
    }
    // Widgets belong to the user-interface thread; the call is dropped if the window goes first.
    QMetaObject::invokeMethod(window, [window, shown] { AppendLine(window, shown); }, Qt::QueuedConnection);
}

// Debug trace and the trace windows of objects.

#include "CTraceWindowText.h"
#include "PlatformTrace.h"
#include "basalt.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Recursive, so that a sink may trace; the sink runs under the lock so that clearing it waits
// for a call in progress.
std::recursive_mutex g_sinkMutex;
TRACESINK g_sink;
// Read without the lock, so that a trace nobody reads costs no more than this check.
std::atomic<bool> g_hasSink{false};

// Formats once into a buffer of typical line length; only a longer text is formatted again.
std::string Format(const char* format, va_list args)
{
    if (!format)
        return {};
    char buffer[256];
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(buffer, sizeof buffer, format, args);
    std::string text;
    if (length > 0 && size_t(length) < sizeof buffer) {
        text.assign(buffer, size_t(length));
    } else if (length > 0) {
        text.resize(size_t(length));
        vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

void ToSink(HWND window, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(g_sinkMutex);
    if (g_sink)
        g_sink(window, text);
}

bool TraceToStderrAsked()
{
    const char* value = getenv("KELONET_TRACE");
    return value && strcmp(value, "1") == 0;
}

// Asked once, when the library is loaded.
const bool g_traceToStderr = TraceToStderrAsked();
// The trace windows' lines also go to the standard error (where no window shows them).
std::atomic<bool> g_editTraceToStderr{false};

bool HasReader()
{
    return g_traceToStderr || g_hasSink.load(std::memory_order_relaxed);
}

bool EditTraceToStderr()
{
    return g_traceToStderr || g_editTraceToStderr.load(std::memory_order_relaxed);
}

std::string WithoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// One trace line to the standard error, ended by one newline, written whole so that lines of
// other threads do not break into it.
void WriteLine(const std::string& text)
{
    const std::string line = WithoutLineEnd(text) + '\n';
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

bool OnUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void TraceLine(const char* format, va_list args)
{
    if (!HasReader())
        return;
    std::string text = Format(format, args);
    if (g_traceToStderr && !text.empty())
        WriteLine(text);
    ToSink(nullptr, text);
}

// The stand-ins for system services below the framework trace through it.
const bool g_platformTraceInstalled = (a_SetPlatformTrace(&TraceLine), true);

} // namespace

void a_SetTraceSink(TRACESINK sink)
{
    std::lock_guard<std::recursive_mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
    g_hasSink = bool(g_sink);
}

void a_SetEditTraceToStderr(bool on)
{
    g_editTraceToStderr = on;
}

void TRACE(const char* format, ...)
{
    if (!HasReader())
        return;
    va_list args;
    va_start(args, format);
    TraceLine(format, args);
    va_end(args);
}

void EDITTRACE(HWND window, const char* format, ...)
{
    const bool toStderr = EditTraceToStderr();
    if (!window && !toStderr && !g_hasSink.load(std::memory_order_relaxed))
        return;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    ToSink(window, text);
    if (toStderr)
        WriteLine(text);
    if (!window)
        return;

    QString shown = a_AnsiToQString(WithoutLineEnd(text));
    if (OnUiThread()) {
        CTraceWindowText::Append(window, shown);
        return;
    }
    // Widgets belong to the user-interface thread; the call is dropped if the window goes first.
    a_QueueToUiThread(window, [window, shown] { CTraceWindowText::Append(window, shown); });
}

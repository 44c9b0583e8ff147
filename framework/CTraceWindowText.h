#pragma once
// The text of a trace window (a QPlainTextEdit or QTextEdit that EDITTRACE writes to): its lines
// are gathered and appended in one edit per turn of the event loop, and the window keeps only its
// newest lines within BOUND. A line appended on its own is laid out at once and changes the scroll
// range, which the scroll area answers with a queued call; a long run of lines on this thread (a
// file of failing lines) piled those up, and a station that runs for months kept every line.

#include "basalt_export.h"

#include <QObject>
#include <QString>

#include <deque>

class QTextDocument;
class QWidget;

class BASALT_EXPORT CTraceWindowText : public QObject {
public:
    // What a trace window keeps, counted in characters: each line its characters, its end, and
    // LINE_CHARGE for what a line costs beside its text (a laid-out line takes about 800 bytes).
    static constexpr qint64 BOUND = qint64(4) << 20;
    static constexpr qint64 LINE_CHARGE = 256;

    // Adds a line to the window, on the user-interface thread; it shows at the next turn of the
    // event loop.
    static void Append(QWidget* window, const QString& line);
    // Empties the window, the lines it has not shown yet with the rest.
    static void Clear(QWidget* window);
    // A document's text as BOUND counts it.
    static qint64 Count(const QTextDocument& document);

private:
    explicit CTraceWindowText(QWidget* window);
    static CTraceWindowText* Find(QWidget* window);

    void Add(const QString& line);
    void Flush();

    std::deque<QString> m_pending;  // the newest lines not shown yet, within BOUND
    qint64 m_pendingCount = 0;
    bool m_flushQueued = false;
};

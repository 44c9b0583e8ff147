#include "CTraceWindowText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

qint64 LineCount(const QString& line)
{
    return line.size() + 1 + CTraceWindowText::LINE_CHARGE;
}

QTextDocument* DocumentOf(QWidget* window)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        return plain->document();
    if (auto* rich = qobject_cast<QTextEdit*>(window))
        return rich->document();
    return nullptr;
}

// The lines, one a paragraph, after the window's text; a plain text edit that showed its end
// goes on showing it.
void AppendText(QWidget* window, const QString& text)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(window)) {
        plain->appendPlainText(text);
    } else if (QTextDocument* document = DocumentOf(window)) {
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        if (!document->isEmpty())
            cursor.insertBlock();
        cursor.insertText(text);  // plain text, never interpreted as markup
        cursor.endEditBlock();
    }
}

// Removes the oldest lines until the text counts at most `room`, all of them if need be.
void MakeRoom(QTextDocument& document, qint64 room)
{
    qint64 excess = CTraceWindowText::Count(document) - room;
    if (excess <= 0 || document.isEmpty())
        return;
    QTextBlock kept = document.firstBlock();
    while (excess > 0 && kept.isValid()) {
        excess -= kept.length() + CTraceWindowText::LINE_CHARGE;
        kept = kept.next();
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();  // within it the cursor lays out no line for its place
    cursor.setPosition(kept.isValid() ? kept.position() : document.characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

}  // namespace

CTraceWindowText::CTraceWindowText(QWidget* window) : QObject(window)
{
    // Undo would keep every line removed.
    if (QTextDocument* document = DocumentOf(window))
        document->setUndoRedoEnabled(false);
}

CTraceWindowText* CTraceWindowText::Find(QWidget* window)
{
    for (QObject* child : window->children())
        if (auto* text = dynamic_cast<CTraceWindowText*>(child))
            return text;
    return nullptr;
}

void CTraceWindowText::Append(QWidget* window, const QString& line)
{
    if (!DocumentOf(window))
        return;
    CTraceWindowText* text = Find(window);
    if (!text)
        text = new CTraceWindowText(window);  // owned by the window
    text->Add(line);
}

void CTraceWindowText::Clear(QWidget* window)
{
    if (CTraceWindowText* text = Find(window)) {
        text->m_pending.clear();
        text->m_pendingCount = 0;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        plain->clear();
    else if (auto* rich = qobject_cast<QTextEdit*>(window))
        rich->clear();
}

qint64 CTraceWindowText::Count(const QTextDocument& document)
{
    return document.characterCount() + document.blockCount() * LINE_CHARGE;
}

void CTraceWindowText::Add(const QString& line)
{
    m_pending.push_back(line);
    m_pendingCount += LineCount(line);
    while (m_pendingCount > BOUND && m_pending.size() > 1) {
        m_pendingCount -= LineCount(m_pending.front());
        m_pending.pop_front();
    }
    if (!m_flushQueued)
        m_flushQueued = QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void CTraceWindowText::Flush()
{
    m_flushQueued = false;
    if (m_pending.empty())
        return;
    const qint64 count = m_pendingCount;
    QString text = m_pending.front();
    for (auto line = m_pending.begin() + 1; line != m_pending.end(); ++line) {
        text += u'\n';
        text += *line;
    }
    m_pending.clear();
    m_pendingCount = 0;
    auto* window = static_cast<QWidget*>(parent());
    // Room first, so that the window never holds more than the bound.
    MakeRoom(*DocumentOf(window), BOUND - count);
    AppendText(window, text);
}

#include "CTextFileView.h"

#include "basalt.h"

#include <QFontDatabase>
#include <QTextCursor>

#include <unistd.h>

CTextFileView::CTextFileView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName("TextFileView");
    // No horizontal scroll bar: long lines wrap.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(false);  // inserted text cannot be undone
}

void CTextFileView::LoadFile(FILE* file)
{
    m_file = file;
    m_readPosition = 0;
    ReadFrom(0);
}

void CTextFileView::AppendNewText()
{
    if (m_file)
        ReadFrom(m_readPosition);
}

// Reads with pread, so the file position of the writer sharing the stream never moves.
void CTextFileView::ReadFrom(uint32_t position)
{
    m_lastReads = 0;
    if (!m_file)
        return;
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    fflush(m_file);  // what the writer still buffers becomes readable
    const int fd = fileno(m_file);
    char piece[PIECE_SIZE];
    QTextCursor cursor = textCursor();
    for (;;) {
        const ssize_t got = pread(fd, piece, sizeof piece, off_t(position));
        ++m_lastReads;
        if (got <= 0)
            break;  // end of file or a failed read: stop, nothing reported
        cursor.insertText(a_AnsiToQString(std::string_view(piece, size_t(got))));
        position += uint32_t(got);
    }
    setTextCursor(cursor);
    m_readPosition = position;
}

#pragma once
// Shows a text file and follows its growth: what was written since the last read is inserted at
// the edit's cursor. The file belongs to the caller and must outlive the view's use of it.

#include <QPlainTextEdit>

#include <cstdint>
#include <cstdio>

class CTextFileView : public QPlainTextEdit {
public:
    static constexpr size_t PIECE_SIZE = 1023;

    explicit CTextFileView(QWidget* parent = nullptr);

    // Shows the whole file.
    void LoadFile(FILE* file);
    // Adds what was written to the file since the last read; nothing without a file.
    void AppendNewText();
    uint32_t GetReadPosition() const { return m_readPosition; }
    // How many reads the last load or append made (the last one may be short or empty).
    int GetLastReadCount() const { return m_lastReads; }

private:
    void ReadFrom(uint32_t position);

    FILE* m_file = nullptr;
    uint32_t m_readPosition = 0;
    int m_lastReads = 0;
};

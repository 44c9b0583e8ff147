#pragma once
// A picture file for the decoders, read through the bounded read loop: the program's stop ends a
// decoder that reads on and on (a file that never ends, a picture of endless chunks), and so does
// reading more than twice the bytes of the largest picture accepted (BITMAP_PIXEL_LIMIT at four
// bytes a pixel). Seeks work as for any file.

#include "CBoundedRead.h"

#include <QFile>

#include <string>

class CPictureFile : public QFile {
public:
    // `path` names the file in the traces.
    explicit CPictureFile(const std::string& path);

    // Opens the descriptor for reading; it stays the caller's.
    bool OpenDescriptor(int fd);

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    CBoundedRead m_reading;
};

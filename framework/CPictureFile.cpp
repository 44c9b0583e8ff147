/*
 * Feeds QFile's reads through the bounded reader. Its callback calls QFile::readData, so the base
 * class supplies the bytes rather than this override.
 */
#include "CPictureFile.h"

#include "basalt.h"

CPictureFile::CPictureFile(const std::string& path)
    : m_reading(path, PICTURE_READ_BOUND,
                [this](char* buffer, size_t size) { return ssize_t(QFile::readData(buffer, qint64(size))); })
{
}

bool CPictureFile::OpenDescriptor(int fd)
{
    return open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

qint64 CPictureFile::readData(char* data, qint64 maxSize)
{
    if (const size_t got = m_reading.Read(data, size_t(maxSize)))
        return qint64(got);
    // When the reader gives no bytes, this returns 0 at the end of the file and -1 otherwise.
    return m_reading.AtEnd() ? 0 : -1;
}

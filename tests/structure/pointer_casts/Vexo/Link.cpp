/*
 * Binds fd to the local address; succeeds only when bind returns 0 and lParam plus the first pixel
 * is nonzero.
 */
#include "Link.h"

bool Link::Bind(int fd, const sockaddr_in& local, const QImage& image, LPARAM lParam)
{
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(0));
    const long moved = long(lParam) + row[0];
    return bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 && moved;
}

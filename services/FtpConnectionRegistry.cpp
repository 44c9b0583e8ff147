#include "FtpConnectionRegistry.h"

#include <sys/socket.h>

bool CFtpConnectionRegistry::Add(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return false;
    m_sockets.insert(fd);
    return true;
}

void CFtpConnectionRegistry::Remove(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sockets.erase(fd);
}

void CFtpConnectionRegistry::ShutdownAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    for (int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

/*
 * Holds one UpdateStatus under a mutex; every setter compares before it writes, so the changed
 * flag is raised only by a real change or by MarkChanged, and TakeChanges hands out a copy and
 * clears the flag in the same lock.
 */
#include "UpdateStatusBoard.h"

UpdateStatus UpdateStatusBoard::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

UpdateStatus UpdateStatusBoard::TakeChanges()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy keeps the flag as it was, so the caller sees true once per batch of changes; a
    // second call right after sees false.
    UpdateStatus status = m_status;
    m_status.changed = false;
    return status;
}

// The member pointer lets the three text setters share one compare-and-set; setting "sending ..."
// twice raises the flag only the first time.
void UpdateStatusBoard::SetText(std::string UpdateStatus::*field, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_status.*field != value) {
        m_status.*field = value;
        m_status.changed = true;
    }
}

void UpdateStatusBoard::SetStatus(const std::string& status)
{
    SetText(&UpdateStatus::status, status);
}

void UpdateStatusBoard::SetPeer(const std::string& peer)
{
    SetText(&UpdateStatus::peer, peer);
}

void UpdateStatusBoard::SetFilePath(const std::string& path)
{
    SetText(&UpdateStatus::filePath, path);
}

void UpdateStatusBoard::SetBytes(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_status.bytes != bytes) {
        m_status.bytes = bytes;
        m_status.changed = true;
    }
}

void UpdateStatusBoard::SetFileSize(uint64_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_status.fileSize != size) {
        m_status.fileSize = size;
        m_status.changed = true;
    }
}

void UpdateStatusBoard::MarkChanged()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.changed = true;
}

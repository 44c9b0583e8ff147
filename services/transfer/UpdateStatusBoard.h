#pragma once
// The texts and counters a transfer worker reports to its owner, under one lock. Workers write
// through the setters, each of which raises the changed flag when a value changes; the owner
// reads a snapshot and clears the flag in one step.

#include <cstdint>
#include <mutex>
#include <string>

struct UpdateStatus {
    std::string status;
    std::string peer;
    std::string filePath;
    uint64_t bytes = 0;
    uint64_t fileSize = 0;
    bool changed = false; // the changed flag as it was when the snapshot was taken
};

class UpdateStatusBoard {
public:
    UpdateStatus Snapshot() const;
    // The snapshot, clearing the changed flag.
    UpdateStatus TakeChanges();

    void SetStatus(const std::string& status);
    void SetPeer(const std::string& peer);
    void SetFilePath(const std::string& path);
    void SetBytes(uint64_t bytes);
    void SetFileSize(uint64_t size);
    // Raises the changed flag without changing a value.
    void MarkChanged();

private:
    void SetText(std::string UpdateStatus::*field, const std::string& value);

    mutable std::mutex m_mutex;
    UpdateStatus m_status;
};

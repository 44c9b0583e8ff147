#pragma once
// Facts about the machine that the root's information rows report: memory, disk space, the
// computer's and the user's names, a file's creation time. Tests put fixed figures in place.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

class CMachineInfo {
public:
    struct Memory {
        int loadPercent = 0;  // used of total
        uint64_t availableBytes = 0;
        uint64_t totalBytes = 0;
    };
    struct Disk {
        uint64_t availableToUser = 0;
        uint64_t totalBytes = 0;
        uint64_t freeBytes = 0;
    };

    virtual ~CMachineInfo() = default;

    virtual bool GetMemory(Memory& memory) const;
    // The file system that holds `fsPath`.
    virtual bool GetDiskSpace(const std::string& fsPath, Disk& disk) const;
    virtual std::string GetComputerName() const;
    // The account the program runs for.
    virtual std::string GetUserName() const;
    // The birth time where the file system keeps it, else the last status change.
    virtual bool GetCreationTime(const std::string& fsPath, time_t& created) const;

    static const CMachineInfo& Current();
    // Null restores the real machine.
    static void Replace(std::unique_ptr<CMachineInfo> info);
};

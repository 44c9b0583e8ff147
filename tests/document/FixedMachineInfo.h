#pragma once
// A machine with fixed figures, so that saved projects and property lists compare exactly.

#include "CMachineInfo.h"

#include <memory>

class FixedMachineInfo : public CMachineInfo {
public:
    static constexpr time_t CREATED = 1709622489;  // Mar 5 2024 07:08:09 UTC

    bool GetMemory(Memory& memory) const override
    {
        memory = {42, 1500999999, 4000000000};
        return true;
    }
    bool GetDiskSpace(const std::string&, Disk& disk) const override
    {
        disk = {1000000000, 64000999999, 2000000000};  // available to the user < free
        return true;
    }
    std::string GetComputerName() const override { return "panel-7"; }
    std::string GetUserName() const override { return "operator"; }
    bool GetCreationTime(const std::string&, time_t& created) const override
    {
        created = CREATED;
        return true;
    }
};

// Puts the fixed machine in place while it lives.
class ScopedFixedMachine {
public:
    ScopedFixedMachine() { CMachineInfo::Replace(std::make_unique<FixedMachineInfo>()); }
    ~ScopedFixedMachine() { CMachineInfo::Replace(nullptr); }
    ScopedFixedMachine(const ScopedFixedMachine&) = delete;
    ScopedFixedMachine& operator=(const ScopedFixedMachine&) = delete;
};

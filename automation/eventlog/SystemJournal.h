#pragma once
// The journal of the system, through libsystemd.

#include "EventJournal.h"

class SystemJournal : public EventJournal {
public:
    void Send(const std::vector<std::string>& fields) override;
};

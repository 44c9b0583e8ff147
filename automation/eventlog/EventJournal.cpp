/*
 * Maps an event's level to a syslog-style journal priority and turns an EventRecord into the
 * journal's "NAME=value" fields; Fields calls Priority, and its list is what an EventJournal's
 * Send receives.
 */
#include "EventJournal.h"

#include <array>

namespace {

// By level: MESSAGE and INFO are informational, WARNING and ERROR as named; the levels without
// a name (4..31) are notices.
constexpr std::array<int, 4> kNamedPriorities = {6, 6, 4, 3};
constexpr int kUnnamedPriority = 5;

}  // namespace

int EventJournal::Priority(uint32_t level)
{
    // The size check keeps every level above 3 out of the table: level 2 gives 4, level 12 gives
    // 5.
    return level < kNamedPriorities.size() ? kNamedPriorities[level] : kUnnamedPriority;
}

std::vector<std::string> EventJournal::Fields(const EventRecord& record)
{
    // MESSAGE joins device and detail with ": ", while both also go alone under KELONET_ names;
    // numbers are written in decimal.
    return {
        "MESSAGE=" + record.device + ": " + record.detail,
        "PRIORITY=" + std::to_string(Priority(record.level)),
        "SYSLOG_IDENTIFIER=Kelonet",
        "KELONET_TIMESTAMP=" + std::to_string(record.timestamp),
        "KELONET_MSGID=" + std::to_string(record.msgid),
        "KELONET_DEVICE=" + record.device,
        "KELONET_DETAIL=" + record.detail,
        "KELONET_LEVEL=" + std::to_string(record.level),
        "KELONET_FACILITY=" + record.facility,
        "KELONET_USERDATA1=" + std::to_string(record.userdata1),
        "KELONET_USERDATA2=" + std::to_string(record.userdata2),
        "KELONET_USERDATA3=" + record.userdata3,
    };
}

#pragma once
// The programs the UDP service runs to set an address and to reboot: argument vectors whose
// arguments may hold placeholders. %ADAPTER% (interface name), %INDEX% (interface index),
// %IP%, %MASK%, %GATEWAY% (dotted) and %PREFIX% (mask length). The commands of one action
// run in order and the first failure ends the action; a command that uses %GATEWAY% is left
// out when the gateway is 0.0.0.0.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;
using CommandList = std::vector<CommandArgs>;

struct UdpServerCommands {
    CommandList setStatic;
    CommandList setDhcp;
    CommandList reboot;

    static UdpServerCommands Defaults();
};

// The values the placeholders stand for (addresses in network byte order).
std::map<std::string, std::string> UdpCommandValues(const std::string& adapter, uint32_t index, uint32_t ip,
                                                    uint32_t mask, uint32_t gateway);
// The commands with their placeholders replaced.
CommandList ExpandCommands(const CommandList& commands, const std::map<std::string, std::string>& values);

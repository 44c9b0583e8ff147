/*
 * Holds the default commands for static addressing, DHCP and reboot, and builds the map from
 * placeholders to values. ExpandCommands leaves out any command that uses the gateway placeholder
 * when no gateway is set. It replaces every other %NAME% span found in the map.
 */
#include "UdpServerCommands.h"

#include "CNetworkAdapters.h"
#include "UdpServerDatagram.h"

#include <algorithm>

namespace {

const char* const kGateway = "%GATEWAY%";

bool UsesPlaceholder(const CommandArgs& command, const std::string& placeholder)
{
    return std::any_of(command.begin(), command.end(),
                       [&](const std::string& arg) { return arg.find(placeholder) != std::string::npos; });
}

// One pass from left to right: replaced text is never expanded again.
std::string ExpandArgument(const std::string& arg, const std::map<std::string, std::string>& values)
{
    std::string out;
    for (size_t i = 0; i < arg.size();) {
        // At a '%', the span up to and including the next '%' is looked up. If it is not in the
        // map, only the first '%' is copied and the scan moves on by one character. For example,
        // "50%%IP%" copies "50%", then matches "%IP%" at offset 3.
        size_t end = arg[i] == '%' ? arg.find('%', i + 1) : std::string::npos;
        auto it = end != std::string::npos ? values.find(arg.substr(i, end - i + 1)) : values.end();
        if (it != values.end()) {
            out += it->second;
            i = end + 1;
        } else {
            out += arg[i++];
        }
    }
    return out;
}

}  // namespace

UdpServerCommands UdpServerCommands::Defaults()
{
    UdpServerCommands commands;
    commands.setStatic = {
        {"ip", "address", "flush", "dev", "%ADAPTER%"},
        {"ip", "address", "add", "%IP%/%PREFIX%", "dev", "%ADAPTER%"},
        {"ip", "route", "replace", "default", "via", kGateway, "dev", "%ADAPTER%", "metric", "1"},
    };
    commands.setDhcp = {
        {"ip", "address", "flush", "dev", "%ADAPTER%"},
        {"dhclient", "-nw", "%ADAPTER%"},
    };
    commands.reboot = {{"systemctl", "reboot"}};
    return commands;
}

std::map<std::string, std::string> UdpCommandValues(const std::string& adapter, uint32_t index, uint32_t ip,
                                                    uint32_t mask, uint32_t gateway)
{
    // A gateway of 0 maps to an empty string, which ExpandCommands treats as having no gateway.
    return {
        {"%ADAPTER%", adapter},
        {"%INDEX%", std::to_string(index)},
        {"%IP%", DottedAddress(ip)},
        {"%MASK%", DottedAddress(mask)},
        {kGateway, gateway ? DottedAddress(gateway) : std::string()},
        {"%PREFIX%", std::to_string(MaskPrefixLength(mask))},
    };
}

CommandList ExpandCommands(const CommandList& commands, const std::map<std::string, std::string>& values)
{
    auto gateway = values.find(kGateway);
    const bool noGateway = gateway == values.end() || gateway->second.empty();
    CommandList expanded;
    for (const CommandArgs& command : commands) {
        // With no gateway, the static set drops its route command and keeps the flush and add
        // commands.
        if (noGateway && UsesPlaceholder(command, kGateway))
            continue;
        CommandArgs& line = expanded.emplace_back();
        for (const std::string& arg : command)
            line.push_back(ExpandArgument(arg, values));
    }
    return expanded;
}

#pragma once
// Every value the control library reads from the settings profile (section "Settings"): key, type,
// the value without a line, and what it means. The controls read them through these rows, and the
// README's list of the library's settings is this table.

#include "ProfileSetting.h"

namespace KeloSupportSettings {

inline constexpr ProfileSetting MULTICAST_INTERFACE{
    "MulticastInterface", ProfileType::Text, "",
    "IPv4 address of the interface the building-automation channels join their multicast group on; "
    "empty, missing or no address: any interface"};
inline constexpr ProfileSetting COMMAND_TIME_LIMIT{
    "CommandTimeLimitMs", ProfileType::Number, "60000",
    "milliseconds a program the controls start (remote commands, weather history) may run before it is "
    "ended; 0 or less: the default"};
inline constexpr ProfileSetting WEATHER_HISTORY_COMMAND{
    "WeatherHistoryCommand", ProfileType::Text, "",
    "program and fixed arguments of the weather graph's history command; the day (YYYYMMDD) and the "
    "number of points are appended; empty: no history"};
inline constexpr ProfileSetting REMOTE_PREFIX{
    "RemoteCmdRemotePrefix", ProfileType::Text, "",
    "start of the message paths as the remote commands report them"};
inline constexpr ProfileSetting LOCAL_PREFIX{
    "RemoteCmdLocalPrefix", ProfileType::Text, "",
    "what replaces that start: the same folder as this computer reaches it"};
// "<n>" in the key and "<n-1>" in the fallback stand for the port's number.
inline constexpr ProfileSetting COM_PORT{
    "COM<n>", ProfileType::Text, "/dev/ttyS<n-1>",
    "device the Windows port name COM1 ... COM999 of a serial control's `port` stands for"};

inline constexpr const ProfileSetting* ALL[] = {&MULTICAST_INTERFACE, &COMMAND_TIME_LIMIT, &WEATHER_HISTORY_COMMAND,
                                                &REMOTE_PREFIX,       &LOCAL_PREFIX,       &COM_PORT};

}  // namespace KeloSupportSettings

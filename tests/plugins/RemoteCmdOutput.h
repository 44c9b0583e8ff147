#pragma once
// Output of a main command of the remote-command list, as the list parses it.

#include <string>

inline constexpr char kSample[] = "Monday 10:15 4711 0815 /srv/msg/P1 320000\r\n"
                                  "Monday 11:02 4712 0815 /srv/msg/P2 0\r\n";

// `count` messages, ten per key.
inline std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Day" + std::to_string(i / 10) + " 10:00 a b /srv/msg/m" + std::to_string(i) + " 16000\n";
    return text;
}

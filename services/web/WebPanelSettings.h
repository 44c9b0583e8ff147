#pragma once
// The browser panels' door keys: how many panel sockets the door keeps open, in all and from one
// address, and how the changed parts of a page are compressed. Read with the web door's keys; a
// value that does not read ends the start.

#include "ProfileSetting.h"

#include <cstddef>
#include <optional>
#include <string>

struct WebPanelSettings {
    static constexpr ProfileSetting SESSIONS{"WebPanelSessions", ProfileType::Number, "32",
                                             "browser panels open at once through the web door, 0 to 1000 (0: none); empty or missing: 32"};
    static constexpr ProfileSetting SESSIONS_PER_ADDRESS{
        "WebPanelSessionsPerAddress", ProfileType::Number, "8",
        "browser panels open at once from one address, 0 to 1000; empty or missing: 8"};
    static constexpr ProfileSetting FORMAT{
        "WebPanelFormat", ProfileType::Text, "auto",
        "auto: a changed part of a panel goes as PNG, as WebP where it holds many colours (a photograph, a "
        "graph); png: always PNG, the exact pixels; empty or missing: auto"};

    // Past this a number key does not read.
    static constexpr size_t MOST_SESSIONS = 1000;

    enum class Format { Auto, Png };

    size_t sessions = 32;
    size_t sessionsPerAddress = 8;
    Format format = Format::Auto;

    // The settings profile's values, or nothing with `error` naming the key and its value.
    static std::optional<WebPanelSettings> Read(std::string* error = nullptr);
};

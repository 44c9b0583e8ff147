/*
 * Reads the panel settings from door keys. Read fills the total session count, then the
 * per-address count, then the format. It stops at the first refusal, writes that refusal to
 * `error` when one is given, and returns no settings.
 */
#include "WebPanelSettings.h"

#include "DoorKeys.h"

#include <charconv>

namespace {

// The key's text; an empty line stands for the default, as a missing one does.
std::string ReadText(const ProfileSetting& setting, std::string& text)
{
    std::string refused = ReadDoorKey(setting, text);
    // An empty value that was not refused takes the setting's fallback.
    if (refused.empty() && text.empty())
        text = setting.fallback;
    return refused;
}

// A count of 0 to MOST_SESSIONS in decimal digits without a leading zero.
std::string ReadCount(const ProfileSetting& setting, size_t& count)
{
    std::string text;
    if (std::string refused = ReadText(setting, text); !refused.empty())
        return refused;
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars alone would accept a partial read such as "12x" and leading zeros such as "007";
    // the end check and the leading-zero check refuse those. "0" on its own is allowed.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || (text.size() > 1 && text[0] == '0') ||
        value > WebPanelSettings::MOST_SESSIONS)
        return setting.Refusal(text, "is not a number from 0 to 1000");
    count = value;
    return {};
}

std::string ReadFormat(WebPanelSettings::Format& format)
{
    struct Name {
        const char* text;
        WebPanelSettings::Format format;
    };
    static constexpr Name NAMES[] = {{"auto", WebPanelSettings::Format::Auto}, {"png", WebPanelSettings::Format::Png}};
    std::string text;
    if (std::string refused = ReadText(WebPanelSettings::FORMAT, text); !refused.empty())
        return refused;
    // Names match exactly and case-sensitively, so "PNG" is refused.
    for (const Name& name : NAMES)
        if (text == name.text) {
            format = name.format;
            return {};
        }
    return WebPanelSettings::FORMAT.Refusal(text, "is neither auto nor png");
}

}  // namespace

std::optional<WebPanelSettings> WebPanelSettings::Read(std::string* error)
{
    WebPanelSettings settings;
    std::string refused = ReadCount(SESSIONS, settings.sessions);
    if (refused.empty())
        refused = ReadCount(SESSIONS_PER_ADDRESS, settings.sessionsPerAddress);
    if (refused.empty())
        refused = ReadFormat(settings.format);
    // The first refusal wins, and no later setting is read.
    if (refused.empty())
        return settings;
    if (error)
        *error = refused;
    return std::nullopt;
}

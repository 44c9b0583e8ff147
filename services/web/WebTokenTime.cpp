/*
 * Converts clock times to UTC text in one fixed form and back, accepting on the way back only text
 * that converting the parsed time would produce again.
 */
#include "WebTokenTime.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr char FORMAT[] = "%Y-%m-%dT%H:%M:%SZ";
constexpr size_t LENGTH = 20;  // 2026-12-18T00:29:57Z

std::string Text(std::time_t seconds)
{
    std::tm utc{};
    char text[32] = "";
    if (gmtime_r(&seconds, &utc))
        std::strftime(text, sizeof text, FORMAT, &utc);
    // When gmtime_r fails, the buffer stays empty and so does the text.
    return text;
}

}  // namespace

std::string WebTokenTimeText(std::chrono::system_clock::time_point time)
{
    return Text(std::chrono::system_clock::to_time_t(time));
}

std::optional<std::time_t> WebTokenTimeFromText(std::string_view text)
{
    // A cheap size check before parsing; the copy then gives strptime the NUL-terminated string it
    // needs.
    if (text.size() != LENGTH)
        return std::nullopt;
    const std::string copy(text);
    std::tm utc{};
    const char* end = strptime(copy.c_str(), FORMAT, &utc);
    if (!end || *end != '\0')
        return std::nullopt;
    const std::time_t seconds = timegm(&utc);
    // strptime takes "2026-02-30" and fields without their leading zeros: only the text it gives
    // back is the time's.
    if (Text(seconds) != copy)
        return std::nullopt;
    return seconds;
}

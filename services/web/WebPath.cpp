/*
 * Maps a request's raw path to a route. The fixed API paths are compared exactly, still escaped.
 * The value path is split at its one slash after the prefix, and only then are the two parts
 * percent-decoded, so an escaped slash stays inside its part.
 */
#include "WebPath.h"

#include <array>
#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view VALUES = "/api/v1/values/";

struct FixedRoute {
    const char* path;
    WebRoute::Kind kind;
};

constexpr std::array FIXED_ROUTES{
    FixedRoute{"/api/v1/login", WebRoute::Kind::Login},
    FixedRoute{"/api/v1/logout", WebRoute::Kind::Logout},
    FixedRoute{"/api/v1/objects", WebRoute::Kind::Objects},
    FixedRoute{"/api/v1/socket", WebRoute::Kind::Socket},
    FixedRoute{"/api/v1/panel", WebRoute::Kind::Panel},
};

// A hex digit's value in either case, -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

} // namespace

std::optional<std::string> PercentDecoded(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return std::nullopt;
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // An escape needs two characters after the '%': "ab%4" fails and "%4a" gives 'J'. The low
        // digit is read only when the high one is valid, which also keeps i + 2 in range. %00
        // fails like a raw NUL, so a decoded text never holds a NUL.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        decoded += char(high << 4 | low);
        i += 2;
    }
    return decoded;
}

std::optional<WebRoute> ParseWebRoute(const std::string& rawPath)
{
    for (const FixedRoute& route : FIXED_ROUTES)
        if (rawPath == route.path)
            return WebRoute{route.kind, {}, {}};
    if (rawPath.compare(0, VALUES.size(), VALUES) != 0)
        return std::nullopt;
    const std::string rest = rawPath.substr(VALUES.size());
    // Exactly one slash may follow the prefix. "/api/v1/values/a%2Fb/temp" gives object "a/b" and
    // keyword "temp"; "/api/v1/values/a/b/temp" names no route.
    const size_t slash = rest.find('/');
    if (slash == std::string::npos || rest.find('/', slash + 1) != std::string::npos)
        return std::nullopt;
    std::optional<std::string> object = PercentDecoded(rest.substr(0, slash));
    std::optional<std::string> keyword = PercentDecoded(rest.substr(slash + 1));
    // A part that is empty names no route.
    if (!object || !keyword || object->empty() || keyword->empty())
        return std::nullopt;
    return WebRoute{WebRoute::Kind::Value, std::move(*object), std::move(*keyword)};
}

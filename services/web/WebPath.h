#pragma once
// The API's paths: the route a request's path names, with its escaped parts decoded. A path
// with a bad escape, an escaped NUL or a part the route does not take names no route.

#include <optional>
#include <string>

struct WebRoute {
    enum class Kind { Login, Logout, Objects, Value, Socket, Panel };
    Kind kind;
    std::string object;   // Value: the object's path, UTF-8, decoded
    std::string keyword;  // Value: the keyword, UTF-8, decoded
};

std::optional<WebRoute> ParseWebRoute(const std::string& rawPath);

// The text with its %XX escapes decoded; none for a bad escape or an escaped NUL.
std::optional<std::string> PercentDecoded(const std::string& text);

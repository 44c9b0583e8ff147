#pragma once
// One HTTP request as the door hands it to the API, and the answer the API gives back. The door
// (its transport) fills the request after its bounds held: the body is at most the body bound.

#include <map>
#include <string>
#include <utility>
#include <vector>

struct WebRequest {
    std::string method;                          // "GET", "PUT", "POST", ...
    std::string path;                            // as sent: percent-escapes not yet decoded, no query
    std::string query;                           // after '?', raw
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string peerAddress;                     // dotted IPv4 of the peer

    // The header's value, empty when the request has none.
    const std::string& Header(const std::string& lowerCaseName) const
    {
        static const std::string none;
        auto it = headers.find(lowerCaseName);
        return it == headers.end() ? none : it->second;
    }
};

struct WebResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // e.g. Set-Cookie
};

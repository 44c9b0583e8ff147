// The web API's paths with their escapes: a path names a route or none; a value's object and
// keyword are the parts between its slashes, decoded, never empty and never holding a NUL, and an
// escape that decodes names the same route as the byte it stands for. The path then goes to the
// API as the administrator's GET and PUT: the answer is one of the API's statuses and nothing
// but the named keyword of the named object changes.
#include "FuzzSupport.h"
#include "WebPath.h"
#include "WebTestSupport.h"

#include <cstdlib>

namespace {

// The text with every byte escaped.
std::string Escaped(const std::string& text)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
        escaped += '%';
        escaped += DIGITS[c >> 4];
        escaped += DIGITS[c & 0xf];
    }
    return escaped;
}

void CheckRoute(const std::string& path)
{
    const std::optional<WebRoute> route = ParseWebRoute(path);
    if (!route || route->kind != WebRoute::Kind::Value)
        return;
    if (route->object.empty() || route->keyword.empty() || route->object.find('\0') != std::string::npos ||
        route->keyword.find('\0') != std::string::npos)
        abort();
    const std::optional<WebRoute> again =
        ParseWebRoute("/api/v1/values/" + Escaped(route->object) + "/" + Escaped(route->keyword));
    if (!again || again->object != route->object || again->keyword != route->keyword)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    const std::string path = fuzz::Text(data, size);
    CheckRoute(path);
    if (std::optional<std::string> decoded = PercentDecoded(path); decoded && PercentDecoded(Escaped(*decoded)) != decoded)
        abort();

    webtest::WebApiHarness harness;
    const std::string admin = harness.LogIn("Administrator", "root");
    for (const char* method : {"GET", "PUT"}) {
        const std::optional<WebResponse> answer =
            harness.Send(webtest::WebApiHarness::Bearer(method, path, admin, "{\"value\":\"1\"}"));
        if (!answer)
            abort();
        switch (answer->status) {
        case 200: case 400: case 401: case 403: case 404: case 405: case 422:
            break;
        default:
            abort();
        }
    }
    const std::optional<WebRoute> route = ParseWebRoute(path);
    for (const char* name : {"Lamp", "Heater"})
        for (const auto& [keyword, value] : harness.Object(name).values) {
            const bool named = route && route->kind == WebRoute::Kind::Value && route->object == name &&
                               route->keyword == keyword;
            const std::string before = keyword == "gain" ? "0" : keyword == "ip" ? "10.0.0.9" : "";
            if (!named && value != before)
                abort();
        }
    return 0;
}

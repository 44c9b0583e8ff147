#include "WebPanelFiles.h"

#include <QFile>

namespace {

struct PageFile {
    const char* path;
    const char* resource;
    const char* contentType;
};

constexpr PageFile FILES[] = {
    {"/", ":/web/panel/index.html", "text/html; charset=utf-8"},
    {"/panel.js", ":/web/panel/panel.js", "text/javascript; charset=utf-8"},
    {"/panel.css", ":/web/panel/panel.css", "text/css; charset=utf-8"},
};

// The page runs only its own script, talks only to its own door, draws only its own pictures
// and is shown in no other site's frame.
constexpr const char* POLICY =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; connect-src 'self'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

}  // namespace

std::optional<WebResponse> WebPanelFile(const WebRequest& request)
{
    for (const PageFile& file : FILES) {
        if (request.path != file.path)
            continue;
        if (request.method != "GET" && request.method != "HEAD")
            return WebResponse{405, "application/json", R"({"error":"use GET"})", {{"Allow", "GET, HEAD"}}};
        // A file compiled into the program (a ":/" resource path of the table above): nothing on
        // the file system is opened here, so no pipe or link can stand in its place.
        QFile resource(QString::fromLatin1(file.resource));
        if (!resource.open(QIODevice::ReadOnly))
            return WebResponse{500, "application/json", R"({"error":"the page is not built in"})", {}};
        WebResponse response{200, file.contentType, {}, {}};
        if (request.method == "GET")
            response.body = resource.readAll().toStdString();
        response.headers = {{"Cache-Control", "no-cache"},
                            {"Content-Security-Policy", POLICY},
                            {"X-Content-Type-Options", "nosniff"},
                            {"X-Frame-Options", "DENY"},
                            {"Referrer-Policy", "no-referrer"}};
        return response;
    }
    return std::nullopt;
}

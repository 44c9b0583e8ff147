/*
 * Starts, stops and reports the web door of a WebContext. A start loads the certificate, falls
 * back to routes that answer 503 when none are given, and opens a WebDoorThread with the
 * certificate's TLS configuration and a peer gate. Only a door that opened is kept in the context,
 * so a set `door` means it listens.
 */
#include "WebContext.h"

#include "CPeerGate.h"

namespace {

// The door before an API is behind it: it holds its bounds and answers nothing else.
class UnservedRoutes : public WebDoorRoutes {
public:
    void Handle(const WebDoorRequest&, std::function<void(WebDoorAnswer)> reply) override
    {
        reply(Unserved());
    }
    std::variant<Opener, WebDoorAnswer> AdmitSocket(const WebDoorRequest&) override { return Unserved(); }

private:
    static WebDoorAnswer Unserved() { return {503, "application/json", R"({"error":"no API behind the door"})", {}}; }
};

// Names where the certificate came from for the report: the setting that held it, or the station's
// own pair.
const char* SourceOf(WebCertificate::Source source)
{
    switch (source) {
    case WebCertificate::Source::Settings:
        return "WebCertificate";
    case WebCertificate::Source::Ftp:
        return "FtpCertificate";
    case WebCertificate::Source::Made:
        break;
    }
    return "the station's own";
}

}  // namespace

bool WebServerStart(WebContext* context)
{
    // A start while a door is open returns false and leaves that door as it is; port 0 keeps the
    // door closed.
    if (!context || context->door || context->settings.port == 0)
        return false;
    context->failure.clear();
    const WebKeyPair own{context->settings.certificate, context->settings.privateKey};
    if (std::string refused = context->certificate.Load(own, context->ftpPair, context->programFolder);
        !refused.empty()) {
        context->failure = "the certificate: " + refused;
        return false;
    }
    // The context's factory is copied, so the fallback never replaces it in the context.
    WebDoorThread::MakeRoutes makeRoutes = context->makeRoutes;
    if (!makeRoutes)
        makeRoutes = [](std::shared_ptr<WebDoorPost>) { return std::make_shared<UnservedRoutes>(); };
    auto door = std::make_unique<WebDoorThread>();
    context->failure = door->Open(makeRoutes, QHostAddress(QString::fromStdString(context->address)),
                                  context->settings.port, context->certificate.Configuration(),
                                  std::make_unique<CPeerGate>("web"));
    // On failure the new door is destroyed here, and `failure` keeps the reason for
    // WebServerReport.
    if (!context->failure.empty())
        return false;
    context->door = std::move(door);
    return true;
}

void WebServerStop(WebContext* context)
{
    if (context)
        context->door.reset();
}

uint16_t WebServerPort(const WebContext* context)
{
    return context && context->door ? context->door->Port() : 0;
}

std::string WebServerReport(const WebContext* context)
{
    if (!context || context->settings.port == 0)
        return {};
    const std::string place = context->address + ":" + std::to_string(context->settings.port);
    if (!context->door)
        return "web door (HTTPS) on " + place + " closed: " + context->failure;
    const WebKeyPair& files = context->certificate.Files();
    return "web door (HTTPS) listening on " + place + ", certificate " + files.certificate + " (" +
           SourceOf(context->certificate.From()) + ") " + context->certificate.Fingerprint();
}

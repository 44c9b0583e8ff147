// The web door's JSON-RPC messages: each line of the input is one WebSocket text message of a
// session of bob (layer 2 only), run through the API with its window and door queues drained and
// the clock moved on by the line's length in milliseconds. Every message the session sends is a
// JSON object or array of JSON-RPC 2.0; the reader keeps a batch within its bound and ids as
// JSON-RPC allows them. Whatever the lines say, bob changes nothing on an object on another layer
// nor a keyword kept for the administrator, and no push names such an object.
#include "FuzzSupport.h"
#include "WebRpcMessage.h"
#include "WebTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

namespace {

void CheckParse(const std::string& text)
{
    const webrpc::Message message = webrpc::Parse(text);
    if (message.entries.empty() || message.entries.size() > webrpc::MAX_BATCH)
        abort();
    for (const auto& entry : message.entries) {
        const QJsonValue id = std::holds_alternative<webrpc::Call>(entry) ? std::get<webrpc::Call>(entry).id
                                                                          : std::get<webrpc::Fault>(entry).id;
        if (!(id.isUndefined() || id.isNull() || id.isString() || id.isDouble()))
            abort();
    }
}

void CheckSent(const std::string& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (document.isNull())
        abort();
    const QJsonArray all = document.isArray() ? document.array() : QJsonArray{document.object()};
    if (all.isEmpty())
        abort();
    for (const QJsonValue& value : all) {
        const QJsonObject message = value.toObject();
        if (message.value("jsonrpc") != "2.0")
            abort();
        if (message.value("method") == "changed" &&
            message.value("params").toObject().value("object").toString() == "Heater")
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    webtest::WebApiHarness harness;
    webtest::SocketRecord record;
    auto session = harness.OpenSocket(record, harness.LogIn("bob", "secret"));
    if (!session)
        abort();
    for (const std::string& line : fuzz::Lines(fuzz::Text(data, size))) {
        CheckParse(line);
        session->OnText(line);
        harness.Advance(std::chrono::milliseconds(line.size()));
    }
    harness.Advance(std::chrono::seconds(2));
    for (const std::string& text : record.texts)
        CheckSent(text);
    if (harness.Object("Heater").values != std::map<std::string, std::string>{{"gain", "0"}, {"ip", "10.0.0.9"}, {"text", ""}}
        || harness.Object("Lamp").values["ip"] != "10.0.0.9")
        abort();
    session.reset();
    return 0;
}

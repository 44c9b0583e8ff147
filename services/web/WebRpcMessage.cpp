/*
 * Reads a WebSocket text into JSON-RPC entries and writes replies and notifications. A text that
 * does not parse, or an empty or too long batch, gives one fault with batch false. A lone object
 * gives one entry. A batch gives one entry per element, in order. Each entry is a Call or a Fault,
 * and the Fault carries the request's id once it could be read.
 */
#include "WebRpcMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace webrpc {
namespace {

bool ValidId(const QJsonValue& id)
{
    // A missing id is allowed: it marks a notification.
    return id.isUndefined() || id.isNull() || id.isString() || id.isDouble();
}

std::variant<Call, Fault> Entry(const QJsonValue& value)
{
    if (!value.isObject())
        return Fault{QJsonValue::Null, INVALID_REQUEST, "a request is a JSON object"};
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value("id");
    // The id is checked first so that every later fault can answer with it.
    if (!ValidId(id))
        return Fault{QJsonValue::Null, INVALID_REQUEST, "the id is a string, a number or null"};
    // A notification's fault still carries an id: null.
    const QJsonValue faultId = id.isUndefined() ? QJsonValue(QJsonValue::Null) : id;
    if (object.value("jsonrpc") != QJsonValue("2.0"))
        return Fault{faultId, INVALID_REQUEST, "\"jsonrpc\" must be \"2.0\""};
    const QJsonValue method = object.value("method");
    if (!method.isString())
        return Fault{faultId, INVALID_REQUEST, "the method is a string"};
    const QJsonValue params = object.value("params");
    if (!params.isUndefined() && !params.isObject())
        return Fault{faultId, INVALID_PARAMS, "params are given by name, as an object"};
    // Missing params become an empty object.
    return Call{id, method.toString().toStdString(), params.toObject()};
}

} // namespace

Message Parse(const std::string& text)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
    Message message;
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        message.entries.push_back(Fault{QJsonValue::Null, PARSE_ERROR, "the message is no JSON"});
        return message;
    }
    if (document.isObject()) {
        message.entries.push_back(Entry(document.object()));
        return message;
    }
    const QJsonArray batch = document.array();
    // A batch that is too long, such as 65 entries with MAX_BATCH at 64, is refused whole as one
    // fault, with no entry for any of its calls.
    if (batch.isEmpty() || size_t(batch.size()) > MAX_BATCH) {
        message.entries.push_back(Fault{QJsonValue::Null, INVALID_REQUEST,
                                        batch.isEmpty() ? "the batch is empty" : "the batch is too long"});
        return message;
    }
    message.batch = true;
    for (const QJsonValue& value : batch)
        message.entries.push_back(Entry(value));
    return message;
}

QJsonObject Result(const QJsonValue& id, const QJsonValue& result)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}};
}

QJsonObject Error(const QJsonValue& id, int code, const std::string& message)
{
    return QJsonObject{{"jsonrpc", "2.0"},
                       {"id", id},
                       {"error", QJsonObject{{"code", code}, {"message", QString::fromStdString(message)}}}};
}

QJsonObject Notification(const std::string& method, const QJsonObject& params)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"method", QString::fromStdString(method)}, {"params", params}};
}

std::string Text(const QJsonValue& value)
{
    // An array is written as an array. Any other value is written as its object, so a value that
    // is no object becomes {}.
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Compact).toStdString();
}

} // namespace webrpc

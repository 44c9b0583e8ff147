/*
 * Builds the HTTP and JSON-RPC answers of the web API: compact JSON responses marked no-store,
 * error bodies, the session cookie line, request-body parsing, and a table that maps each get or
 * set outcome to an HTTP status, a JSON-RPC code and a message.
 */
#include "WebAnswers.h"

#include "WebApi.h"
#include "WebRpcMessage.h"

#include <QJsonDocument>

#include <array>

namespace webanswer {
namespace {

using Outcome = WebValueAnswer::Outcome;

// One row of the outcome table.
struct OutcomeRow {
    Outcome outcome;
    OutcomeAnswer answer;
};

// Done carries 200, code 0 and no message; callers answer Done before consulting the table.
constexpr std::array OUTCOMES{
    OutcomeRow{Outcome::Done, {200, 0, ""}},
    OutcomeRow{Outcome::NotFound, {404, webrpc::NOT_FOUND, "no such object or keyword"}},
    OutcomeRow{Outcome::Forbidden, {403, webrpc::FORBIDDEN, "the user may not set this keyword"}},
    OutcomeRow{Outcome::BadValue, {400, webrpc::BAD_VALUE, "the station can not take this value"}},
    OutcomeRow{Outcome::Refused, {422, webrpc::REFUSED, "the object refused the value"}},
};

} // namespace

WebResponse Json(int status, const QJsonObject& body)
{
    WebResponse response;
    response.status = status;
    // Compact JSON, so the body carries no indentation or newlines.
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

WebResponse Failure(int status, const std::string& message)
{
    WebResponse response = Json(status, QJsonObject{{"error", QString::fromStdString(message)}});
    // A 401 names the Bearer scheme, since tokens are sent as bearer headers.
    if (status == 401)
        response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

std::string CookieLine(const std::string& sessionId)
{
    std::string line = std::string(WebApi::COOKIE) + "=" + sessionId + "; Secure; HttpOnly; SameSite=Strict; Path=/";
    // An empty id makes Max-Age=0, which tells the browser to drop the cookie at logout.
    return sessionId.empty() ? line + "; Max-Age=0" : line;
}

std::optional<QJsonObject> BodyObject(const std::string& body)
{
    QJsonParseError error{};
    // fromRawData does not copy the bytes; the body is only read during this call.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), qsizetype(body.size())), &error);
    // Malformed JSON and valid JSON that is not an object, such as an array, both give none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::string Text(const QJsonObject& object, const char* name)
{
    return object.value(name).toString().toStdString();
}

QJsonObject Value(const std::string& object, const std::string& keyword, const std::string& value)
{
    return QJsonObject{{"object", QString::fromStdString(object)},
                       {"keyword", QString::fromStdString(keyword)},
                       {"value", QString::fromStdString(value)}};
}

// Linear search over five rows.
const OutcomeAnswer& Of(WebValueAnswer::Outcome outcome)
{
    for (const OutcomeRow& row : OUTCOMES)
        if (row.outcome == outcome)
            return row.answer;
    // An outcome missing from the table is answered with the NotFound row.
    return OUTCOMES[1].answer;
}

} // namespace webanswer

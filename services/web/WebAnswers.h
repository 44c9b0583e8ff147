#pragma once
// The API's answers: JSON bodies, failures with their status, the session's cookie, and what each
// outcome of a get or set is called over HTTP and over JSON-RPC.

#include "WebRequest.h"
#include "WebValues.h"

#include <QJsonObject>

#include <optional>
#include <string>

namespace webanswer {

// A JSON answer that no cache keeps.
WebResponse Json(int status, const QJsonObject& body);
// {"error": message}; a 401 names the scheme it asks for.
WebResponse Failure(int status, const std::string& message);
// The Set-Cookie line of a session; for none, the line that ends the cookie.
std::string CookieLine(const std::string& sessionId);

// A body that is a JSON object; none for anything else.
std::optional<QJsonObject> BodyObject(const std::string& body);
// The member's text (empty when it is no string).
std::string Text(const QJsonObject& object, const char* name);
// {"object", "keyword", "value"}
QJsonObject Value(const std::string& object, const std::string& keyword, const std::string& value);

// How an outcome other than Done is answered.
struct OutcomeAnswer {
    int status;       // HTTP
    int rpcCode;      // JSON-RPC
    const char* message;
};
const OutcomeAnswer& Of(WebValueAnswer::Outcome outcome);

} // namespace webanswer

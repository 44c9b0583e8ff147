#pragma once
// JSON-RPC 2.0 messages of the web door's WebSocket: a request text read into its calls, and the
// replies written. A text that is no JSON, a batch that is empty or too long, and each entry that
// is no valid request become faults with the codes JSON-RPC names; params are taken by name only.

#include <QJsonObject>
#include <QJsonValue>

#include <string>
#include <variant>
#include <vector>

namespace webrpc {

// JSON-RPC's own codes, and the API's (in the range JSON-RPC leaves to servers).
enum Code {
    PARSE_ERROR = -32700,
    INVALID_REQUEST = -32600,
    METHOD_NOT_FOUND = -32601,
    INVALID_PARAMS = -32602,
    INTERNAL_ERROR = -32603,
    NOT_FOUND = -32004,      // no such object or keyword, or out of the user's reach
    FORBIDDEN = -32003,      // a set the user may not make
    BAD_VALUE = -32000,      // a value the station can not take
    REFUSED = -32022,        // the object refused the set
    TOO_MANY = -32029,       // over the bound of items or subscriptions
    NOT_LOGGED_IN = -32001,  // the session or token ended, or its user has no rights
};

// Most calls one batch takes.
constexpr size_t MAX_BATCH = 64;

struct Call {
    QJsonValue id;  // undefined for a notification
    std::string method;
    QJsonObject params;
    bool Notification() const { return id.isUndefined(); }
};

struct Fault {
    QJsonValue id;  // null when the entry's id is unknown
    int code;
    std::string message;
};

struct Message {
    bool batch = false;
    std::vector<std::variant<Call, Fault>> entries;
};

Message Parse(const std::string& text);

QJsonObject Result(const QJsonValue& id, const QJsonValue& result);
QJsonObject Error(const QJsonValue& id, int code, const std::string& message);
QJsonObject Notification(const std::string& method, const QJsonObject& params);
std::string Text(const QJsonValue& value);

} // namespace webrpc

#pragma once
// The objects' values as the console reaches them, for the web API: on the window thread only.
// Names, keywords and values go in and come out as UTF-8; the rights are the console's: an object
// the user does not reach answers as one that does not exist, a set he may not make is refused.

#include <QJsonArray>

#include <string>

class ConsoleRights;
class HOSTINFO;

struct WebValueAnswer {
    enum class Outcome {
        Done,       // `value` holds the value (after the set, for a set)
        NotFound,   // no such object or keyword, or out of the user's reach, or no value to read
        Forbidden,  // a set the user may not make
        BadValue,   // a value the station can not take (too long, a character its code page lacks)
        Refused,    // the object refused the set
    };
    Outcome outcome = Outcome::NotFound;
    std::string value;  // UTF-8
};

WebValueAnswer WebGetValue(HOSTINFO* root, const ConsoleRights& rights, const std::string& object,
                           const std::string& keyword);
WebValueAnswer WebSetValue(HOSTINFO* root, const ConsoleRights& rights, const std::string& object,
                           const std::string& keyword, const std::string& value);

// The objects the user reaches: [{"name", "class", "layers": [numbers from 1]}], in the root's
// table's order.
QJsonArray WebObjects(HOSTINFO* root, const ConsoleRights& rights);

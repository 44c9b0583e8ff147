#pragma once
// Every keyword of an object's table set through each console line form, as one session, each
// line on its own: the sets that changed what the object shows. A program that includes this links
// the console (kelo_services).

#include "ConsoleProject.h"
#include "TelnetCommand.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace consolewalk {

// A project that has the first three layers.
class ThreeLayers : public ConsoleProject {
public:
    uint32_t LayerNumbers() const override { return 0b111; }
};

// A user with the first layer, and the administrator.
inline const ConsoleUser USER{"anna", 0b1, false};
inline const ConsoleUser ADMINISTRATOR{"admin", 0, true};

// The keywords that objects keep for the administrator, compared without regard to case.
inline const std::vector<std::string> KEPT = {
    "command", "click", "application", "connection", "connection1", "function", "function1",  // lines
    "checkfile", "dir", "filename", "speakerfile", "bitmap", "play",                         // files
    "port", "ip", "mac", "address", "Baudrate", "Baudratefreeze",                           // devices
    "FirmwareUpdate", "FactoryDefaults", "Reset",                                           // resets
    "layer", "level",                                                                       // layers
};

inline bool IsKept(const std::string& keyword)
{
    for (const std::string& kept : KEPT)
        if (strcasecmp(kept.c_str(), keyword.c_str()) == 0)
            return true;
    return false;
}

// The ways a line sets a keyword: with the object's path; as a keyword of the current object; as a
// bare value of the current keyword.
enum class Form { Path, Keyword, Value };
constexpr Form FORMS[] = {Form::Path, Form::Keyword, Form::Value};

inline const char* Name(Form form)
{
    switch (form) {
    case Form::Path:
        return "path";
    case Form::Keyword:
        return "keyword";
    default:
        return "value";
    }
}

// Sets `keyword` of the object at `path` to `value` through the form, in a session of `user`.
inline void Set(HOSTINFO* root, const ConsoleProject& project, const ConsoleUser& user, Form form,
                const std::string& path, const std::string& keyword, const std::string& value)
{
    TelnetSessionState state;
    state.user = user;
    if (form == Form::Path) {
        TelnetCommand(root, path + "*" + keyword + "=" + value, state, &project);
        return;
    }
    state.object = path;  // left by an earlier line
    if (form == Form::Keyword) {
        TelnetCommand(root, keyword + "=" + value, state, &project);
        return;
    }
    state.keyword = keyword;
    TelnetCommand(root, value, state, &project);
}

// The table's keywords as they stand, in capitals, and keywords no table holds: what a peer tries.
inline std::vector<std::string> Tried(const std::vector<std::string>& rows)
{
    std::vector<std::string> tried = rows;
    for (std::string row : rows) {
        for (char& c : row)
            c = char(toupper(static_cast<unsigned char>(c)));
        tried.push_back(row);
    }
    tried.insert(tried.end(), {"zzz", " ", "connection", "layer"});
    return tried;
}

// "form keyword=value" for every set that changed what `observe` shows of the object.
inline std::vector<std::string> Changes(HOSTINFO* root, const ConsoleProject& project, const ConsoleUser& user,
                                        const std::string& path, const std::vector<std::string>& rows,
                                        const std::vector<std::string>& values,
                                        const std::function<std::string()>& observe)
{
    std::vector<std::string> changes;
    for (Form form : FORMS) {
        for (const std::string& keyword : Tried(rows)) {
            for (const std::string& value : values) {
                const std::string before = observe();
                Set(root, project, user, form, path, keyword, value);
                if (observe() != before)
                    changes.push_back(std::string(Name(form)) + " " + keyword + "=" + value);
            }
        }
    }
    return changes;
}

// The changes a user made to an object that the rules keep from him: any through a keyword that
// names none of the table's rows, kept keywords, and on the root everything but going online and
// a tab of his own layer.
inline std::vector<std::string> Forbidden(const std::vector<std::string>& changes, const std::vector<std::string>& rows,
                                          bool root)
{
    std::vector<std::string> forbidden;
    for (const std::string& change : changes) {
        const size_t blank = change.find(' ');
        const size_t equals = change.find('=', blank + 2);
        const std::string keyword = change.substr(blank + 1, equals - blank - 1);
        const std::string value = change.substr(equals + 1);
        const bool row = std::find(rows.begin(), rows.end(), keyword) != rows.end();
        const bool userMay = root ? keyword == "online" || (keyword == "changelayer" && value == "1") : !IsKept(keyword);
        if (!row || !userMay)
            forbidden.push_back(change);
    }
    return forbidden;
}

}  // namespace consolewalk

#pragma once
// What a console session may reach and set. A session without a user (no login asked) and the
// administrator's session may do everything. Another user's session reaches only the objects on
// his layers (an object counts by its top-level ancestor's layers, as the view shows it; an
// object on no layer is the administrator's), never sets a keyword kept for the administrator,
// and sets on the root only what the rules give every user: the root is deny by default.

#include "ConsoleUser.h"

#include <cstdint>
#include <optional>
#include <string>

class ConsoleProject;
class HOSTINFO;

class ConsoleRights {
public:
    // The project is asked for its layers only for a user other than the administrator; without
    // a project such a user reaches no object but the root.
    ConsoleRights(const std::optional<ConsoleUser>& user, HOSTINFO* root, const ConsoleProject* project);

    // Whether the session reaches the object; one it does not reach is one that does not exist.
    bool Reaches(const HOSTINFO* object) const;
    // Whether the session may set the object's keyword to the value; reading is open.
    bool MaySet(const HOSTINFO* object, const std::string& keyword, const std::string& value) const;

private:
    const ConsoleUser* m_user = nullptr;  // null: every right
    const HOSTINFO* m_root;
    uint32_t m_projectLayers = 0;
};

#include "ConsoleRights.h"

#include "ConsoleProject.h"
#include "HOSTINFO.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr int MAX_LAYERS = 32;
// Deeper than any tree the program builds: a parent chain that long loops.
constexpr int MAX_TREE_DEPTH = 1024;

enum class Scope { Root, Object };

// Who besides the administrator may set a keyword. On the root a keyword without a row is the
// administrator's; on an object a keyword without a row is every user's. `userMay` null: the
// administrator's alone. Keywords compare without regard to case.
struct SetRule {
    Scope scope;
    const char* keyword;
    bool (*userMay)(const ConsoleUser& user, uint32_t projectLayers, const std::string& value);
};

// "changelayer" takes the layer's number counted from 1: the user's when he has that layer and
// the project has it too.
bool OwnLayer(const ConsoleUser& user, uint32_t projectLayers, const std::string& value)
{
    if (value.empty() || value.size() > 2 || value[0] == '0' ||
        !std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    const int number = std::stoi(value);
    return number <= MAX_LAYERS && ((user.layers & projectLayers) >> (number - 1) & 1) != 0;
}

bool Anyone(const ConsoleUser&, uint32_t, const std::string&)
{
    return true;
}

constexpr std::array SET_RULES{
    // The root's sets every user has in the window: a tab of his own layers, going online.
    SetRule{Scope::Root, "changelayer", OwnLayer},
    SetRule{Scope::Root, "online", Anyone},
    // Program lines: what an object runs, or sends to other objects, when used.
    SetRule{Scope::Object, "command", nullptr},
    SetRule{Scope::Object, "click", nullptr},
    SetRule{Scope::Object, "application", nullptr},
    SetRule{Scope::Object, "connection", nullptr},
    SetRule{Scope::Object, "connection1", nullptr},
    SetRule{Scope::Object, "function", nullptr},
    SetRule{Scope::Object, "function1", nullptr},
    // File and folder names.
    SetRule{Scope::Object, "checkfile", nullptr},
    SetRule{Scope::Object, "dir", nullptr},
    SetRule{Scope::Object, "filename", nullptr},
    SetRule{Scope::Object, "speakerfile", nullptr},
    SetRule{Scope::Object, "bitmap", nullptr},
    SetRule{Scope::Object, "play", nullptr},
    // Device ports and addresses.
    SetRule{Scope::Object, "port", nullptr},
    SetRule{Scope::Object, "ip", nullptr},
    SetRule{Scope::Object, "mac", nullptr},
    SetRule{Scope::Object, "address", nullptr},
    SetRule{Scope::Object, "Baudrate", nullptr},
    SetRule{Scope::Object, "Baudratefreeze", nullptr},
    // Firmware and resets of a device.
    SetRule{Scope::Object, "FirmwareUpdate", nullptr},
    SetRule{Scope::Object, "FactoryDefaults", nullptr},
    SetRule{Scope::Object, "Reset", nullptr},
    // The layer set ("level" is the controls' other name for it).
    SetRule{Scope::Object, "layer", nullptr},
    SetRule{Scope::Object, "level", nullptr},
};

const SetRule* FindRule(Scope scope, const std::string& keyword)
{
    for (const SetRule& rule : SET_RULES)
        if (rule.scope == scope && strcasecmp(rule.keyword, keyword.c_str()) == 0)
            return &rule;
    return nullptr;
}

// The object whose parent is the root (or that has none), null for a chain that loops.
const HOSTINFO* TopLevelAncestor(const HOSTINFO* object, const HOSTINFO* root)
{
    const HOSTINFO* at = object;
    for (int depth = 0; at->m_pParent && at->m_pParent != root; ++depth) {
        if (depth == MAX_TREE_DEPTH)
            return nullptr;
        at = at->m_pParent;
    }
    return at;
}

} // namespace

ConsoleRights::ConsoleRights(const std::optional<ConsoleUser>& user, HOSTINFO* root, const ConsoleProject* project)
    : m_root(root)
{
    if (!user || user->administrator)
        return;
    m_user = &*user;
    m_projectLayers = project ? project->LayerNumbers() : 0;
}

bool ConsoleRights::Reaches(const HOSTINFO* object) const
{
    if (!m_user || object == m_root)
        return true;
    const HOSTINFO* top = object ? TopLevelAncestor(object, m_root) : nullptr;
    return top && (top->m_dwLayers & m_user->layers & m_projectLayers) != 0;
}

bool ConsoleRights::MaySet(const HOSTINFO* object, const std::string& keyword, const std::string& value) const
{
    if (!m_user)
        return true;
    const bool root = object == m_root;
    const SetRule* rule = FindRule(root ? Scope::Root : Scope::Object, keyword);
    if (!rule)
        return !root;
    return rule->userMay && rule->userMay(*m_user, m_projectLayers, value);
}

#include "CUserTable.h"

#include "CUserArchive.h"
#include "basalt.h"

namespace {

// The user list form names layers by their file numbers 1 to 32.
constexpr int USER_LAYER_BASE = 1;

uint64_t ParseLayers(const std::string& text)
{
    uint32_t set = 0;
    put_list_based_char(text.c_str(), &set, 32, USER_LAYER_BASE, 'u');
    return set;
}

std::string BoundedPassword(const std::string& name, std::string password)
{
    if (password.size() > USERENTRY::PASSWORD_LIMIT) {
        // Never the password itself in a trace.
        TRACE("password of user %s cut to %zu characters\n", name.c_str(), USERENTRY::PASSWORD_LIMIT);
        password.resize(USERENTRY::PASSWORD_LIMIT);
    }
    return password;
}

}  // namespace

void CUserTable::ApplyLine(const std::string& value)
{
    const size_t first = value.find(',');
    const std::string name = value.substr(0, first);
    std::string password;
    std::string layers = "0";
    if (first != std::string::npos) {
        const size_t second = value.find(',', first + 1);
        password = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (second != std::string::npos)
            layers = value.substr(second + 1);
    }
    password = BoundedPassword(name, password);

    if (USERENTRY* user = Find(name)) {
        user->password = password;
        user->layers = ParseLayers(layers);
    } else {
        auto entry = std::make_unique<USERENTRY>();
        entry->password = password;
        entry->layers = ParseLayers(layers);
        entry->notAdministrator = name == ADMINISTRATOR ? 0 : 1;
        m_current = entry.get();
        m_currentName = name;
        m_users.emplace_back(name, std::move(entry));
    }
    m_loginRequired = (m_users.size() > 1 || !password.empty()) ? 1 : 0;
}

void CUserTable::AddDefaultAdministrator()
{
    auto entry = std::make_unique<USERENTRY>();
    entry->layers = USERENTRY::ALL_LAYERS;
    entry->notAdministrator = 0;
    m_current = entry.get();
    m_currentName = ADMINISTRATOR;
    m_users.emplace_back(ADMINISTRATOR, std::move(entry));
    m_loginRequired = 0;
}

USERENTRY* CUserTable::Find(const std::string& name)
{
    for (auto& [key, user] : m_users)
        if (key == name)
            return user.get();
    return nullptr;
}

const USERENTRY* CUserTable::Find(const std::string& name) const
{
    return const_cast<CUserTable*>(this)->Find(name);
}

bool CUserTable::SetCurrentUser(const std::string& name)
{
    USERENTRY* user = Find(name);
    if (!user)
        return false;
    m_current = user;
    m_currentName = name;
    return true;
}

void CUserTable::Clear()
{
    m_current = nullptr;
    m_currentName.clear();
    m_users.clear();
    m_loginRequired = 0;
}

std::vector<UserRecord> CUserTable::Records() const
{
    std::vector<UserRecord> records;
    records.reserve(m_users.size());
    for (const auto& [name, user] : m_users) {
        const uint32_t set = uint32_t(user->layers);
        records.push_back({name, user->password, print_list_based_char(&set, 32, USER_LAYER_BASE, 'u')});
    }
    return records;
}

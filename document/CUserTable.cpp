/*
 * Keeps the project's users as an ordered list of name and owned entry pairs, together with a
 * current user, a byte budget charged per entry and a login-required flag. Lines from the user
 * archive reach ApplyLine, which updates or adds a user, and Records turns the list back into
 * archive records. Each entry carries a credential stamp that changes only when its password
 * changes. Credentials taken before a reload and given to KeepStamps afterwards restore the stamps
 * of users whose password stayed the same.
 */
#include "CUserTable.h"

#include "CUserArchive.h"
#include "basalt.h"

#include <algorithm>
#include <atomic>
#include <string.h>

namespace {

// Every credential stamp is new: a stamp once given never comes back, not with another project.
uint64_t NewStamp()
{
    // A process-wide atomic counter: the first stamp is 1, so 0 is never given.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

std::unique_ptr<USERENTRY> NewEntry()
{
    auto entry = std::make_unique<USERENTRY>();
    entry->credentialStamp = NewStamp();
    return entry;
}

// The user list form names layers by their file numbers 1 to 32.
constexpr int USER_LAYER_BASE = 1;

uint64_t ParseLayers(const std::string& text)
{
    uint32_t set = 0;
    // The list text is read into a 32-bit set with base 1, then widened.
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

bool CUserTable::ApplyLine(const std::string& value)
{
    // Only the first two commas split: "ann" gives an empty password and layers "0"; "ann,pw,1,2"
    // gives password "pw" and layers "1,2".
    const size_t first = value.find(',');
    const std::string name = value.substr(0, first);
    if (name.empty())
        return false;
    std::string password;
    std::string layers = "0";
    if (first != std::string::npos) {
        const size_t second = value.find(',', first + 1);
        password = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (second != std::string::npos)
            layers = value.substr(second + 1);
    }
    password = BoundedPassword(name, password);

    // An existing name keeps its entry; its password and layers are replaced.
    if (USERENTRY* user = Find(name)) {
        SetPassword(*user, password);
        user->layers = ParseLayers(layers);
    } else if (Enter(name)) {
        auto entry = NewEntry();
        entry->password = password;
        entry->layers = ParseLayers(layers);
        entry->notAdministrator = name == ADMINISTRATOR ? 0 : 1;
        // Each user added from a line becomes the current user, so after loading the last new one
        // is current.
        m_current = entry.get();
        m_currentName = name;
        m_users.emplace_back(name, std::move(entry));
    }
    // Recomputed on each line, from this line's password only: more than one user, or a non-empty
    // password, requires a login.
    m_loginRequired = (m_users.size() > 1 || !password.empty()) ? 1 : 0;
    return true;
}

CEntryBudget CUserTable::EmptyBudget()
{
    return CEntryBudget("user table", BOUND);
}

size_t CUserTable::Bytes(const std::string& name)
{
    // Charged for the longest password, so a later password change needs no new charge.
    return CEntryBudget::Bytes<Entry>(name) + sizeof(USERENTRY) + USERENTRY::PASSWORD_LIMIT;
}

bool CUserTable::Enter(const std::string& name)
{
    return m_budget.Take(Bytes(name), 0);
}

void CUserTable::AddDefaultAdministrator()
{
    // The administrator is added whether or not the budget takes the charge.
    Enter(ADMINISTRATOR);
    auto entry = NewEntry();
    entry->layers = USERENTRY::ALL_LAYERS;
    entry->notAdministrator = 0;
    m_current = entry.get();
    m_currentName = ADMINISTRATOR;
    m_users.emplace_back(ADMINISTRATOR, std::move(entry));
    m_loginRequired = 0;
}

CUserTable::Credential::Credential(std::string name, std::string password, uint64_t stamp)
    : name(std::move(name)), password(std::move(password)), stamp(stamp)
{
}

CUserTable::Credential::~Credential()
{
    // The password bytes are wiped before the string frees them.
    explicit_bzero(password.data(), password.size());
}

void CUserTable::SetPassword(USERENTRY& user, const std::string& password)
{
    // An unchanged password keeps its stamp.
    if (SamePassword(user.password, password))
        return;
    user.password = password;
    user.credentialStamp = NewStamp();
}

bool CUserTable::SamePassword(const std::string& a, const std::string& b)
{
    // A length difference alone makes `differ` non-zero.
    unsigned char differ = a.size() != b.size() ? 1 : 0;
    const size_t length = std::max(a.size(), b.size());
    // Every byte up to the longer length is compared, without stopping at the first difference.
    for (size_t i = 0; i < length; ++i)
        differ |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    return differ == 0;
}

std::vector<CUserTable::Credential> CUserTable::Credentials() const
{
    std::vector<Credential> credentials;
    credentials.reserve(m_users.size());
    for (const auto& [name, user] : m_users)
        credentials.emplace_back(name, user->password, user->credentialStamp);
    return credentials;
}

void CUserTable::KeepStamps(const std::vector<Credential>& before)
{
    for (const Credential& old : before)
        if (USERENTRY* user = Find(old.name); user && SamePassword(user->password, old.password))
            user->credentialStamp = old.stamp;
}

USERENTRY* CUserTable::Find(const std::string& name)
{
    // Linear search with exact, case-sensitive names.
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

USERENTRY* CUserTable::Add(const std::string& name)
{
    // A duplicate name, or a charge the budget refuses, gives nullptr.
    if (Find(name) || !Enter(name))
        return nullptr;
    auto entry = NewEntry();
    // Users added here are never administrators and do not become current.
    entry->notAdministrator = 1;
    return m_users.emplace_back(name, std::move(entry)).second.get();
}

bool CUserTable::Remove(const USERENTRY* user)
{
    // Null and the current user are never removed.
    if (!user || user == m_current)
        return false;
    const auto it = std::find_if(m_users.begin(), m_users.end(),
                                 [user](const auto& pair) { return pair.second.get() == user; });
    if (it == m_users.end())
        return false;
    // The charge for the name is given back before the entry goes.
    m_budget.Give(Bytes(it->first));
    m_users.erase(it);
    return true;
}

bool CUserTable::Rename(const std::vector<std::pair<const USERENTRY*, std::string>>& renames)
{
    // All or nothing: the new names are built in a copy and checked before any user is renamed.
    std::vector<std::string> names;
    names.reserve(m_users.size());
    for (const auto& [key, user] : m_users)
        names.push_back(key);
    for (const auto& [user, name] : renames) {
        const auto it = std::find_if(m_users.begin(), m_users.end(),
                                     [user = user](const auto& pair) { return pair.second.get() == user; });
        // A user not in the table fails the whole rename.
        if (it == m_users.end())
            return false;
        names[size_t(it - m_users.begin())] = name;
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Duplicates are looked for among the final names only, so two users may swap names.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return false;
    for (size_t i = 0; i < m_users.size(); ++i) {
        m_users[i].first = names[i];
        // Keeps the current user's name in step with the rename.
        if (m_users[i].second.get() == m_current)
            m_currentName = names[i];
    }
    return true;
}

void CUserTable::Clear()
{
    m_current = nullptr;
    m_currentName.clear();
    m_users.clear();
    // The budget starts empty again.
    m_budget = EmptyBudget();
    m_loginRequired = 0;
}

std::vector<UserRecord> CUserTable::Records() const
{
    std::vector<UserRecord> records;
    records.reserve(m_users.size());
    for (const auto& [name, user] : m_users) {
        // Only the low 32 bits are kept, the 32 layers the list form holds.
        const uint32_t set = uint32_t(user->layers);
        records.push_back({name, user->password, print_list_based_char(&set, 32, USER_LAYER_BASE, 'u')});
    }
    return records;
}

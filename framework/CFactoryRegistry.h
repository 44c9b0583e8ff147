#pragma once
// Factories registered by name (window classes, templates), names compared without regard to
// case. Each remembers the module that registered it, so unloading a module drops its
// factories before their code goes. Safe to use from any thread.

#include "basalt.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

class CModule;

template <class Factory>
class CFactoryRegistry {
public:
    struct Entry {
        std::string name;  // as registered
        Factory factory = nullptr;
        CModule* owner = nullptr;
    };

    // `what` names the registering function in traces.
    BOOL Add(const char* what, const char* name, Factory factory, CModule* owner)
    {
        if (!name || !*name || !factory) {
            TRACE("%s: name and factory needed\n", what);
            return FALSE;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_entries.try_emplace(Key(name), Entry{name, factory, owner}).second) {
            TRACE("%s: %s is already registered\n", what, name);
            return FALSE;
        }
        return TRUE;
    }

    BOOL Remove(const char* name)
    {
        if (!name)
            return FALSE;
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.erase(Key(name)) ? TRUE : FALSE;
    }

    void RemoveOwnedBy(const CModule* module)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->second.owner == module ? m_entries.erase(it) : std::next(it);
    }

    bool Find(std::string_view name, Entry& out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(Key(name));
        if (it == m_entries.end())
            return false;
        out = it->second;
        return true;
    }

private:
    static std::string Key(std::string_view name)
    {
        std::string key(name);
        for (char& c : key)
            c = char(toupper(static_cast<unsigned char>(c)));
        return key;
    }

    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

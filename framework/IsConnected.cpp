// Whether one object's connections name another.

#include "basalt.h"

// A connection matches the other's name exactly, or as name, '.', keyword split at its last dot; a
// null keyword takes any suffix. With other "pump", "pump.flow" matches, but "pump.a.flow" never
// does.
BOOL a_IsConnected(HOSTINFO* object, HOSTINFO* other, const char* keyword)
{
    if (!object || !other)
        return FALSE;
    const std::string name = other->GetName();
    for (const std::string& connection : object->m_connections) {
        if (connection == name)
            return TRUE;
        const size_t dot = connection.rfind('.');
        if (dot != std::string::npos && connection.compare(0, dot, name) == 0 && dot == name.size() &&
            (!keyword || connection.compare(dot + 1, std::string::npos, keyword) == 0))
            return TRUE;
    }
    return FALSE;
}

// Request lists: a control's named parameters on its connected objects.

#include "RequestTargets.h"
#include "basalt.h"

#include <cstring>
#include <vector>

namespace {

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A comma list as names: blanks around a name are dropped, empty names skipped.
CStringList NamesOf(const char* text)
{
    CStringList names;
    for (const std::string& item : a_SplitString(text, ',')) {
        std::string name = Trimmed(item);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

// Delivers one operation to one object: find the keyword, then get or set it.
bool Deliver(HOSTINFO* target, WindowTarget& window, const std::string& keyword, UINT operation, UINT type,
             void* value)
{
    REQUESTITEM request{REQ_FIND, 0, 4, 0, const_cast<char*>(keyword.c_str())};
    if (!a_SendObjectRequestRemembered(target, &request, window))
        return false;

    // Every object gets its own full-size copy of a text it is to set: handlers may rely on the
    // buffer size and may change it.
    std::vector<char> text;
    if (operation == REQ_SET && type == TYPE_TEXT && value) {
        text.assign(REQUEST_TEXT_SIZE, '\0');
        strncpy(text.data(), static_cast<const char*>(value), REQUEST_TEXT_SIZE - 1);
        value = text.data();
    }
    request.dwOperation = operation;
    request.dwType = type;
    request.pValue = value;
    request.pKeyword = keyword.c_str();
    return a_SendObjectRequestRemembered(target, &request, window) != 0;
}

} // namespace

int a_BuildRequestList(HOSTINFO* object, const CStringList& names, const CStringList& connections,
                       CRequestList& list)
{
    list.clear();
    for (const std::string& connection : connections) {
        if (connection.empty())
            continue;
        size_t dot = connection.rfind('.');
        if (dot != std::string::npos) {
            // "Obj.keyword" names its own parameter.
            if (dot > 0 && dot + 1 < connection.size())
                list.push_back({connection.substr(0, dot), connection.substr(dot + 1)});
            else
                TRACE("a_BuildRequestList: incomplete connection %s\n", connection.c_str());
            continue;
        }
        for (const std::string& name : names)
            if (!name.empty())
                list.push_back({connection, name});
    }
    return int(list.size());
}

int a_SendRequest(HOSTINFO* object, CRequestList& list, UINT operation, UINT type, void* value, long* result)
{
    if (result)
        *result = 0;
    if (operation != REQ_GET && operation != REQ_SET) {
        TRACE("a_SendRequest: operation %u is neither get nor set\n", operation);
        return 0;
    }
    HOSTINFO* root = a_FindRootHostinfo(object);
    if (!root)
        return 0;
    // Only the user-interface thread keeps the entries' memories: lists are its objects' own.
    const bool remember = a_IsUiThread();
    long delivered = 0;
    for (REQUESTENTRY& entry : list) {
        // The object may have been deleted since the list was built: it is found by its path
        // again unless the table it was found in is unchanged since.
        REQUESTTARGET scratch;
        REQUESTTARGET& last = remember ? entry.last : scratch;
        HOSTINFO* target = a_FindRequestTarget(root, entry.object.c_str(), last);
        if (target && Deliver(target, last.window, entry.keyword, operation, type, value))
            ++delivered;
    }
    if (result)
        *result = delivered;
    return delivered > 0 ? 1 : 0;
}

void a_EmptyRequestList(CRequestList& list)
{
    list.clear();
}

void a_EmptyStringList(CStringList& list)
{
    list.clear();
}

int a_ConnectionChanged(const char* text, HOSTINFO* object, CStringList& names, CStringList& connections,
                        CRequestList& requests)
{
    connections = NamesOf(text);
    a_BuildRequestList(object, names, connections, requests);
    return 1;
}

int a_FunctionChanged(const char* text, HOSTINFO* object, CStringList& names, CStringList& connections,
                      CRequestList& requests)
{
    names = NamesOf(text);
    a_BuildRequestList(object, names, connections, requests);
    return 1;
}

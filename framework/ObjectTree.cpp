// The object tree: objects live under their names in the table of the root object (or of the
// nearest ancestor that has a table).

#include "basalt.h"
#include "CPropertyDlg.h"
#include "IdleTimerQueue.h"
#include "IdleTimers.h"
#include "RequestTargets.h"
#include "TreeListeners.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using ObjectTable = CHashTable<HOSTINFO*>;

// Guards against a parent chain that loops back on itself.
constexpr int MAX_TREE_DEPTH = 1024;

// The nearest object from `start` upwards that owns a table.
HOSTINFO* FindTableOwner(HOSTINFO* start)
{
    int depth = 0;
    for (HOSTINFO* at = start; at && depth < MAX_TREE_DEPTH; at = at->m_pParent, ++depth) {
        if (at->HasHostinfoTable() && at->GetHostinfoTable())
            return at;
    }
    return nullptr;
}

ObjectTable* TableOf(HOSTINFO* owner)
{
    return owner ? owner->GetHostinfoTable() : nullptr;
}

// Tells the objects of the root's table. Only those whose class answers OnSystem itself can act
// on it (the framework's answer does nothing), so only they are called.
void NotifyAll(HOSTINFO* root, UINT code, HOSTINFO* object)
{
    if (ObjectTable* table = TableOf(FindTableOwner(root)))
        TreeListeners::Instance().Announce(table, code, object);
}

// A table emptied at once or gone: nothing the framework keeps for its objects stays.
void TableCleared(const ObjectTable* table)
{
    IdleTimerQueue::Instance().TableCleared(table);
    TreeListeners::Instance().TableCleared(table);
}

// The key under which `object` is entered: its name, or (after a rename) wherever it is.
const char* KeyOf(const ObjectTable& table, HOSTINFO* object)
{
    if (table.Find(object->GetName()) == object)
        return object->GetName();
    for (auto* e = table.GetFirst(); e; e = e->next)
        if (e->value == object)
            return e->key;
    return nullptr;
}

// The path with the member part of its last component cut off ("Dlg*Dev1.sub" -> "Dlg*Dev1"),
// or an empty text when that component has no member part.
std::string WithoutMember(const std::string& path)
{
    size_t componentStart = path.rfind('*');
    componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
    size_t dot = path.find('.', componentStart);
    if (dot == std::string::npos || dot == componentStart)
        return {};
    return path.substr(0, dot);
}

// Splits "Fader12" into "Fader" and 12; false when the name has no trailing number. At most nine
// digits are counted so the number never overflows.
bool SplitTrailingNumber(const std::string& name, std::string& base, unsigned long& number)
{
    size_t digits = 0;
    while (digits < name.size() && digits < 9 && isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits])))
        ++digits;
    if (digits == 0)
        return false;
    base = name.substr(0, name.size() - digits);
    number = std::stoul(name.substr(name.size() - digits));
    return true;
}

// Keeps a made name inside the name field by shortening its base.
std::string Compose(const std::string& base, const std::string& suffix)
{
    size_t room = HOSTINFO_NAME_SIZE - 1;
    if (base.size() + suffix.size() <= room)
        return base + suffix;
    return base.substr(0, room > suffix.size() ? room - suffix.size() : 0) + suffix;
}

} // namespace

void a_InitializeHostinfo(HWND window, HOSTINFO* object, HOSTINFO* parent)
{
    if (!object) {
        TRACE("a_InitializeHostinfo: no object\n");
        return;
    }
    object->m_hWnd = window;
    object->m_pParent = parent;
}

BOOL a_AddHostinfo(HOSTINFO* parent, HOSTINFO* object)
{
    if (!object) {
        TRACE("a_AddHostinfo: no object\n");
        return FALSE;
    }
    if (object->GetName()[0] == '\0') {
        TRACE("a_AddHostinfo: object without a name refused\n");
        return FALSE;
    }
    ObjectTable* table = TableOf(FindTableOwner(parent));
    if (!table) {
        TRACE("a_AddHostinfo: no object table above %s\n", object->GetName());
        return FALSE;
    }
    if (!table->Insert(object->GetName(), object)) {
        TRACE("a_AddHostinfo: name %s is taken\n", object->GetName());
        return FALSE;
    }
    if (!object->m_pParent && object != parent)
        object->m_pParent = parent;
    table->SetClearHook(&TableCleared);
    a_EnterTimer(table, object);
    TreeListeners::Instance().Enter(table, object);
    return TRUE;
}

BOOL a_RemoveHostinfo(HOSTINFO* parent, HOSTINFO* object)
{
    if (!object)
        return FALSE;
    HOSTINFO* owner = FindTableOwner(parent ? parent : object->m_pParent);
    ObjectTable* table = TableOf(owner);
    if (!table)
        return FALSE;
    // Mostly entered under its name; a renamed object is looked for under its old key.
    BOOL removed = table->RemoveValue(object->GetName(), object) ? TRUE : FALSE;
    if (!removed) {
        if (const char* key = KeyOf(*table, object)) {
            std::string name = key;  // the key dies with the entry
            removed = table->Remove(name.c_str(), false) ? TRUE : FALSE;
        }
    }
    if (removed) {
        a_ForgetTimer(object);
        TreeListeners::Instance().Leave(table, object);
    }
    // The owner may cache object pointers (the root's renaming cache): it must drop them.
    owner->OnSystem(SYSTEM_OBJECT_REMOVED, long(object));
    return removed;
}

namespace {

BOOL MoveInTable(HOSTINFO* parent, HOSTINFO* object, bool toHead)
{
    if (!object)
        return FALSE;
    ObjectTable* table = TableOf(FindTableOwner(parent ? parent : object->m_pParent));
    const char* key = table ? KeyOf(*table, object) : nullptr;
    if (!key)
        return FALSE;
    const std::string name = key;
    return (toHead ? table->MoveToHead(name.c_str()) : table->MoveToTail(name.c_str())) ? TRUE : FALSE;
}

} // namespace

BOOL a_MoveHostinfoToHead(HOSTINFO* parent, HOSTINFO* object)
{
    return MoveInTable(parent, object, true);
}

BOOL a_MoveHostinfoToTail(HOSTINFO* parent, HOSTINFO* object)
{
    return MoveInTable(parent, object, false);
}

void a_CleanHostinfo(HOSTINFO* object)
{
    if (!object)
        return;
    // No more timer ticks, and nothing of the framework's own bookkeeping survives.
    a_ForgetTimer(object);
    CPropertyDlg::CloseFor(object);
    object->m_dwTimer = 0;
    object->m_dwReserved24 = 0;
    object->m_wReserved30 = 0;
    object->m_dwReserved176 = 0;
    object->m_background = cBackground{};
}

CHashTable<HOSTINFO*>* a_TableHolding(HOSTINFO* object)
{
    ObjectTable* table = object ? TableOf(FindTableOwner(object->m_pParent)) : nullptr;
    return table && table->Find(object->GetName()) == object ? table : nullptr;
}

void a_HostinfoCreated(HOSTINFO* root, HOSTINFO* object)
{
    NotifyAll(root, SYSTEM_OBJECT_ADDED, object);
}

void a_HostinfoDestroyed(HOSTINFO* root, HOSTINFO* object)
{
    NotifyAll(root, SYSTEM_OBJECT_REMOVED, object);
}

HOSTINFO* a_FindHostinfo(HOSTINFO* root, const char* path)
{
    if (!root || !path || !*path)
        return nullptr;
    if (strcmp(path, "doc") == 0)
        return root;
    ObjectTable* table = TableOf(FindTableOwner(root));
    if (!table)
        return nullptr;
    if (HOSTINFO* found = table->Find(path))
        return found;
    std::string head = WithoutMember(path);
    return head.empty() ? nullptr : table->Find(head.c_str());
}

HOSTINFO* a_FindRequestTarget(HOSTINFO* root, const char* path, REQUESTTARGET& last)
{
    const ObjectTable* table = TableOf(FindTableOwner(root));
    if (!table)
        return a_FindHostinfo(root, path);
    if (last.root == root && last.table == table && last.stamp == table->GetStamp())
        return last.object;
    last.root = root;
    last.table = table;
    last.stamp = table->GetStamp();
    last.object = a_FindHostinfo(root, path);
    return last.object;
}

HOSTINFO* a_FindRootHostinfo(HOSTINFO* object)
{
    HOSTINFO* at = object;
    for (int depth = 0; at && at->m_pParent && depth < MAX_TREE_DEPTH; ++depth)
        at = at->m_pParent;
    return at;
}

HWND a_FindHwnd(HOSTINFO* parent, const char* name)
{
    HOSTINFO* found = a_FindHostinfo(FindTableOwner(parent), name);
    return found ? found->m_hWnd : nullptr;
}

// The wanted name when it is free. Otherwise a name with a trailing decimal number has that
// number counted up from the next value ("Fader9" -> "Fader10", "Fader11", ...), and a name
// without one gets "_2", "_3", ... appended ("Lamp" -> "Lamp_2"). An empty wish counts as "Object".
std::string a_MakeUniqueName(HOSTINFO* root, const char* wanted)
{
    std::string name = wanted && *wanted ? wanted : "Object";
    if (name.size() >= HOSTINFO_NAME_SIZE)
        name.resize(HOSTINFO_NAME_SIZE - 1);
    ObjectTable* table = TableOf(FindTableOwner(root));
    if (!table || !table->Find(name.c_str()))
        return name;

    std::string base;
    unsigned long number = 0;
    std::string separator;
    if (!SplitTrailingNumber(name, base, number)) {
        base = name;
        separator = "_";
        number = 1;
    }
    for (unsigned long n = number + 1; n < number + 1000000; ++n) {
        std::string candidate = Compose(base, separator + std::to_string(n));
        if (!table->Find(candidate.c_str()))
            return candidate;
    }
    TRACE("a_MakeUniqueName: no free name for %s\n", name.c_str());
    return {};
}

namespace {

// A request to the object's window, through `memory` of it when given, or to the object itself
// when it has none.
LRESULT SendRequestTo(HOSTINFO* object, REQUESTITEM* request, WindowTarget* memory)
{
    if (!object || !request)
        return 0;
    if (!object->m_hWnd)
        return object->OnMessage(0, reinterpret_cast<long>(request));
    if (!memory)
        return a_SendWindowRequest(object->m_hWnd, request);
    return a_SendRemembered(*memory, object->m_hWnd, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(request));
}

}  // namespace

LRESULT a_SendObjectRequest(HOSTINFO* object, REQUESTITEM* request)
{
    return SendRequestTo(object, request, nullptr);
}

LRESULT a_SendObjectRequestRemembered(HOSTINFO* object, REQUESTITEM* request, WindowTarget& memory)
{
    return SendRequestTo(object, request, &memory);
}

LRESULT a_SendWindowRequest(HWND window, REQUESTITEM* request)
{
    if (!window || !request)
        return 0;
    return SendMessage(window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(request));
}

REQUESTITEM* a_RequestOf(intptr_t param)
{
    return reinterpret_cast<REQUESTITEM*>(param);
}

HOSTINFO* a_SystemObject(intptr_t param)
{
    return reinterpret_cast<HOSTINFO*>(param);
}

void a_NotifyChanged(HOSTINFO* object)
{
    if (object && object->m_hPropertyWnd)
        PostMessage(object->m_hPropertyWnd, WM_APP_CHANGED, 0, reinterpret_cast<LPARAM>(object));
}

namespace {

// Finds the keyword's row, then sends the text request with the full-size buffer that handlers
// may rely on.
LRESULT SendTextRequest(HOSTINFO* object, const char* keyword, UINT operation, std::vector<char>& buffer)
{
    REQUESTITEM request{REQ_FIND, 0, 4, 0, const_cast<char*>(keyword)};
    if (!a_SendObjectRequest(object, &request))
        return 0;
    request.dwOperation = operation;
    request.dwType = TYPE_TEXT;
    request.pValue = buffer.data();
    request.pKeyword = keyword;
    return a_SendObjectRequest(object, &request);
}

}  // namespace

LRESULT a_SetObjectText(HOSTINFO* object, const char* keyword, const char* value)
{
    if (!object || !keyword)
        return 0;
    std::vector<char> buffer(REQUEST_TEXT_SIZE, '\0');
    size_t length = value ? strlen(value) : 0;
    if (length >= REQUEST_TEXT_SIZE) {
        TRACE("a_SetObjectText: value of %s cut to %zu characters\n", keyword, REQUEST_TEXT_SIZE - 1);
        length = REQUEST_TEXT_SIZE - 1;
    }
    if (length)
        memcpy(buffer.data(), value, length);
    return SendTextRequest(object, keyword, REQ_SET, buffer);
}

LRESULT a_GetObjectText(HOSTINFO* object, const char* keyword, std::string& value)
{
    value.clear();
    if (!object || !keyword)
        return 0;
    std::vector<char> buffer(REQUEST_TEXT_SIZE, '\0');
    const LRESULT result = SendTextRequest(object, keyword, REQ_GET, buffer);
    value.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return result;
}

HOSTINFO* a_GetWindowHostinfo(HWND window)
{
    return reinterpret_cast<HOSTINFO*>(SendMessage(window, WM_APP_GETHOSTINFO, 0, 0));
}

LRESULT a_AnswerHostinfo(HOSTINFO* object)
{
    return reinterpret_cast<LRESULT>(object);
}

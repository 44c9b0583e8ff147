#include "TreeListeners.h"

#include <algorithm>

TreeListeners& TreeListeners::Instance()
{
    // Never destroyed: an object that goes at exit after this library's statics (a static page
    // of a program) still leaves it.
    static TreeListeners* const listeners = new TreeListeners;
    return *listeners;
}

// The body OnSystem has in the object's class, compared with the framework's default body. An
// override that the compiler folded into that body does nothing either. Reading a virtual
// function's body through the object is a GCC extension; another compiler tells every object.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
bool TreeListeners::Listens(HOSTINFO* object)
{
    using Body = long (*)(HOSTINFO*, UINT, long);
    static const Body framework = [] {
        HOSTINFO probe;
        return reinterpret_cast<Body>(probe.*(&HOSTINFO::OnSystem));
    }();
    return reinterpret_cast<Body>(object->*(&HOSTINFO::OnSystem)) != framework;
}
#pragma GCC diagnostic pop
#else
bool TreeListeners::Listens(HOSTINFO*)
{
    return true;
}
#endif

void TreeListeners::Enter(const Table* table, HOSTINFO* object)
{
    if (!Listens(object))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    List& list = m_lists[table];
    if (list.walks > 0) {
        // Left and entered again during a walk (renamed): it keeps its place and its turn.
        for (Listener& listener : list.objects)
            if (listener.object == object && !listener.entered) {
                listener.entered = true;
                --list.holes;
                return;
            }
    }
    list.objects.push_back({object, true});
}

void TreeListeners::Leave(const Table* table, HOSTINFO* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto found = m_lists.find(table);
    if (found == m_lists.end())
        return;
    List& list = found->second;
    const auto at = std::find_if(list.objects.begin(), list.objects.end(),
                                 [&](const Listener& listener) { return listener.object == object && listener.entered; });
    if (at == list.objects.end())
        return;
    at->entered = false;
    ++list.holes;
    Compact(table, list);
}

// The table and its objects may be gone already: the objects are not touched.
void TreeListeners::TableCleared(const Table* table)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto found = m_lists.find(table);
    if (found == m_lists.end())
        return;
    List& list = found->second;
    for (Listener& listener : list.objects)
        listener.entered = false;
    list.holes = list.objects.size();
    Compact(table, list);
}

void TreeListeners::Announce(const Table* table, UINT code, HOSTINFO* object)
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    const auto found = m_lists.find(table);
    if (found == m_lists.end())
        return;
    List& list = found->second;  // stays while a walk runs (Compact waits for the last walk)
    ++list.walks;
    const size_t end = list.objects.size();
    for (size_t i = 0; i < end; ++i) {
        if (!list.objects[i].entered)
            continue;
        HOSTINFO* target = list.objects[i].object;
        lock.unlock();
        target->OnSystem(code, long(object));
        lock.lock();
    }
    --list.walks;
    Compact(table, list);
}

// Drops the holes once no walk reads the list; a list of nothing but holes goes.
void TreeListeners::Compact(const Table* table, List& list)
{
    if (list.walks > 0)
        return;
    if (list.holes == list.objects.size()) {
        m_lists.erase(table);
        return;
    }
    if (list.holes * 2 <= list.objects.size())
        return;
    std::erase_if(list.objects, [](const Listener& listener) { return !listener.entered; });
    list.holes = 0;
}

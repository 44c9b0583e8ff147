#pragma once
// The objects that listen to the object tree: those whose class gives OnSystem a body of its own.
// An object added to or removed from the tree is announced to every object of its table; the
// framework's own OnSystem does nothing, so only the listeners are told, and an announcement costs
// what the listeners do, not the size of the page. Kept per table in the order of entry.

#include "HOSTINFO.h"

#include <mutex>
#include <unordered_map>
#include <vector>

class TreeListeners {
public:
    using Table = CHashTable<HOSTINFO*>;

    static TreeListeners& Instance();

    void Enter(const Table* table, HOSTINFO* object);
    void Leave(const Table* table, HOSTINFO* object);
    void TableCleared(const Table* table);

    // Tells the table's listeners. A handler may enter, remove or delete objects: a listener that
    // left before its turn is not told unless it was entered again (a rename), one entered
    // meanwhile is not told of this announcement.
    void Announce(const Table* table, UINT code, HOSTINFO* object);

    // True when the object's class overrides OnSystem.
    static bool Listens(HOSTINFO* object);

private:
    struct Listener {
        HOSTINFO* object;
        bool entered;  // false once it left; the place goes when no walk reads the list
    };
    struct List {
        std::vector<Listener> objects;
        size_t holes = 0;
        int walks = 0;
    };

    TreeListeners() = default;
    void Compact(const Table* table, List& list);

    std::recursive_mutex m_mutex;
    std::unordered_map<const Table*, List> m_lists;
};

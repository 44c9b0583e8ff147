#pragma once
// Held on the window thread while a browser session's input is delivered to the page. Lines that
// input runs then switch the session's layer, never the station's screen, and the station's view
// leaves the input to the controls (a browser never selects or moves objects). Scopes nest: the
// innermost one is current. Outside every scope everything acts on the station as before.

#include <functional>

class CBrowserInputScope {
public:
    // `select`: asked for a layer counted from 0; answers whether the session took it.
    // `active`: the session's active layer, counted from 0.
    CBrowserInputScope(std::function<bool(int layer)> select, std::function<int()> active);
    ~CBrowserInputScope();
    CBrowserInputScope(const CBrowserInputScope&) = delete;
    CBrowserInputScope& operator=(const CBrowserInputScope&) = delete;

    // The innermost scope of this thread; null outside every scope.
    static CBrowserInputScope* Current();

    bool SelectLayer(int layer) const { return m_select(layer); }
    int ActiveLayer() const { return m_active(); }

private:
    std::function<bool(int)> m_select;
    std::function<int()> m_active;
    CBrowserInputScope* m_outer;
};

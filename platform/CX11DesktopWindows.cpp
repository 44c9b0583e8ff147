#include "CX11DesktopWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Every reply and error xcb hands over is the caller's to free.
template <class T>
std::unique_ptr<T, decltype(&std::free)> Owned(T* reply)
{
    return {reply, &std::free};
}

// Titles longer than this (in 4-byte words) are not the one looked for.
constexpr uint32_t kTitleWords = 1024;

// The window's title: _NET_WM_NAME where it has one, else WM_NAME.
std::string TitleOf(const xcb_get_property_reply_t* netName, const xcb_get_property_reply_t* name)
{
    const xcb_get_property_reply_t* text = netName && netName->format == 8 && netName->value_len ? netName : name;
    if (!text || text->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(text)),
                       size_t(xcb_get_property_value_length(text)));
}

// Waits for the server to have carried the request out; false when it refused it.
bool Carried(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    auto error = Owned(xcb_request_check(connection, cookie));
    return !error && !xcb_connection_has_error(connection);
}

}  // namespace

std::unique_ptr<CX11DesktopWindows> CX11DesktopWindows::Open()
{
    // A failed connection is an object of its own that still needs xcb_disconnect.
    std::unique_ptr<CX11DesktopWindows> windows(new CX11DesktopWindows(xcb_connect(nullptr, nullptr)));
    if (xcb_connection_has_error(windows->m_connection.get()))
        return nullptr;
    windows->m_netWmName = windows->Atom("_NET_WM_NAME");
    windows->m_utf8String = windows->Atom("UTF8_STRING");
    return windows;
}

CX11DesktopWindows::CX11DesktopWindows(xcb_connection_t* connection) : m_connection(connection, &xcb_disconnect) {}

uint32_t CX11DesktopWindows::Atom(const char* name)
{
    xcb_connection_t* c = m_connection.get();
    auto reply = Owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
}

std::vector<DESKTOPWINDOW> CX11DesktopWindows::Roots()
{
    std::vector<DESKTOPWINDOW> roots;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())); screen.rem;
         xcb_screen_next(&screen))
        roots.push_back(screen.data->root);
    return roots;
}

// The requests go out together and the replies are collected afterwards: one round trip for
// all windows, not one per window.
std::vector<DESKTOPWINDOW> CX11DesktopWindows::Children(const std::vector<DESKTOPWINDOW>& windows)
{
    xcb_connection_t* c = m_connection.get();
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (DESKTOPWINDOW window : windows)
        cookies.push_back(xcb_query_tree(c, window));
    std::vector<DESKTOPWINDOW> children;
    for (xcb_query_tree_cookie_t cookie : cookies) {
        auto tree = Owned(xcb_query_tree_reply(c, cookie, nullptr));
        if (!tree)
            continue;
        const xcb_window_t* child = xcb_query_tree_children(tree.get());
        // The server lists children bottom to top.
        for (int i = xcb_query_tree_children_length(tree.get()); i-- > 0;)
            children.push_back(child[i]);
    }
    return children;
}

DESKTOPWINDOW CX11DesktopWindows::Titled(const std::vector<DESKTOPWINDOW>& windows, const std::string& title)
{
    xcb_connection_t* c = m_connection.get();
    struct Asked {
        DESKTOPWINDOW window;
        xcb_get_property_cookie_t netName;
        xcb_get_property_cookie_t name;
    };
    std::vector<Asked> asked;
    for (DESKTOPWINDOW window : windows)
        asked.push_back({window, xcb_get_property(c, 0, window, m_netWmName, m_utf8String, 0, kTitleWords),
                         xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleWords)});
    DESKTOPWINDOW found = 0;
    // Every reply is collected, also after a match, so none is left behind in the connection.
    for (const Asked& one : asked) {
        auto netName = Owned(xcb_get_property_reply(c, one.netName, nullptr));
        auto name = Owned(xcb_get_property_reply(c, one.name, nullptr));
        if (!found && TitleOf(netName.get(), name.get()) == title)
            found = one.window;
    }
    return found;
}

// A window manager that frames its clients puts each client window into a frame of its own, a
// child of the root; the client carries the title.
DESKTOPWINDOW CX11DesktopWindows::Find(const std::string& title)
{
    const std::vector<DESKTOPWINDOW> tops = Children(Roots());
    if (DESKTOPWINDOW window = Titled(tops, title))
        return window;
    return Titled(Children(tops), title);
}

bool CX11DesktopWindows::IsShown(DESKTOPWINDOW window)
{
    xcb_connection_t* c = m_connection.get();
    auto attributes = Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool CX11DesktopWindows::Show(DESKTOPWINDOW window)
{
    return Carried(m_connection.get(), xcb_map_window_checked(m_connection.get(), window));
}

bool CX11DesktopWindows::Hide(DESKTOPWINDOW window)
{
    return Carried(m_connection.get(), xcb_unmap_window_checked(m_connection.get(), window));
}

bool CX11DesktopWindows::ShowOnTop(DESKTOPWINDOW window)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_connection_t* c = m_connection.get();
    return Carried(c, xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above)) && Show(window);
}

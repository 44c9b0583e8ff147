#pragma once
// The tests' own look at an X display, through a connection of their own: whether a window is
// mapped, which mapped window stands on top, a window of their own to cover others, and a
// program of its own that owns a titled window (tools/player_window). Every question is a round
// trip, so it sees whatever other clients' requests the server carried out before it.

#include "RunProgram.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

class X11Screen {
public:
    X11Screen() : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect) {}
    bool Connected() const { return !xcb_connection_has_error(m_connection.get()); }

    bool Mapped(xcb_window_t window) const
    {
        xcb_connection_t* c = m_connection.get();
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
        return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
    // The topmost mapped child of the root, 0 when none is mapped.
    xcb_window_t TopMapped() const
    {
        xcb_connection_t* c = m_connection.get();
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, Root()), nullptr), &std::free);
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
        for (int i = tree ? xcb_query_tree_children_length(tree.get()) : 0; i-- > 0;)
            if (Mapped(children[i]))
                return children[i];
        return 0;
    }
    // A mapped window of this connection, raised above all others.
    xcb_window_t Cover()
    {
        xcb_connection_t* c = m_connection.get();
        if (!m_cover) {
            m_cover = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, m_cover, Root(), 0, 0, 640, 480, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(c, m_cover);
        }
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, m_cover, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return m_cover;
    }

private:
    template <class T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root; }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_cover = 0;
};

// The program that owns the window, started with its window shown or hidden; it ends, and its
// window goes, with this object.
class PlayerWindowProgram {
public:
    PlayerWindowProgram(const char* title, bool shown) : m_process({PLAYER_WINDOW_PROGRAM, title, shown ? "shown" : "hidden"})
    {
        // The id comes once the window stands; a program that ends first leaves it 0.
        std::string line;
        if (m_process.ReadLine(line))
            m_window = xcb_window_t(std::strtoul(line.c_str(), nullptr, 0));
    }
    ~PlayerWindowProgram()
    {
        m_process.CloseInput();
        m_process.Wait();
    }
    xcb_window_t Window() const { return m_window; }

private:
    ChildProgram m_process;
    xcb_window_t m_window = 0;
};

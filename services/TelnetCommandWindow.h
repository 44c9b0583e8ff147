#pragma once
// The console's door to the user-interface thread. Session threads send it their lines and it
// runs them there, where the object tree lives: path look-ups, the listing and the requests to
// the objects' windows all happen on that thread, never beside changes to the tree.

#include "ObjectWindow.h"
#include "TelnetSessionState.h"

#include <QWidget>

#include <string>

class HOSTINFO;

class TelnetCommandWindow : public QWidget, public CObjectWindow {
public:
    static constexpr UINT WM_TELNET_COMMAND = WM_APP + 0x200;  // lParam Call*

    // Create on the user-interface thread; the root must outlive the window.
    explicit TelnetCommandWindow(HOSTINFO* root);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // From a session thread: runs the line and fills `output`; false when it did not run
    // (messages shut down, window gone).
    bool Run(const std::string& line, TelnetSessionState& state, std::string& output);

private:
    struct Call {
        const std::string* line;
        TelnetSessionState* state;
        std::string* output;
    };

    HOSTINFO* m_root;
};

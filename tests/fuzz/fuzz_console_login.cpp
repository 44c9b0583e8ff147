// The bytes a console client sends while the console asks for a login: the line editor turns them
// into lines, each run as the console's gate runs it, against a small object tree and two users.
// Before a login no object is asked anything and the session's state stays empty; a login line
// is answered "doc*login=1" or "doc*login=0" and nothing else (never the password); the parsed
// name and password are exactly the line's parts.
#include "ConsoleLoginGate.h"
#include "ConsoleLoginLine.h"
#include "FakeConsoleAccounts.h"
#include "FuzzSupport.h"
#include "TelnetLineEditor.h"
#include "TelnetTestSupport.h"

#include <cstdlib>

namespace {

void CheckParse(const std::string& line)
{
    ConsoleLoginLine login;
    if (!ParseConsoleLogin(line, login))
        return;
    if (login.name.empty() || login.name.find(',') != std::string::npos
        || std::string(ConsoleLoginLine::PREFIX) + login.name + "," + login.password != line)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    telnettest::ConsoleTree tree;
    telnettest::ConsoleObject& fader = tree.Add("Fader1");
    fader.m_dwLayers = ~uint32_t(0);  // every logged-in user reaches it
    telnettest::EveryLayerProject project;
    FakeConsoleAccounts accounts;
    TelnetSessionState state;
    state.loginRequired = true;
    ConsoleSessionLogin login;
    TelnetLineEditor editor;
    const std::string text = fuzz::Text(data, size);
    editor.Feed(text.data(), text.size(), [&](const std::string& line, bool overlong) {
        if (overlong)
            return;
        CheckParse(line);
        const int requests = fader.requests;
        const std::string reply = RunConsoleLine(&tree.root, &accounts, &project, line, state, login);
        if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\r\n") != 0)
            abort();
        if (IsConsoleLogin(line) && reply != ConsoleLoginReply(true) && reply != ConsoleLoginReply(false))
            abort();
        if (!state.user && (fader.requests != requests || !state.object.empty() || !state.keyword.empty()))
            abort();
    });
    return 0;
}

// The bytes an SSH console client sends on its channel once it has logged in by key: the SSH input
// (CR, LF or CR LF end a line; DEL erases) and the line editor turn them into lines, each run as
// the console's gate runs it for a session whose door vouched for its user. Every line end gives
// exactly one line, and no line holds CR or LF; the echo for a terminal holds only printable bytes,
// CR LF and the erase's "\b \b"; every reply ends with CR LF, a login line's is "doc*login=1" or
// "doc*login=0" and nothing else (never the password).
#include "ConsoleLoginGate.h"
#include "ConsoleLoginLine.h"
#include "FakeConsoleAccounts.h"
#include "FuzzSupport.h"
#include "SshLineInput.h"
#include "TelnetLineEditor.h"
#include "TelnetTestSupport.h"

#include <cstdlib>

namespace {

// The line ends in the bytes as a client means them: CR, and LF unless it follows a CR.
size_t LineEnds(const std::string& text)
{
    size_t ends = 0;
    for (size_t i = 0; i < text.size(); ++i)
        ends += text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
    return ends;
}

void CheckEcho(const std::string& echo)
{
    for (size_t i = 0; i < echo.size(); ++i) {
        const auto byte = static_cast<unsigned char>(echo[i]);
        if (byte == '\r' && echo.compare(i, 2, "\r\n") == 0)
            ++i;
        else if (byte == '\b' && echo.compare(i, 3, "\b \b") == 0)
            i += 2;
        else if (byte < 32 || byte == 127)
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    if (size == 0)
        return 0;
    const bool terminal = data[0] & 1;
    telnettest::ConsoleTree tree;
    telnettest::ConsoleObject& fader = tree.Add("Fader1");
    fader.m_dwLayers = ~uint32_t(0);
    telnettest::EveryLayerProject project;
    FakeConsoleAccounts accounts;
    TelnetSessionState state;
    state.loginRequired = true;
    ConsoleSessionLogin login;
    login.keyUser = "bob";
    if (RunConsoleLine(&tree.root, &accounts, &project, "", state, login) != ConsoleLoginReply(true) || !state.user)
        abort();
    SshLineInput input;
    TelnetLineEditor editor;
    std::string echo;
    size_t lines = 0;
    const std::string text = fuzz::Text(data + 1, size - 1);
    input.Feed(text.data(), text.size(), editor, [&](const std::string& line, bool overlong) {
        ++lines;
        if (line.find_first_of("\r\n") != std::string::npos)
            abort();
        if (overlong)
            return;
        const std::string reply = RunConsoleLine(&tree.root, &accounts, &project, line, state, login);
        if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\r\n") != 0)
            abort();
        if (IsConsoleLogin(line) && reply != ConsoleLoginReply(true) && reply != ConsoleLoginReply(false))
            abort();
    }, terminal ? &echo : nullptr);
    if (lines != LineEnds(text))
        abort();
    CheckEcho(echo);
    return 0;
}

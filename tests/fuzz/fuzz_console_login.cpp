// The bytes a console client sends while the console asks for a login: the line editor turns them
// into lines, each run as the console's gate runs it, against a small object tree and the
// project's user table (the administrator and "bob", who has layer 2). Before a login no object
// is asked anything and the session's state stays empty; a login line is answered "doc*login=1"
// or "doc*login=0" and nothing else (never the password); the parsed name and password are
// exactly the line's parts.
//
// The guard against guesses runs as the console runs it, on a clock that each line moves on by
// its length in seconds: never are more than its failures checked within its window. After a
// login the rights are checked by their effect: bob changes nothing on another layer, nor a
// kept keyword on his own, whatever row the line names.
#include "CConsoleAccounts.h"
#include "CUserTable.h"
#include "ConsoleLoginGate.h"
#include "ConsoleLoginLine.h"
#include "FuzzSupport.h"
#include "PasswordDoorGuard.h"
#include "TelnetLineEditor.h"
#include "TelnetTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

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

// An object with a kept keyword and, as some classes have, a row 0 that its find never reports
// but that a set runs: "connection", the administrator's.
class KeptObject : public HOSTINFO {
public:
    static constexpr const char* KEYWORDS[] = {"connection", "gain", "command", "layer"};
    static constexpr uint32_t ROWS = sizeof KEYWORDS / sizeof KEYWORDS[0];

    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (!request || request->dwType != TYPE_TEXT || !request->pValue)
            return 0;
        char* text = static_cast<char*>(request->pValue);
        switch (request->dwOperation) {
        case REQ_FIND:
            request->dwIndex = 0;
            for (uint32_t row = 1; row < ROWS; ++row)
                if (std::strcmp(KEYWORDS[row], text) == 0)
                    request->dwIndex = row;
            return request->dwIndex != 0;
        case REQ_GET:
            if (request->dwIndex >= ROWS)
                return 0;
            snprintf(text, REQUEST_TEXT_SIZE, "%s", values[request->dwIndex].c_str());
            return 1;
        case REQ_SET:
            if (request->dwIndex >= ROWS)
                return 0;
            values[request->dwIndex] = text;
            return 1;
        default:
            return 0;
        }
    }

    std::string values[ROWS];
};

// The guard's time: moved on by the target, pauses take none.
class FuzzClock : public ConsoleClock {
public:
    TimePoint Now() const override { return now; }
    void Pause(std::chrono::milliseconds, const std::function<bool()>&) override {}
    TimePoint now{};
};

// The table's accounts, each check counted.
class CountedAccounts : public ConsoleAccounts {
public:
    explicit CountedAccounts(const CUserTable& users) : m_accounts(users) {}
    std::optional<ConsoleGrant> Check(const std::string& name, const std::string& password) const override
    {
        ++checks;
        return m_accounts.Check(name, password);
    }
    std::optional<ConsoleUser> Current(const std::string& name, uint64_t stamp) const override
    {
        return m_accounts.Current(name, stamp);
    }
    std::optional<ConsoleGrant> Find(const std::string& name) const override { return m_accounts.Find(name); }
    mutable int checks = 0;

private:
    CConsoleAccounts m_accounts;
};

// What may have changed after the line, by who is logged in.
void CheckRights(const TelnetSessionState& state, const KeptObject& own, const KeptObject& other,
                 const std::string (&ownBefore)[KeptObject::ROWS], const std::string (&otherBefore)[KeptObject::ROWS])
{
    const bool administrator = state.user && state.user->administrator;
    if (administrator)
        return;
    for (uint32_t row = 0; row < KeptObject::ROWS; ++row) {
        if (other.values[row] != otherBefore[row])
            abort();  // not his layer
        const bool userMay = state.user && std::strcmp(KeptObject::KEYWORDS[row], "gain") == 0;
        if (!userMay && own.values[row] != ownBefore[row])
            abort();  // a kept keyword, or nobody logged in
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    telnettest::ConsoleTree tree;
    telnettest::ConsoleObject& fader = tree.Add("Fader1");
    fader.m_dwLayers = ~uint32_t(0);  // every logged-in user reaches it
    telnettest::ObjectWindowOf<KeptObject> own(&tree.root, nullptr, "Own");
    own.object.m_dwLayers = 0x2;  // bob's
    telnettest::ObjectWindowOf<KeptObject> other(&tree.root, nullptr, "Other");
    other.object.m_dwLayers = 0x4;
    telnettest::EveryLayerProject project;
    CUserTable users;
    users.ApplyLine("Administrator,root,1-32");
    users.ApplyLine("bob,secret,2");
    CountedAccounts accounts(users);

    auto clock = std::make_shared<FuzzClock>();
    PasswordDoorGuard guard(clock);
    PasswordDoorGuard::Session session = guard.Admit(PasswordDoorGuard::Room::Console, "telnet", "10.9.0.3");
    if (!session)
        abort();
    std::deque<ConsoleClock::TimePoint> failures;  // the checks that failed, within the window

    TelnetSessionState state;
    state.loginRequired = true;
    ConsoleSessionLogin login;
    TelnetLineEditor editor;
    const std::string text = fuzz::Text(data, size);
    editor.Feed(text.data(), text.size(), [&](const std::string& line, bool overlong) {
        if (overlong)
            return;
        CheckParse(line);
        clock->now += std::chrono::seconds(line.size());
        while (!failures.empty() && clock->now - failures.front() >= PasswordDoorGuard::WINDOW)
            failures.pop_front();
        // A login is checked only on a guess the budget grants; the console ends the session
        // unanswered otherwise.
        std::optional<PasswordDoorGuard::Guess> guess;
        if (IsConsoleLogin(line) && !(guess.emplace(session.Reserve())).Granted())
            return;
        const int requests = fader.requests;
        const int checks = accounts.checks;
        std::string ownBefore[KeptObject::ROWS], otherBefore[KeptObject::ROWS];
        std::copy(std::begin(own.object.values), std::end(own.object.values), ownBefore);
        std::copy(std::begin(other.object.values), std::end(other.object.values), otherBefore);
        const std::string reply = RunConsoleLine(&tree.root, &accounts, &project, line, state, login);
        if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\r\n") != 0)
            abort();
        if (IsConsoleLogin(line) && reply != ConsoleLoginReply(true) && reply != ConsoleLoginReply(false))
            abort();
        if (!state.user && (fader.requests != requests || !state.object.empty() || !state.keyword.empty()))
            abort();
        CheckRights(state, own.object, other.object, ownBefore, otherBefore);
        if (guess && login.failed) {
            guess->Failed([] { return true; });
            failures.push_back(clock->now);
        } else if (guess) {
            guess->Passed();
        }
        if (accounts.checks > checks + 1 || failures.size() > PasswordDoorGuard::FAILURES)
            abort();
    });
    return 0;
}

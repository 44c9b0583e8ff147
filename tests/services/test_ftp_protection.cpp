// What the TLS commands of an FTP session answer, in the order clients send them and out of it.
#include "FtpProtection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line of a session: a command with its argument and the reply code expected, or a state:
// "secured" (the handshake after 234), "logged in", and the checks "may log in", "may not log
// in", "may open data", "may not open data", "protects data".
struct Step {
    // A command line or the name of a state or check; for states and checks the code stays 0.
    std::string line;
    int code = 0;
};

struct Case {
    const char* name;
    FtpTlsMode mode;
    std::vector<Step> steps;
};

// Replays the steps against a single CFtpProtection, so every answer depends on the steps before
// it. loggedIn records a plain login and is passed to Auth.
void Play(const Case& c)
{
    CFtpProtection protection(c.mode);
    bool loggedIn = false;
    for (const Step& step : c.steps) {
        SCOPED_TRACE(step.line);
        const std::string& line = step.line;
        // The argument is whatever follows the first space, so a bare "PBSZ" passes an empty
        // argument and must be answered 501.
        const std::string argument = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        FtpAnswer answer{0, ""};
        // Commands are matched by prefix so that lowercase arguments such as "AUTH tls" still
        // reach Auth; CCC must match exactly.
        if (line.rfind("AUTH", 0) == 0)
            answer = protection.Auth(argument, loggedIn);
        else if (line.rfind("PBSZ", 0) == 0)
            answer = protection.Pbsz(argument);
        else if (line.rfind("PROT", 0) == 0)
            answer = protection.Prot(argument);
        else if (line == "CCC")
            answer = protection.Ccc();
        else if (line == "secured")
            protection.MarkSecured();
        else if (line == "logged in")
            loggedIn = true;
        else if (line == "may log in" || line == "may not log in")
            EXPECT_EQ(protection.MayLogIn(), line == "may log in");
        else if (line == "may open data" || line == "may not open data")
            EXPECT_EQ(protection.MayOpenData(), line == "may open data");
        else if (line == "protects data" || line == "clear data")
            EXPECT_EQ(protection.ProtectData(), line == "protects data");
        else
            ADD_FAILURE() << "no such step";
        // Steps that set a state or check one leave the answer at code 0, so their expected code
        // must stay 0 too.
        EXPECT_EQ(answer.code, step.code) << answer.text;
    }
}

TEST(FtpProtection, AnswersFollowTheModeAndTheOrder)
{
    // Off answers AUTH 502, and Allowed accepts AUTH TLS in any case but answers 504 to SSL. PROT
    // needs a PBSZ first (503). Under Required, login waits for the handshake, data waits for PROT
    // P, PROT C is refused with 534, S and E get 536, and an unknown level gets 504.
    const Case cases[] = {
        {"off: as before, no TLS", FtpTlsMode::Off,
         {{"may log in"}, {"may open data"}, {"AUTH TLS", 502}, {"PBSZ 0", 503}, {"PROT P", 503}, {"CCC", 534}}},
        {"allowed: plain sessions as before, TLS on request", FtpTlsMode::Allowed,
         {{"may log in"},
          {"may open data"},
          {"PBSZ 0", 503},
          {"AUTH SSL", 504},
          {"AUTH tls", 234},
          {"secured"},
          {"AUTH TLS", 503},
          {"PROT P", 503},
          {"PBSZ 0", 200},
          {"clear data"},
          {"PROT C", 200},
          {"may open data"},
          {"PROT p", 200},
          {"protects data"},
          {"PROT C", 200},
          {"clear data"},
          {"CCC", 534}}},
        {"allowed: no AUTH after a plain login", FtpTlsMode::Allowed, {{"logged in"}, {"AUTH TLS", 503}}},
        {"required: nothing before AUTH TLS, no data before PROT P", FtpTlsMode::Required,
         {{"may not log in"},
          {"may not open data"},
          {"PBSZ 0", 503},
          {"PROT P", 503},
          {"AUTH TLS", 234},
          {"secured"},
          {"may log in"},
          {"may not open data"},
          {"PBSZ x", 501},
          {"PBSZ", 501},
          {"PROT P", 503},
          {"PBSZ 16384", 200},
          {"PROT C", 534},
          {"PROT S", 536},
          {"PROT E", 536},
          {"PROT Q", 504},
          {"may not open data"},
          {"PROT P", 200},
          {"may open data"},
          {"protects data"},
          {"PROT C", 534},
          {"protects data"},
          {"CCC", 534}}},
    };
    // Each case is named in failure messages so a failing step can be traced to its session.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c);
    }
}

} // namespace

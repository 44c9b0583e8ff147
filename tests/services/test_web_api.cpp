// The web API without its transport: logins and sessions, whom a request acts for, the rights of
// a layer-limited user, the cross-site rules. The runners are queues the test drains and the time
// is the test's: a failed login's answer waits for the clock, not for a sleep.
#include "WebTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace webtest;

class WebApiTest : public WebApiFixture {};

WebRequest Login(const std::string& user, const std::string& password)
{
    return WebRequest{"POST", "/api/v1/login", {}, {}, WebApiHarness::Body({{"user", QString::fromStdString(user)},
                                                                           {"password", QString::fromStdString(password)}}),
                      "10.0.0.2"};
}

std::string Header(const WebResponse& response, const std::string& name)
{
    for (const auto& [key, value] : response.headers)
        if (key == name)
            return value;
    return {};
}

TEST_F(WebApiTest, LoginGivesASessionInTheBodyAndACookie)
{
    const std::optional<WebResponse> answer = Send(Login("bob", "secret"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const std::string id = Json(*answer).value("session").toString().toStdString();
    EXPECT_EQ(Json(*answer).value("user").toString(), "bob");
    ASSERT_EQ(id.size(), 32u) << "128 bits as hex";
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Header(*answer, "Set-Cookie"), "kelonet_session=" + id + "; Secure; HttpOnly; SameSite=Strict; Path=/");
    EXPECT_NE(LogIn("bob", "secret"), id) << "each login a session of its own";

    WebRequest get{"GET", "/api/v1/values/Lamp/gain", {}, {{"cookie", "a=1; kelonet_session=" + id}}, {}, "10.0.0.2"};
    EXPECT_EQ(Status(get), 200);
}

// A wrong password, an unknown user and a user name the code page lacks are answered alike, after
// the failure's delay on the door's timer; nothing is answered before it.
TEST_F(WebApiTest, FailedLoginIsAnsweredAfterASecond)
{
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
             {"bob", "wrong"}, {"nobody", "secret"}, {"b\xe2\x82\xac\xf0\x9f\x98\x80", "x"}}) {
        EXPECT_EQ(Send(Login(user, password)), std::nullopt) << user;
        Advance(999ms);
        EXPECT_EQ(LastAnswer(), std::nullopt) << user;
        Advance(1ms);
        ASSERT_TRUE(LastAnswer()) << user;
        EXPECT_EQ(LastAnswer()->status, 401) << user;
    }
}

// The web door's failures count in the budget every password door shares: the fifth refuses the
// address here and at the console, and a refused address gets no check here.
TEST_F(WebApiTest, FailedLoginsCountInTheSharedBudget)
{
    for (size_t i = 0; i < PasswordDoorGuard::FAILURES; ++i) {
        Send(Login("bob", "wrong"));
        Advance(1s);
    }
    EXPECT_TRUE(guard->Refused("10.0.0.2"));
    EXPECT_EQ(guard->Admit(PasswordDoorGuard::Room::Console, "telnet", "10.0.0.2").Verdict(),
              PasswordDoorGuard::Admission::Refused);
    const int checks = accounts.checks;
    EXPECT_EQ(Status(Login("bob", "secret")), 429);
    EXPECT_EQ(accounts.checks, checks);
}

TEST_F(WebApiTest, BadLoginBodiesAreRefusedPlainly)
{
    for (const std::string body : {"", "{", "[]", "{\"user\":\"bob\"}", "{\"user\":1,\"password\":\"secret\"}"}) {
        WebRequest request{"POST", "/api/v1/login", {}, {}, body, "10.0.0.2"};
        EXPECT_EQ(Status(request), 400) << body;
    }
    EXPECT_EQ(accounts.checks, 0);
    EXPECT_EQ(Status(WebRequest{"GET", "/api/v1/login", {}, {}, {}, "10.0.0.2"}), 405);
}

// Sessions are bounded per address and the last places are kept for the administrator.
TEST_F(WebApiTest, SessionsAreBoundedWithRoomForTheAdministrator)
{
    const DoorRoomBounds bounds = PasswordDoorGuard::WEB_BOUNDS;
    for (size_t i = 0; i < bounds.loggedInPerAddress; ++i)
        ASSERT_FALSE(LogIn("bob", "secret").empty()) << i;
    EXPECT_EQ(Status(Login("bob", "secret")), 503);

    size_t opened = bounds.loggedInPerAddress;
    for (int address = 3; opened < bounds.loggedIn - bounds.keptForAdministrators; ++address)
        for (size_t i = 0; i < bounds.loggedInPerAddress && opened < bounds.loggedIn - bounds.keptForAdministrators;
             ++i, ++opened)
            ASSERT_FALSE(LogIn("bob", "secret", "10.0.1." + std::to_string(address)).empty());
    EXPECT_TRUE(LogIn("bob", "secret", "10.0.2.1").empty()) << "the rest is kept";
    EXPECT_FALSE(LogIn("Administrator", "root", "10.0.2.1").empty());
}

struct IdleCase {
    int idleLogoutMinutes;
    std::chrono::minutes lasts;
};

// A session lasts the idle time from its client's last request; 0 minutes stands for 30.
TEST_F(WebApiTest, SessionEndsAfterTheIdleTime)
{
    for (const IdleCase c : {IdleCase{5, 5min}, IdleCase{0, 30min}}) {
        api.reset();
        idle = std::chrono::minutes(c.idleLogoutMinutes);
        const std::string id = LogIn("bob", "secret");
        const WebRequest get = Bearer("GET", "/api/v1/values/Lamp/gain", id);
        Advance(c.lasts - 1s);
        EXPECT_EQ(Status(get), 200) << c.idleLogoutMinutes;
        Advance(c.lasts - 1s);
        EXPECT_EQ(Status(get), 200) << c.idleLogoutMinutes << ": a request starts the time afresh";
        Advance(c.lasts);
        EXPECT_EQ(Status(get), 401) << c.idleLogoutMinutes;
        EXPECT_EQ(Api().AdmitSocket(Bearer("GET", "/api/v1/socket", id)).index(), 1u);
    }
}

// A new password of the user, or a project without him, ends his sessions; the administrator's
// stay.
TEST_F(WebApiTest, PasswordChangeAndProjectLoadEndSessions)
{
    const std::string bob = LogIn("bob", "secret");
    const std::string admin = LogIn("Administrator", "root");
    accounts.ChangePassword("bob", "new");
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", bob)), 401);
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/objects", bob)), 401);
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", admin)), 200);

    const std::string again = LogIn("bob", "new");
    accounts.users.erase("bob");  // a project without him
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", again)), 401);
    accounts.users["bob"] = {"new", 0b10, false, 2};
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", again)), 401) << "ended for good";
}

TEST_F(WebApiTest, LogoutEndsTheSession)
{
    const std::string id = LogIn("bob", "secret");
    const std::optional<WebResponse> answer = Send(Bearer("POST", "/api/v1/logout", id));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(Header(*answer, "Set-Cookie"), "kelonet_session=; Secure; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", id)), 401);
}

// Tokens act for their user and keep no session; a token whose user the project lacks has no
// rights.
TEST_F(WebApiTest, TokensActForTheirUserWithoutASession)
{
    tokens->tokens["tok-bob"] = {"script", "bob"};
    tokens->tokens["tok-gone"] = {"old", "carol"};
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", "tok-bob")), 200);
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Heater/gain", "tok-bob")), 404);
    EXPECT_EQ(Status(Bearer("PUT", "/api/v1/values/Lamp/gain", "tok-bob", "{\"value\":\"3\"}")), 200);
    EXPECT_EQ(Status(Bearer("POST", "/api/v1/logout", "tok-bob")), 400);
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", "tok-gone")), 403);
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", "tok-unknown")), 401);
    EXPECT_EQ(Status(WebRequest{"GET", "/api/v1/values/Lamp/gain", {}, {}, {}, "10.0.0.2"}), 401);
    EXPECT_EQ(Api().AdmitSocket(Bearer("GET", "/api/v1/socket", "tok-bob")).index(), 0u);
    EXPECT_EQ(guard->Addresses(), 0u) << "no session took a place";
}

struct RightsCase {
    const char* method;
    const char* path;
    int status;
};

// A user on layer 2: objects on other layers do not exist for him, kept keywords and the root's
// password are his to read only (the root's is not even that), and what he may set is set.
TEST_F(WebApiTest, RightsOfALayerLimitedUser)
{
    const std::string bob = LogIn("bob", "secret");
    const std::string admin = LogIn("Administrator", "root");
    const RightsCase bobCases[] = {
        {"GET", "/api/v1/values/Lamp/gain", 200},
        {"PUT", "/api/v1/values/Lamp/gain", 200},
        {"GET", "/api/v1/values/Heater/gain", 404},   // another layer
        {"PUT", "/api/v1/values/Heater/gain", 404},
        {"GET", "/api/v1/values/Nobody/gain", 404},
        {"GET", "/api/v1/values/Lamp/nothing", 404},
        {"GET", "/api/v1/values/Lamp/ip", 200},       // kept, yet readable
        {"PUT", "/api/v1/values/Lamp/ip", 403},
        {"PUT", "/api/v1/values/doc/password", 403},  // the root denies by default
        {"PUT", "/api/v1/values/Lamp/Ip", 404},       // keywords as the object's look-up finds them
        {"DELETE", "/api/v1/values/Lamp/gain", 405},
        {"GET", "/api/v1/values/Lamp", 404},
        {"GET", "/api/v1/values/Lamp/gain/x", 404},
        {"GET", "/api/v1/values/La%6dp/gain", 200},   // escapes decoded
        {"GET", "/api/v1/values/Lamp%2/gain", 404},
    };
    for (const RightsCase& c : bobCases) {
        Object("Lamp").values["ip"] = "10.0.0.9";
        Object("Heater").values["gain"] = "0";
        Send(Bearer(c.method, c.path, bob, "{\"value\":\"7\"}"));
        ASSERT_TRUE(LastAnswer()) << c.method << " " << c.path;
        EXPECT_EQ(LastAnswer()->status, c.status) << c.method << " " << c.path;
    }
    EXPECT_EQ(Object("Lamp").values["ip"], "10.0.0.9");
    EXPECT_EQ(Object("Heater").values["gain"], "0");

    EXPECT_EQ(Status(Bearer("PUT", "/api/v1/values/Lamp/ip", admin, "{\"value\":\"10.0.0.8\"}")), 200);
    EXPECT_EQ(Object("Lamp").values["ip"], "10.0.0.8");
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Heater/gain", admin)), 200);
}

TEST_F(WebApiTest, SetAnswersTheValueAfterTheSetInUtf8)
{
    const std::string bob = LogIn("bob", "secret");
    const std::optional<WebResponse> answer =
        Send(Bearer("PUT", "/api/v1/values/Lamp/text", bob, "{\"value\":\"25 \xc2\xb0" "C \xe2\x82\xac\"}"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(Object("Lamp").values["text"], "25 \xb0" "C \x80") << "the station's code page";
    EXPECT_EQ(Json(*answer).value("value").toString(), QString::fromUtf8("25 \xc2\xb0" "C \xe2\x82\xac"));

    for (const std::string& value : std::vector<std::string>{"\"\xf0\x9f\x98\x80\"", "\"\"", "1", "\"" + std::string(128, 'x') + "\""}) {
        Object("Lamp").values["text"] = "kept";
        EXPECT_EQ(Status(Bearer("PUT", "/api/v1/values/Lamp/text", bob, "{\"value\":" + value + "}")), 400) << value;
        EXPECT_EQ(Object("Lamp").values["text"], "kept") << value;
    }
}

TEST_F(WebApiTest, ObjectsListWhatTheUserReaches)
{
    Object("Lamp").m_dwLayers = 0b110;
    const auto names = [&](const std::string& id) {
        std::vector<std::string> found;
        const std::optional<WebResponse> answer = Send(Bearer("GET", "/api/v1/objects", id));
        for (const QJsonValue& object : Json(*answer).value("objects").toArray())
            found.push_back(object.toObject().value("name").toString().toStdString() + ":" +
                            QJsonDocument(object.toObject().value("layers").toArray()).toJson(QJsonDocument::Compact).toStdString());
        return found;
    };
    EXPECT_EQ(names(LogIn("bob", "secret")), std::vector<std::string>{"Lamp:[2,3]"});
    EXPECT_EQ(names(LogIn("Administrator", "root")), (std::vector<std::string>{"Lamp:[2,3]", "Heater:[1]"}));
}

struct CrossSiteCase {
    const char* name;
    const char* method;
    bool cookie;
    bool sessionHeader;
    const char* origin;
    int status;
};

// A request that changes something and comes with the cookie alone must carry the session header
// or the door's own Origin; reads, and requests with a bearer header, need neither.
TEST_F(WebApiTest, CrossSiteRules)
{
    const CrossSiteCase cases[] = {
        {"read with the cookie", "GET", true, false, nullptr, 200},
        {"set with the cookie alone", "PUT", true, false, nullptr, 403},
        {"set with the cookie from another site", "PUT", true, false, "https://evil.example", 403},
        {"set with the cookie from the door's origin", "PUT", true, false, "https://station:8443", 200},
        {"set with the cookie, origin in capitals", "PUT", true, false, "HTTPS://STATION:8443", 200},
        {"set with the cookie, plain http origin", "PUT", true, false, "http://station:8443", 403},
        {"set with the cookie and the session header", "PUT", true, true, "https://evil.example", 200},
        {"set with a bearer header", "PUT", false, false, "https://evil.example", 200},
    };
    for (const CrossSiteCase& c : cases) {
        const std::string id = LogIn("bob", "secret");
        WebRequest request{c.method, "/api/v1/values/Lamp/gain", {}, {{"host", "station:8443"}}, "{\"value\":\"1\"}",
                           "10.0.0.2"};
        if (c.cookie)
            request.headers["cookie"] = "kelonet_session=" + id;
        else
            request.headers["authorization"] = "Bearer " + id;
        if (c.sessionHeader)
            request.headers["x-kelonet-session"] = id;
        if (c.origin)
            request.headers["origin"] = c.origin;
        EXPECT_EQ(Status(request), c.status) << c.name;
        Send(Bearer("POST", "/api/v1/logout", id));
    }
    // A wrong session header is no session header.
    const std::string id = LogIn("bob", "secret");
    WebRequest logout{"POST", "/api/v1/logout", {}, {{"cookie", "kelonet_session=" + id}, {"x-kelonet-session", "x"}}, {},
                      "10.0.0.2"};
    EXPECT_EQ(Status(logout), 403);
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", id)), 200) << "the session is still there";
}

struct UpgradeCase {
    const char* name;
    bool cookie;
    bool bearer;
    const char* origin;
    int status;  // 0: admitted
};

TEST_F(WebApiTest, WebSocketUpgradeRules)
{
    const UpgradeCase cases[] = {
        {"cookie from the door's origin", true, false, "https://station:8443", 0},
        {"cookie without an origin", true, false, nullptr, 403},
        {"cookie from another site", true, false, "https://evil.example", 403},
        {"cookie and bearer from another site", true, true, "https://evil.example", 403},
        {"bearer alone", false, true, nullptr, 0},
        {"neither", false, false, "https://station:8443", 401},
    };
    const std::string id = LogIn("bob", "secret");
    for (const UpgradeCase& c : cases) {
        WebRequest upgrade{"GET", "/api/v1/socket", {}, {{"host", "station:8443"}}, {}, "10.0.0.2"};
        if (c.cookie)
            upgrade.headers["cookie"] = "kelonet_session=" + id;
        if (c.bearer)
            upgrade.headers["authorization"] = "Bearer " + id;
        if (c.origin)
            upgrade.headers["origin"] = c.origin;
        auto admitted = Api().AdmitSocket(upgrade);
        const int status = std::holds_alternative<WebResponse>(admitted) ? std::get<WebResponse>(admitted).status : 0;
        EXPECT_EQ(status, c.status) << c.name;
        if (status == 0)
            EXPECT_EQ(std::get<WebSocketGrant>(admitted).sessionId, id) << c.name;
    }
}

} // namespace

// The browser panels at the door: who may open one, how many, what goes to the browser and when,
// what of its messages reaches the station, and that a panel ends with its web session.
#include "PanelTestSupport.h"

#include "WebApiCore.h"
#include "WebPanelEncoder.h"
#include "WebPanelFiles.h"
#include "WebPanelInputGate.h"
#include "WebPanelMessage.h"

#include <QBuffer>
#include <QImageReader>

namespace {

using namespace paneltest;

QImage Decoded(const WebPanelPart& part)
{
    QImage picture;
    picture.loadFromData(*part.bytes);
    return picture.convertToFormat(QImage::Format_RGB32);
}

// ---- Admission ----------------------------------------------------------------------------------

// A panel socket is admitted as the API's socket is: a live session by bearer, or its cookie with
// the door's own Origin; never a cookie from another site.
TEST_F(PanelFixture, APanelSocketIsAdmittedOnlyWithALiveSessionFromTheDoorsOwnPage)
{
    const std::string session = LogIn("bob", "secret");
    ASSERT_FALSE(session.empty());
    auto cookie = [&](const std::string& origin) {
        WebRequest upgrade = Upgrade({});
        upgrade.headers["cookie"] = std::string(WebApi::COOKIE) + "=" + session;
        upgrade.headers["host"] = "station:8443";
        if (!origin.empty())
            upgrade.headers["origin"] = origin;
        return upgrade;
    };
    struct Case {
        const char* what;
        WebRequest upgrade;
        int status;
    };
    const Case cases[] = {
        {"no session", Upgrade({}), 401},
        {"a wrong session", Upgrade("not-a-session"), 401},
        {"a bearer session", Upgrade(session), 0},
        {"the cookie from the door's page", cookie("https://station:8443"), 0},
        {"the cookie from another site", cookie("https://elsewhere.example"), 403},
        {"the cookie without an Origin", cookie(""), 403},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Admit(c.upgrade), c.status) << c.what;
}

TEST_F(PanelFixture, WithoutTheStationsPanelsThePageAndTheSocketAreNotThere)
{
    api = std::make_unique<WebApi>(Context());
    const std::string session = LogIn("bob", "secret");
    EXPECT_EQ(Admit(Upgrade(session)), 404);
    EXPECT_EQ(Status(WebRequest{"GET", "/", {}, {}, {}, "10.0.0.2"}), 404);
}

// Panels are bounded from one address and in all; a closed panel's place, and that of an upgrade
// that never opened, is free again.
TEST_F(PanelFixture, PanelsAreBoundedPerAddressAndInAll)
{
    settings.sessions = 3;
    settings.sessionsPerAddress = 2;
    Restart();
    const std::string session = LogIn("Administrator", "root");
    PanelSocket sockets[4];
    auto first = Open(sockets[0], session, "10.0.0.2");
    ASSERT_TRUE(first);
    ASSERT_TRUE(Open(sockets[1], session, "10.0.0.2"));
    EXPECT_EQ(Admit(Upgrade(session, "10.0.0.2")), 503) << "a third from one address";
    ASSERT_TRUE(Open(sockets[2], session, "10.0.0.3"));
    EXPECT_EQ(Admit(Upgrade(session, "10.0.0.4")), 503) << "a fourth in all";

    Close(first);
    {
        std::optional<WebPanelGrant> unopened;
        ASSERT_EQ(Admit(Upgrade(session, "10.0.0.4"), &unopened), 0) << "the closed panel's place";
        EXPECT_EQ(Admit(Upgrade(session, "10.0.0.4")), 503) << "held by the upgrade";
    }
    EXPECT_TRUE(Open(sockets[3], session, "10.0.0.2")) << "the upgrade that never opened gave its place back";
}

TEST_F(PanelFixture, PanelNumbersAreNeverReused)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket a, b;
    auto first = Open(a, session);
    ASSERT_TRUE(first);
    const uint64_t number = first->Number();
    Close(first);
    auto second = Open(b, session);
    ASSERT_TRUE(second);
    EXPECT_NE(second->Number(), number);
    EXPECT_EQ(host.opened, (std::vector<uint64_t>{number, second->Number()}));
    EXPECT_EQ(host.closed, std::vector<uint64_t>{number});
    EXPECT_EQ(host.users.at(second->Number()), "bob");
}

// ---- Ends ---------------------------------------------------------------------------------------

// A panel ends with its web session, as the API's sockets do: the socket is closed and the
// station closes the panel.
TEST_F(PanelFixture, APanelEndsWithItsWebSession)
{
    struct Case {
        const char* what;
        std::function<void(PanelHarness&, const std::string& session)> end;
    };
    const Case cases[] = {
        {"logout",
         [](PanelHarness& h, const std::string& session) {
             h.Status(WebApiHarness::Bearer("POST", "/api/v1/logout", session));
         }},
        {"idle", [](PanelHarness& h, const std::string&) { h.Advance(h.idle + WebApiCore::IDLE_SWEEP * 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string session = LogIn("bob", "secret");
        PanelSocket socket;
        auto panel = Open(socket, session);
        ASSERT_TRUE(panel);
        c.end(*this, session);
        EXPECT_EQ(socket.closed, WebApiCore::CLOSE_SESSION_ENDED);
        Close(panel);  // the door's socket goes
        EXPECT_EQ(host.closed.back(), panel->Number());
    }
}

// The user's acts keep his session alive; the pictures he is sent and acknowledges do not.
TEST_F(PanelFixture, InputKeepsTheSessionAliveAcknowledgementsDoNot)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel);
    for (int minute = 0; minute < 40; minute += 10) {
        Advance(std::chrono::minutes(10));
        Text(panel, R"({"type":"input","events":[{"kind":"move","device":"mouse","pointer":1,"x":5,"y":5}]})");
    }
    EXPECT_FALSE(socket.closed) << "input every ten minutes";
    for (int minute = 0; minute < 40; minute += 10) {
        Advance(std::chrono::minutes(10));
        SendTiles(panel, {Tile(0, 0, uint64_t(minute + 1), qRgb(1, 2, 3))});
        Ack(panel, socket.frames.back().sequence);
    }
    EXPECT_EQ(socket.closed, WebApiCore::CLOSE_SESSION_ENDED) << "only pictures for forty minutes";
}

// The station's end of a panel tells the browser why and closes; whatever the station still sends
// to a closed panel goes nowhere.
TEST_F(PanelFixture, TheStationsEndClosesThePanelAndLaterCallsAreHarmless)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel);
    Sink(panel).End("the user's rights changed");
    Drain();
    ASSERT_EQ(socket.Types(), (std::vector<std::string>{"view", "end"}));
    EXPECT_EQ(socket.texts.back().value("reason").toString(), "the user's rights changed");
    EXPECT_TRUE(socket.closed);

    std::shared_ptr<WebPanelSink> sink = host.sinks.at(panel->Number());
    Close(panel);
    panel.reset();
    sink->View(WebPanelView{{}, 0, 10, 10});
    sink->Tiles({Tile(0, 0, 9, qRgb(9, 9, 9))});
    sink->Notice("late");
    sink->End("late");
    Drain();
    EXPECT_EQ(socket.texts.size(), 2u);
    EXPECT_TRUE(socket.frames.empty());
}

// ---- Pictures -----------------------------------------------------------------------------------

// The picture message: its rectangles where the station put them, compressed as the settings say
// (the exact pixels for PNG), its number acknowledged by the browser.
TEST_F(PanelFixture, TilesGoOutCompressedAsTheSettingsSay)
{
    struct Case {
        WebPanelSettings::Format setting;
        bool noise;
        WebPanelPart::Format sent;
    };
    const Case cases[] = {
        {WebPanelSettings::Format::Auto, false, WebPanelPart::Png},
        {WebPanelSettings::Format::Auto, true, WebPanelPart::WebP},
        {WebPanelSettings::Format::Png, true, WebPanelPart::Png},
    };
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp")) << "Qt's WebP plug-in is missing";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "png setting " << (c.setting == WebPanelSettings::Format::Png)
                                        << ", noise " << c.noise);
        settings.format = c.setting;
        Restart();
        const std::string session = LogIn("bob", "secret");
        PanelSocket socket;
        auto panel = Open(socket, session);
        ShowView(panel);
        const WebPanelTile tile = Tile(64, 64, 1, qRgb(200, 30, 40), c.noise, 48);
        SendTiles(panel, {tile});
        ASSERT_EQ(socket.frames.size(), 1u);
        ASSERT_EQ(socket.frames[0].parts.size(), 1u);
        const WebPanelPart& part = socket.frames[0].parts[0];
        EXPECT_EQ(part.format, c.sent);
        EXPECT_EQ(std::make_tuple(part.x, part.y, part.width, part.height), std::make_tuple(64, 64, 48, 48));
        const QImage back = Decoded(part);
        ASSERT_EQ(back.size(), QSize(48, 48));
        if (c.sent == WebPanelPart::Png) {
            EXPECT_EQ(back, tile.picture);
        }
    }
}

TEST_F(PanelFixture, TheViewGoesToTheBrowserAsText)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel, 2, 800, 600);
    ASSERT_EQ(socket.Types(), std::vector<std::string>{"view"});
    const QJsonObject view = socket.texts[0];
    EXPECT_EQ(view.value("active").toInt(), 2);
    EXPECT_EQ(view.value("width").toInt(), 800);
    EXPECT_EQ(view.value("height").toInt(), 600);
    const QJsonArray tabs = view.value("tabs").toArray();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[1].toObject().value("layer").toInt(), 2);
    EXPECT_EQ(tabs[1].toObject().value("name").toString(), "Hall");
    Sink(panel).Notice("This window opens only at the station.");
    Drain();
    EXPECT_EQ(socket.texts.back().value("text").toString(), "This window opens only at the station.");
}

// A browser that does not acknowledge gets two messages, then nothing; what changes meanwhile
// waits as the newest picture of each place and goes in one message once it acknowledges.
TEST_F(PanelFixture, UnacknowledgedPicturesHoldTheNextAndTheWaitingOnesMerge)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel);
    SendTiles(panel, {Tile(0, 0, 1, qRgb(1, 0, 0))});
    SendTiles(panel, {Tile(0, 0, 2, qRgb(2, 0, 0))});
    ASSERT_EQ(socket.frames.size(), 2u);
    for (uint64_t version = 3; version <= 40; ++version)
        SendTiles(panel, {Tile(0, 0, version, qRgb(int(version), 0, 0)), Tile(64, 0, version, qRgb(0, int(version), 0))});
    SendTiles(panel, {Tile(0, 0, 7, qRgb(7, 0, 0))});  // late: an older version of the place
    EXPECT_EQ(socket.frames.size(), 2u) << "two unacknowledged";

    Ack(panel, 77);  // no such message
    EXPECT_EQ(socket.frames.size(), 2u);
    Ack(panel, socket.frames[0].sequence);
    ASSERT_EQ(socket.frames.size(), 3u);
    const WebPanelFrame::Decoded& merged = socket.frames[2];
    ASSERT_EQ(merged.parts.size(), 2u);
    EXPECT_EQ(Decoded(merged.parts[0]).pixel(0, 0), qRgb(40, 0, 0));
    EXPECT_EQ(Decoded(merged.parts[1]).pixel(0, 0), qRgb(0, 40, 0));
    EXPECT_GT(merged.sequence, socket.frames[1].sequence);
}

// Once the browser has a place, only the region of it that changed goes; regions that wait while the
// browser is behind are joined, and a tile that is new to the browser goes whole.
TEST_F(PanelFixture, OnlyTheChangedPartOfAPlaceGoesAndWaitingPartsJoin)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel);
    const auto part = [](uint64_t version, QRect changed) {
        WebPanelTile tile = Tile(64, 0, version, qRgb(int(version), 0, 0), true);
        tile.changed = changed;
        return tile;
    };
    const auto sent = [&socket](size_t frame) {
        const WebPanelPart& p = socket.frames.at(frame).parts.at(0);
        return QRect(p.x, p.y, p.width, p.height);
    };
    SendTiles(panel, {part(1, QRect())});
    SendTiles(panel, {part(2, QRect(0, 0, 4, 4))});
    ASSERT_EQ(socket.frames.size(), 2u);
    EXPECT_EQ(sent(0), QRect(64, 0, 64, 64));
    EXPECT_EQ(sent(1), QRect(64, 0, 4, 4));
    const WebPanelTile latest = part(4, QRect(20, 5, 1, 1));
    SendTiles(panel, {part(3, QRect(10, 10, 2, 2)), latest});
    Ack(panel, socket.frames[0].sequence);
    ASSERT_EQ(socket.frames.size(), 3u);
    EXPECT_EQ(sent(2), QRect(64 + 10, 5, 11, 7));
    EXPECT_EQ(Decoded(socket.frames[2].parts[0]), latest.picture.copy(10, 5, 11, 7));

    SendTiles(panel, {part(5, QRect(1, 1, 1, 1)), part(6, QRect())});
    Ack(panel, socket.frames[2].sequence);
    ASSERT_EQ(socket.frames.size(), 4u);
    EXPECT_EQ(sent(3), QRect(64, 0, 64, 64)) << "joined with a whole tile, the whole tile";
}

// A drawing of up to 256 colours may go with a palette, never larger, its pixels exactly as they were.
TEST(WebPanelEncoder, FewColoursGoWithAPaletteAndKeepTheirPixels)
{
    WebPanelTile tile = Tile(0, 0, 1, qRgb(0, 0, 0));
    for (int i = 0; i < 64 * 64; ++i)
        tile.picture.setPixel(i % 64, i / 64, qRgb(i * 37 % 200, (i * 37 % 200) * 3 % 256, 255 - i * 37 % 200));
    const WebPanelPart few = WebPanelEncoder(WebPanelSettings::Format::Png).Encode(0, tile);
    EXPECT_EQ(Decoded(few).convertToFormat(QImage::Format_RGB32), tile.picture);
    const QImage rgb = tile.picture.convertToFormat(QImage::Format_RGB32);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    rgb.save(&buffer, "PNG");
    EXPECT_LE(few.bytes->size(), plain.size());
}

// A socket that holds many unwritten bytes gets nothing more until it wrote them.
TEST_F(PanelFixture, ASocketFullOfUnwrittenBytesWaits)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel);
    socket.queued = WebPanelSession::MAX_QUEUED_BYTES;
    SendTiles(panel, {Tile(0, 0, 1, qRgb(1, 0, 0))});
    Advance(WebPanelSession::RETRY * 3);
    EXPECT_TRUE(socket.frames.empty());
    socket.queued = 0;
    Advance(WebPanelSession::RETRY);
    EXPECT_EQ(socket.frames.size(), 1u);
}

// Another layer's view drops the tiles of the one before that still wait.
TEST_F(PanelFixture, ANewViewDropsTheWaitingTilesOfTheLayerBefore)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel, 0);
    SendTiles(panel, {Tile(0, 0, 1, qRgb(1, 0, 0))});
    SendTiles(panel, {Tile(0, 0, 2, qRgb(2, 0, 0))});
    SendTiles(panel, {Tile(0, 0, 3, qRgb(3, 0, 0)), Tile(64, 64, 3, qRgb(3, 0, 0))});
    ShowView(panel, 2);
    SendTiles(panel, {Tile(128, 0, 1, qRgb(0, 0, 9))});
    Ack(panel, socket.frames[0].sequence);
    Ack(panel, socket.frames[1].sequence);
    ASSERT_EQ(socket.frames.size(), 3u);
    ASSERT_EQ(socket.frames[2].parts.size(), 1u);
    EXPECT_EQ(socket.frames[2].parts[0].x, 128);
}

// A big change goes in messages of bounded size, each acknowledged in turn.
TEST_F(PanelFixture, ABigChangeIsSplitIntoBoundedMessages)
{
    settings.format = WebPanelSettings::Format::Png;
    Restart();
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    ShowView(panel, 0, 1024, 1024);
    std::vector<WebPanelTile> tiles;
    for (int y = 0; y < 1024; y += 64)
        for (int x = 0; x < 1024; x += 64)
            tiles.push_back(Tile(x, y, 1, 0, true));
    SendTiles(panel, tiles);
    size_t parts = 0;
    for (size_t next = 0; next < socket.frames.size(); ++next) {
        size_t bytes = 0;
        for (const WebPanelPart& part : socket.frames[next].parts)
            bytes += WebPanelFrame::Size(part);
        EXPECT_LT(bytes, WebPanelSession::MESSAGE_BYTES + 64 * 64 * 4 + 1024);
        parts += socket.frames[next].parts.size();
        Ack(panel, socket.frames[next].sequence);
    }
    EXPECT_GT(socket.frames.size(), 2u);
    EXPECT_EQ(parts, tiles.size());
}

// The same tile (layer, place, version and pixels) is compressed once for every panel.
TEST(WebPanelEncoder, CompressesATileOnceForEveryPanel)
{
    WebPanelEncoder encoder(WebPanelSettings::Format::Png);
    const WebPanelTile tile = Tile(0, 0, 1, qRgb(1, 2, 3));
    const WebPanelPart first = encoder.Encode(0, tile);
    EXPECT_EQ(encoder.Encode(0, tile).bytes, first.bytes);
    EXPECT_EQ(encoder.Compressions(), 1u);
    encoder.Encode(1, tile);
    EXPECT_EQ(encoder.Compressions(), 2u) << "another layer";
    encoder.Encode(0, Tile(0, 0, 2, qRgb(1, 2, 3)));
    EXPECT_EQ(encoder.Compressions(), 3u) << "a new version";
    const WebPanelPart other = encoder.Encode(0, Tile(0, 0, 2, qRgb(9, 9, 9)));
    EXPECT_EQ(encoder.Compressions(), 4u) << "the same version of other pixels (a project opened anew)";
    EXPECT_EQ(Decoded(other).pixel(0, 0), qRgb(9, 9, 9));
}

TEST(WebPanelFrame, ReadsBackWhatItWritesAndRefusesWhatIsCutShort)
{
    auto bytes = std::make_shared<const QByteArray>("abc");
    const std::vector<WebPanelPart> parts = {{1, 2, 3, 4, WebPanelPart::Png, bytes},
                                             {65535, 0, 64, 64, WebPanelPart::WebP, bytes}};
    const QByteArray message = WebPanelFrame::Encode(0xdeadbeef, parts);
    EXPECT_EQ(message.left(6), QByteArray("\xef\xbe\xad\xde\x02\x00", 6));
    const auto back = WebPanelFrame::Decode(message);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sequence, 0xdeadbeefu);
    ASSERT_EQ(back->parts.size(), 2u);
    EXPECT_EQ(back->parts[1].x, 65535);
    EXPECT_EQ(back->parts[1].format, WebPanelPart::WebP);
    EXPECT_EQ(*back->parts[1].bytes, "abc");
    EXPECT_FALSE(WebPanelFrame::Decode(message.chopped(1)));
    EXPECT_FALSE(WebPanelFrame::Decode(message + "x"));
}

// ---- The browser's messages ---------------------------------------------------------------------

// A message that does not read closes the panel with its reason; the station closes it too and is
// asked nothing else.
TEST_F(PanelFixture, AMessageThatDoesNotReadClosesThePanel)
{
    const std::string lot = [] {
        std::string events;
        for (size_t i = 0; i <= webpanel::MAX_EVENTS; ++i)
            events += std::string(i ? "," : "") + R"({"kind":"move","x":1,"y":1})";
        return R"({"type":"input","events":[)" + events + "]}";
    }();
    const std::string cases[] = {
        "not json",
        "[1,2]",
        R"({"type":"paint"})",
        R"({"type":"ack"})",
        R"({"type":"ack","seq":-1})",
        R"({"type":"ack","seq":1.5})",
        R"({"type":"layer","layer":"2"})",
        R"({"type":"input","events":{}})",
        R"({"type":"input","events":[{"kind":"fly","x":1,"y":1}]})",
        R"({"type":"input","events":[{"kind":"down","device":"glove","x":1,"y":1}]})",
        R"({"type":"input","events":[{"kind":"down"}]})",
        R"({"type":"input","events":[{"kind":"down","x":1e300,"y":1}]})",
        R"({"type":"input","events":[{"kind":"down","x":"1","y":1}]})",
        R"({"type":"input","events":[{"kind":"keydown"}]})",
        R"({"type":"input","events":[{"kind":"keydown","key":")" + std::string(40, 'a') + R"("}]})",
        R"({"type":"input","events":[{"kind":"down","x":1,"y":1,"button":99}]})",
        lot,
    };
    const std::string session = LogIn("bob", "secret");
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        PanelSocket socket;
        auto panel = Open(socket, session);
        ASSERT_TRUE(panel);
        Text(panel, text);
        EXPECT_EQ(socket.closed, WebPanelSession::CLOSE_BAD_MESSAGE);
        EXPECT_FALSE(socket.closeReason.empty());
        EXPECT_EQ(host.closed.back(), panel->Number());
        Text(panel, R"({"type":"layer","layer":1})");
        Close(panel);
    }
    EXPECT_TRUE(host.inputs.empty());
    EXPECT_TRUE(host.layers.empty());
}

TEST_F(PanelFixture, TabsAndInputReachTheStationForThePanel)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    Text(panel, R"({"type":"layer","layer":2})");
    Text(panel, R"({"type":"input","events":[
        {"kind":"down","device":"touch","pointer":7,"x":10.5,"y":20,"button":0,"buttons":1},
        {"kind":"up","device":"touch","pointer":7,"x":10.5,"y":20},
        {"kind":"wheel","x":3,"y":4,"dx":0,"dy":-120,"mods":2},
        {"kind":"keydown","key":"a","text":"a","mods":1},
        {"kind":"keyup","key":"a"}]})");
    EXPECT_EQ(host.layers, (std::vector<std::pair<uint64_t, int>>{{panel->Number(), 2}}));
    ASSERT_EQ(host.inputs.size(), 1u);
    const std::vector<WebPanelInput>& events = host.inputs[0].second;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, WebPanelInput::Kind::Down);
    EXPECT_EQ(events[0].device, WebPanelInput::Device::Touch);
    EXPECT_EQ(events[0].pointer, 7);
    EXPECT_EQ(events[0].x, 10.5);
    EXPECT_EQ(events[0].buttons, 1);
    EXPECT_EQ(events[2].deltaY, -120);
    EXPECT_EQ(events[2].modifiers, 2);
    EXPECT_EQ(events[3].key, "a");
    EXPECT_EQ(events[3].text, "a");
    EXPECT_EQ(events[4].kind, WebPanelInput::Kind::KeyUp);
}

// While the station has not taken a panel's input yet, what follows waits, a pointer's moves
// merged into its latest; the next goes once the station took the first.
TEST_F(PanelFixture, InputWaitsForTheStationWithMovesMerged)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    auto move = [](int pointer, int x) {
        return R"({"kind":"move","pointer":)" + std::to_string(pointer) + R"(,"x":)" + std::to_string(x) + R"(,"y":1})";
    };
    panel->OnText(R"({"type":"input","events":[)" + move(1, 1) + "]}");
    for (int x = 2; x <= 50; ++x)
        panel->OnText(R"({"type":"input","events":[)" + move(1, x) + "," + move(2, x) + "]}");
    Drain();
    ASSERT_EQ(host.inputs.size(), 2u);
    EXPECT_EQ(host.inputs[0].second.size(), 1u);
    const std::vector<WebPanelInput>& merged = host.inputs[1].second;
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(std::make_pair(merged[0].pointer, merged[0].x), std::make_pair(1, 50.0));
    EXPECT_EQ(std::make_pair(merged[1].pointer, merged[1].x), std::make_pair(2, 50.0));
}

// A tab chosen while input waits for the station comes after that input and before what follows:
// a tap after a tab acts on the new layer, a tap before it on the old one.
TEST_F(PanelFixture, ALayerChoiceKeepsItsPlaceAmongTheInput)
{
    const std::string session = LogIn("bob", "secret");
    PanelSocket socket;
    auto panel = Open(socket, session);
    auto tap = [](int x) {
        return R"({"type":"input","events":[{"kind":"down","pointer":1,"x":)" + std::to_string(x) +
               R"(,"y":1,"buttons":1},{"kind":"up","pointer":1,"x":)" + std::to_string(x) + R"(,"y":1}]})";
    };
    panel->OnText(tap(1));
    panel->OnText(tap(2));
    panel->OnText(R"({"type":"layer","layer":2})");
    panel->OnText(tap(3));
    panel->OnText(R"({"type":"layer","layer":0})");
    Drain();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"input at 1", "input at 1", "input at 2", "input at 2", "layer 2",
                                                    "input at 3", "input at 3", "layer 0"}));
}

// A flood is cut at the bound each second; a release passes only for what was pressed, and then
// always, so a flood never leaves a control held.
TEST(WebPanelInputGate, BoundsTheRateAndPassesOnlyReleasesOfWhatWasPressed)
{
    using Kind = WebPanelInput::Kind;
    WebPanelInputGate gate;
    const WebPanelInputGate::TimePoint start{std::chrono::hours(1)};
    auto event = [](Kind kind, int pointer, double x = 0, std::string key = {}) {
        WebPanelInput input;
        input.kind = kind;
        input.pointer = pointer;
        input.x = x;
        input.key = std::move(key);
        return input;
    };
    gate.Take({event(Kind::Up, 1), event(Kind::Cancel, 2), event(Kind::KeyUp, 0, 0, "a")}, start);
    EXPECT_TRUE(gate.Hand().empty()) << "releases of nothing pressed";

    std::vector<WebPanelInput> flood{event(Kind::Down, 1), event(Kind::KeyDown, 0, 0, "a")};
    for (int i = 0; i < 10000; ++i)
        flood.push_back(event(Kind::Wheel, 1, i));
    flood.push_back(event(Kind::Up, 1));
    flood.push_back(event(Kind::KeyUp, 0, 0, "a"));
    gate.Take(flood, start);
    std::vector<WebPanelInput> passed = gate.Hand();
    EXPECT_EQ(passed.size(), WebPanelInputGate::EVENTS_PER_SECOND + 2);
    EXPECT_EQ(passed.back().kind, Kind::KeyUp);
    EXPECT_EQ(passed[passed.size() - 2].kind, Kind::Up);

    gate.Take({event(Kind::Wheel, 1)}, start + std::chrono::milliseconds(999));
    EXPECT_TRUE(gate.Hand().empty()) << "the same second";
    gate.Take({event(Kind::Wheel, 1)}, start + std::chrono::seconds(1));
    EXPECT_EQ(gate.Hand().size(), 1u) << "the next second";

    gate.Take({event(Kind::Down, 3), event(Kind::Down, 3)}, start + std::chrono::seconds(2));
    EXPECT_EQ(gate.Hand().size(), 1u) << "a pointer pressed twice";
}

// ---- The page -----------------------------------------------------------------------------------

// The page's files are served without a session, the same for everyone: nothing of the project
// (its users, objects or layers) is in them.
TEST_F(PanelFixture, ThePagesFilesAreServedWithoutASessionAndHoldNoProjectData)
{
    struct Case {
        const char* path;
        const char* type;
        const char* holds;
    };
    const Case cases[] = {
        {"/", "text/html", "<canvas"},
        {"/panel.js", "text/javascript", "/api/v1/panel"},
        {"/panel.css", "text/css", ".canvas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<WebResponse> answer = Send(WebRequest{"GET", c.path, {}, {}, {}, "10.0.0.2"});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->contentType.rfind(c.type, 0), 0u) << answer->contentType;
        EXPECT_NE(answer->body.find(c.holds), std::string::npos);
        for (const char* secret : {"Lamp", "Heater", "bob", "Administrator", "secret", "Hall"})
            EXPECT_EQ(answer->body.find(secret), std::string::npos) << secret;
        const auto policy = std::find_if(answer->headers.begin(), answer->headers.end(),
                                         [](const auto& header) { return header.first == "Content-Security-Policy"; });
        ASSERT_NE(policy, answer->headers.end());
        EXPECT_NE(policy->second.find("frame-ancestors 'none'"), std::string::npos);
    }
    EXPECT_EQ(Status(WebRequest{"POST", "/", {}, {}, {}, "10.0.0.2"}), 405);
    EXPECT_EQ(Status(WebRequest{"GET", "/secret.js", {}, {}, {}, "10.0.0.2"}), 404);
}

}  // namespace

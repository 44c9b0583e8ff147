// panel_station ADDRESS PORT FOLDER: the web door with browser panels in front of a small station
// of its own, for the browser's tests before a real page stands behind it. Two layers ("Main",
// "Second") of a 640x400 page; a press on the button (40,60 to 240,140) turns it from blue to
// orange and back, a press on the dialog (300,60 to 500,140) answers with a notice. Users:
// Administrator (password "root", both layers) and bob ("secret", "Second" only). The door's
// certificate is made in FOLDER/Certificates. Prints "listening" once the door is open.

#include "../../services/FakeConsoleAccounts.h"

#include "CPeerGate.h"
#include "WebApiRoutes.h"
#include "WebCertificate.h"
#include "WebDoorThread.h"
#include "WebPanelHost.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// With 64-pixel tiles the 640x400 page splits into 10 columns and 7 rows, and the bottom row is 16
// pixels high (400 = 6 * 64 + 16).
constexpr int WIDTH = 640;
constexpr int HEIGHT = 400;
constexpr int TILE = 64;
// QRect takes x, y, width and height, so the button covers 40 to 239 across and 60 to 139 down.
const QRect BUTTON(40, 60, 200, 80);
const QRect DIALOG(300, 60, 200, 80);

class Station : public WebPanelHost {
public:
    void Open(uint64_t panel, const WebSocketGrant& grant, std::shared_ptr<WebPanelSink> sink) override
    {
        Session& session = m_sessions[panel];
        session.sink = std::move(sink);
        // Bit 0 stands for "Main" and bit 1 for "Second": Administrator gets both, and every other
        // user gets "Second" only.
        session.layers = grant.user == "Administrator" ? 0b11 : 0b10;
        // The session opens on the lowest layer its mask allows.
        session.layer = session.layers & 1 ? 0 : 1;
        Show(session);
    }
    void Close(uint64_t panel) override { m_sessions.erase(panel); }
    void SelectLayer(uint64_t panel, int layer) override
    {
        auto found = m_sessions.find(panel);
        // An unknown panel, a layer outside 0 and 1, or a layer the user was not granted is
        // ignored without an answer.
        if (found == m_sessions.end() || layer < 0 || layer > 1 || !(found->second.layers >> layer & 1))
            return;
        found->second.layer = layer;
        Show(found->second);
    }
    void Input(uint64_t panel, const std::vector<WebPanelInput>& inputs) override
    {
        auto found = m_sessions.find(panel);
        if (found == m_sessions.end())
            return;
        for (const WebPanelInput& input : inputs) {
            // Only a press of button 0 while the session shows "Main" does anything; every other
            // input is skipped.
            if (input.kind != WebPanelInput::Kind::Down || input.button != 0 || found->second.layer != 0)
                continue;
            const QPoint at(int(input.x), int(input.y));
            if (BUTTON.contains(at)) {
                // `m_pressed` is shared by all sessions, so a press from one panel changes the
                // button for every panel on "Main".
                m_pressed = !m_pressed;
                Changed(0);
            } else if (DIALOG.contains(at)) {
                // The notice goes only to the panel that pressed the dialog.
                found->second.sink->Notice("This window opens only at the station.");
            }
        }
    }

private:
    struct Session {
        std::shared_ptr<WebPanelSink> sink;
        uint32_t layers = 0;
        int layer = 0;
    };
    // Holds the picture last cut into tiles for a layer and one version counter per tile, keyed by
    // the tile's top left corner.
    struct Layer {
        QImage picture;
        std::map<std::pair<int, int>, uint64_t> versions;
    };

    QImage Draw(int layer) const
    {
        QImage picture(WIDTH, HEIGHT, QImage::Format_RGB32);
        picture.fill(layer == 0 ? QColor(240, 240, 240) : QColor(220, 240, 220));
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, WIDTH, 40), Qt::AlignCenter, layer == 0 ? "Main" : "Second");
        if (layer == 0) {
            painter.fillRect(BUTTON, m_pressed ? QColor(255, 140, 0) : QColor(30, 90, 200));
            painter.fillRect(DIALOG, QColor(120, 120, 120));
            painter.drawText(DIALOG, Qt::AlignCenter, "Dialog");
        } else {
            painter.fillRect(QRect(100, 200, 400, 100), QColor(20, 160, 60));
        }
        return picture;
    }

    // Draws the layer afresh and compares each tile with the kept picture: a changed tile, or any
    // tile on the first call, gets its version raised. With `all` set, unchanged tiles are sent
    // too at their current version, otherwise they are skipped.
    std::vector<WebPanelTile> Tiles(int layer, bool all)
    {
        Layer& kept = m_layers[layer];
        const QImage now = Draw(layer);
        std::vector<WebPanelTile> tiles;
        for (int y = 0; y < HEIGHT; y += TILE)
            for (int x = 0; x < WIDTH; x += TILE) {
                const QRect area(x, y, std::min(TILE, WIDTH - x), std::min(TILE, HEIGHT - y));
                const QImage part = now.copy(area);
                uint64_t& version = kept.versions[{x, y}];
                if (kept.picture.isNull() || kept.picture.copy(area) != part)
                    ++version;
                else if (!all)
                    continue;
                tiles.push_back(WebPanelTile{x, y, part, version});
            }
        // Storing the new picture makes the next call compare against what was just sent.
        kept.picture = now;
        return tiles;
    }

    // Sends the view first, with tabs only for granted layers, and then every tile of the
    // session's layer, so a panel that opens or switches layers starts from a full picture.
    void Show(Session& session)
    {
        WebPanelView view;
        for (int layer = 0; layer < 2; ++layer)
            if (session.layers >> layer & 1)
                view.tabs.push_back({layer, layer == 0 ? "Main" : "Second"});
        view.active = session.layer;
        view.width = WIDTH;
        view.height = HEIGHT;
        session.sink->View(view);
        session.sink->Tiles(Tiles(session.layer, true));
    }

    void Changed(int layer)
    {
        // The changed tiles are computed once and sent only to sessions on that layer; sessions
        // elsewhere get the whole layer through Show when they switch to it.
        const std::vector<WebPanelTile> tiles = Tiles(layer, false);
        for (auto& [panel, session] : m_sessions)
            if (session.layer == layer)
                session.sink->Tiles(tiles);
    }

    std::map<uint64_t, Session> m_sessions;
    std::map<int, Layer> m_layers;
    bool m_pressed = false;
};

}  // namespace

// Exits with 2 on wrong arguments, with 1 when the certificate or the door fails, and otherwise
// with whatever the Qt event loop returns.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: panel_station ADDRESS PORT FOLDER\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    FakeConsoleAccounts accounts;
    Station station;
    QObject window;
    WebCertificate certificate;
    // A non-empty string from Load is the reason it refused; the two empty arguments come before
    // the folder from the command line.
    if (std::string refused = certificate.Load({}, {}, argv[3]); !refused.empty()) {
        std::fprintf(stderr, "panel_station: %s\n", refused.c_str());
        return 1;
    }
    WebDoorThread door;
    const std::string failure = door.Open(
        [&](std::shared_ptr<WebDoorPost> post) {
            WebApiContext api;
            api.accounts = &accounts;
            api.panel = &station;
            // Queues the task on the thread of `window`, which is the main thread whose event loop
            // application.exec() runs.
            api.runOnWindow = [&window](WebApiContext::Task task) {
                QMetaObject::invokeMethod(&window, std::move(task), Qt::QueuedConnection);
            };
            // runOnDoor and runOnDoorAfter hand tasks back to the door through the post, the
            // second after the given delay.
            api.runOnDoor = [post](WebApiContext::Task task) { post->Run(std::move(task)); };
            api.runOnDoorAfter = [post](std::chrono::milliseconds delay, WebApiContext::Task task) {
                post->RunAfter(delay, std::move(task));
            };
            api.guard = std::make_shared<PasswordDoorGuard>();
            return std::make_shared<WebApiRoutes>(std::move(api));
        },
        QHostAddress(QString::fromLatin1(argv[1])), uint16_t(std::atoi(argv[2])), certificate.Configuration(),
        std::make_unique<CPeerGate>("web", *CAllowedPeers::Parse("")));
    if (!failure.empty()) {
        std::fprintf(stderr, "panel_station: %s\n", failure.c_str());
        return 1;
    }
    // The test reads this line from stdout; the flush sends it at once even when stdout is a pipe.
    std::printf("listening on %s:%u\n", argv[1], unsigned(door.Port()));
    std::fflush(stdout);
    return application.exec();
}

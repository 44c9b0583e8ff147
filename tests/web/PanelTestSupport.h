#pragma once
// The browser panels' door without a network: the web API's harness with a station that records
// what the door asks of it, and a panel socket that keeps its text and picture messages.

#include "../services/WebTestSupport.h"

#include "WebPanelFrame.h"
#include "WebPanelHost.h"

#include <QColor>
#include <QImage>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace paneltest {

using namespace webtest;

// A station that keeps what the door asked of it, and each panel's sink to answer through.
class FakePanelHost : public WebPanelHost {
public:
    void Open(uint64_t panel, const WebSocketGrant& grant, std::shared_ptr<WebPanelSink> sink) override
    {
        opened.push_back(panel);
        users[panel] = grant.user;
        sinks[panel] = std::move(sink);
    }
    void Close(uint64_t panel) override { closed.push_back(panel); }
    void SelectLayer(uint64_t panel, int layer) override
    {
        layers.push_back({panel, layer});
        calls.push_back("layer " + std::to_string(layer));
    }
    void Input(uint64_t panel, const std::vector<WebPanelInput>& events) override
    {
        inputs.push_back({panel, events});
        for (const WebPanelInput& event : events)
            calls.push_back("input at " + std::to_string(int(event.x)));
    }

    std::vector<uint64_t> opened;
    std::vector<uint64_t> closed;
    std::map<uint64_t, std::string> users;
    std::map<uint64_t, std::shared_ptr<WebPanelSink>> sinks;
    std::vector<std::pair<uint64_t, int>> layers;
    std::vector<std::pair<uint64_t, std::vector<WebPanelInput>>> inputs;
    std::vector<std::string> calls;  // layer choices and input events, in the order they came
};

// What a panel socket got.
struct PanelSocket {
    std::vector<QJsonObject> texts;
    std::vector<WebPanelFrame::Decoded> frames;
    std::optional<int> closed;
    std::string closeReason;
    size_t queued = 0;

    WebSocketLink Link()
    {
        return WebSocketLink{
            [this](std::string text) {
                texts.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object());
            },
            [this] { return queued; },
            [this](int code, std::string reason) {
                closed = code;
                closeReason = std::move(reason);
            },
            [this](std::string bytes) {
                std::optional<WebPanelFrame::Decoded> frame = WebPanelFrame::Decode(QByteArray::fromStdString(bytes));
                ASSERT_TRUE(frame) << "a picture message that does not read";
                frames.push_back(std::move(*frame));
            },
        };
    }
    std::vector<std::string> Types() const
    {
        std::vector<std::string> types;
        for (const QJsonObject& text : texts)
            types.push_back(text.value("type").toString().toStdString());
        return types;
    }
};

// A tile of one colour; one of many colours when `noise`.
inline WebPanelTile Tile(int x, int y, uint64_t version, QRgb colour, bool noise = false, int size = 64)
{
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(colour);
    // A photograph's grain: no two neighbours alike, no pattern a compression finds.
    uint32_t grain = uint32_t(x * 7919 + y * 104729 + int(version)) | 1;
    if (noise)
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column) {
                grain ^= grain << 13;
                grain ^= grain >> 17;
                grain ^= grain << 5;
                picture.setPixel(column, row, grain & 0xffffff);
            }
    return WebPanelTile{x, y, picture, version};
}

class PanelHarness : public WebApiHarness {
public:
    PanelHarness()
    {
        api = std::make_unique<WebApi>(PanelContext());
    }
    ~PanelHarness() override
    {
        panels.clear();
        api.reset();
        Drain();
    }

    WebApiContext PanelContext()
    {
        WebApiContext context = Context();
        context.panel = &host;
        context.panelSettings = settings;
        return context;
    }
    // Makes the API again, with `settings` as they are now.
    void Restart()
    {
        panels.clear();
        api = std::make_unique<WebApi>(PanelContext());
        Drain();
    }

    // A panel upgrade with a bearer session (or none), from `address`.
    static WebRequest Upgrade(const std::string& session, const std::string& address = "10.0.0.2")
    {
        WebRequest upgrade{"GET", "/api/v1/panel", {}, {}, {}, address};
        if (!session.empty())
            upgrade.headers["authorization"] = "Bearer " + session;
        return upgrade;
    }
    // The refusal's status, 0 when the upgrade is admitted (its grant is then kept in `grant`).
    int Admit(const WebRequest& upgrade, std::optional<WebPanelGrant>* grant = nullptr)
    {
        auto admitted = Api().AdmitPanel(upgrade);
        if (auto* refusal = std::get_if<WebResponse>(&admitted))
            return refusal->status;
        if (grant)
            *grant = std::get<WebPanelGrant>(std::move(admitted));
        return 0;
    }
    // A panel opened for the session; null when refused. The station has been told.
    std::shared_ptr<WebPanelSession> Open(PanelSocket& socket, const std::string& session,
                                          const std::string& address = "10.0.0.2")
    {
        std::optional<WebPanelGrant> grant;
        if (Admit(Upgrade(session, address), &grant) != 0)
            return nullptr;
        std::shared_ptr<WebPanelSession> panel = Api().OpenPanel(std::move(*grant), socket.Link());
        Drain();
        if (panel)
            panels.push_back(panel);
        return panel;
    }
    // Closes the panel's socket as the door does.
    void Close(const std::shared_ptr<WebPanelSession>& panel)
    {
        panel->Closed();
        std::erase(panels, panel);
        Drain();
    }
    WebPanelSink& Sink(const std::shared_ptr<WebPanelSession>& panel) { return *host.sinks.at(panel->Number()); }
    // The station shows `width` x `height` of layer `active` with two tabs.
    void ShowView(const std::shared_ptr<WebPanelSession>& panel, int active = 0, int width = 256, int height = 128)
    {
        Sink(panel).View(WebPanelView{{{0, "Main"}, {2, "Hall"}}, active, width, height});
        Drain();
    }
    void SendTiles(const std::shared_ptr<WebPanelSession>& panel, std::vector<WebPanelTile> tiles)
    {
        Sink(panel).Tiles(std::move(tiles));
        Drain();
    }
    void Text(const std::shared_ptr<WebPanelSession>& panel, const std::string& text)
    {
        panel->OnText(text);
        Drain();
    }
    void Ack(const std::shared_ptr<WebPanelSession>& panel, uint32_t sequence)
    {
        Text(panel, R"({"type":"ack","seq":)" + std::to_string(sequence) + "}");
    }

    FakePanelHost host;
    WebPanelSettings settings;
    std::vector<std::shared_ptr<WebPanelSession>> panels;  // open, as the door's sockets hold them
};

class PanelFixture : public ::testing::Test, public PanelHarness {};

}  // namespace paneltest

#pragma once
// The browser panels at the station: every panel session of the web door, its user's tabs and
// active layer, one picture per layer some session watches, and each session's input taken to the
// controls. A timer looks for changes every PERIOD while a session is open (a layer that stayed
// still, less often); the sessions on a layer share its picture and get its changed tiles; a still
// page sends nothing.
//
// Threads: the window thread only, as WebPanelHost says; the page, the users and the project are
// read there. Delivering input may run a nested event loop (a control's modal window, which the
// input's window guard closes): every session is looked up again after it, since the door may
// have closed it meanwhile, and a look of the timer never runs inside a delivery.

#include "WebPanelHost.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

class ConsoleAccounts;
class ConsoleProject;
class PanelCanvas;
class PanelInput;
class PanelPage;

class PanelStage : public WebPanelHost {
public:
    static constexpr std::chrono::milliseconds PERIOD{40};
    // The users' rights are looked at again once every this many looks (a second).
    static constexpr int LOOKS_PER_RIGHTS_CHECK = 25;
    // A layer still for this many looks has its windows looked at only every SLOW_LOOK-th look,
    // until something on it changes; what the page reports is drawn at the next look all the same.
    static constexpr int STILL_LOOKS = 25;
    static constexpr int SLOW_LOOK = 3;

    // `accounts` null: nobody's session opens; `project` null: every layer the page has counts.
    PanelStage(PanelPage& page, const ConsoleAccounts* accounts, const ConsoleProject* project);
    ~PanelStage() override;
    PanelStage(const PanelStage&) = delete;
    PanelStage& operator=(const PanelStage&) = delete;

    void Open(uint64_t panel, const WebSocketGrant& grant, std::shared_ptr<WebPanelSink> sink) override;
    void Close(uint64_t panel) override;
    void SelectLayer(uint64_t panel, int layer) override;
    void Input(uint64_t panel, const std::vector<WebPanelInput>& inputs) override;

    // One look, as the timer takes it: a replaced page starts every session afresh, the users'
    // rights are checked when their turn comes, and each watched layer's changed tiles go to the
    // sessions on it.
    void Look();
    size_t Sessions() const { return m_sessions.size(); }

private:
    struct Session;

    bool Admit(Session& session);
    void Show(Session& session, int layer);
    PanelCanvas& CanvasOf(int layer);
    void StartAfresh();
    void CheckRights();
    void SendChanges();
    void DropUnwatchedCanvases();
    uint32_t LayersOf(uint32_t userLayers) const;

    PanelPage& m_page;
    const ConsoleAccounts* m_accounts;
    const ConsoleProject* m_project;
    std::map<uint64_t, std::unique_ptr<Session>> m_sessions;
    std::map<int, std::unique_ptr<PanelCanvas>> m_canvases;
    std::map<int, int> m_stillLooks;  // by layer: looks in a row that found nothing
    uint64_t m_generation = 0;
    int m_looks = 0;
    int m_delivering = 0;
    QTimer m_timer;
};

#include "PanelStage.h"

#include "ConsoleAccounts.h"
#include "ConsoleProject.h"
#include "PanelCanvas.h"
#include "PanelInput.h"
#include "PanelPage.h"
#include "PanelTabs.h"
#include "WebCaller.h"

#include <algorithm>
#include <optional>

struct PanelStage::Session {
    WebSocketGrant grant;
    std::shared_ptr<WebPanelSink> sink;
    std::shared_ptr<PanelInput> input;
    uint32_t layers = 0;  // the user's layers the project has
    int layer = -1;       // the session's active layer
};

namespace {

constexpr const char* RIGHTS_GONE = "The user's rights at the station have changed.";

}  // namespace

PanelStage::PanelStage(PanelPage& page, const ConsoleAccounts* accounts, const ConsoleProject* project)
    : m_page(page), m_accounts(accounts), m_project(project), m_generation(page.Generation())
{
    m_timer.setInterval(PERIOD);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_page.SetChangeListener([this](const QRect& area) {
        for (auto& [layer, canvas] : m_canvases)
            canvas->Invalidate(area);
    });
}

PanelStage::~PanelStage()
{
    m_page.SetChangeListener({});
}

uint32_t PanelStage::LayersOf(uint32_t userLayers) const
{
    return m_project ? userLayers & m_project->LayerNumbers() : userLayers;
}

void PanelStage::Open(uint64_t panel, const WebSocketGrant& grant, std::shared_ptr<WebPanelSink> sink)
{
    auto session = std::make_unique<Session>();
    session->grant = grant;
    session->sink = std::move(sink);
    session->input = std::make_shared<PanelInput>(m_page);
    if (!Admit(*session)) {
        session->sink->End(RIGHTS_GONE);
        return;
    }
    Session& opened = *(m_sessions[panel] = std::move(session));
    Show(opened, PanelFirstTab(m_page.Layers(), opened.layers));
    if (!m_timer.isActive())
        m_timer.start();
}

void PanelStage::Close(uint64_t panel)
{
    m_sessions.erase(panel);
    if (m_sessions.empty())
        m_timer.stop();
}

void PanelStage::SelectLayer(uint64_t panel, int layer)
{
    const auto found = m_sessions.find(panel);
    if (found == m_sessions.end() || !PanelHasTab(m_page.Layers(), found->second->layers, layer))
        return;
    Show(*found->second, layer);
}

void PanelStage::Input(uint64_t panel, const std::vector<WebPanelInput>& inputs)
{
    for (const WebPanelInput& input : inputs) {
        auto found = m_sessions.find(panel);
        if (found == m_sessions.end())
            return;
        // The session may go while a control's window is being closed: hold what is delivered.
        const std::shared_ptr<PanelInput> deliverer = found->second->input;
        const int layer = found->second->layer;
        const uint32_t layers = found->second->layers;
        ++m_delivering;
        const PanelInput::Outcome outcome = deliverer->Deliver(input, layer, layers);
        --m_delivering;
        found = m_sessions.find(panel);
        if (found == m_sessions.end())
            return;
        Session& session = *found->second;
        for (const std::string& notice : outcome.notices)
            session.sink->Notice(notice);
        if (outcome.layer && *outcome.layer != session.layer &&
            PanelHasTab(m_page.Layers(), session.layers, *outcome.layer))
            Show(session, *outcome.layer);
    }
}

// The user as he stands now, and his layers; false once he lost his place.
bool PanelStage::Admit(Session& session)
{
    const std::optional<ConsoleUser> user = WebCurrentUser(m_accounts, session.grant);
    if (!user)
        return false;
    session.layers = LayersOf(user->layers);
    return true;
}

// The session's tabs and `layer` active (-1: none), then every tile of that layer.
void PanelStage::Show(Session& session, int layer)
{
    session.layer = layer;
    session.input->Reset();
    WebPanelView view;
    view.tabs = PanelTabsOf(m_page.Layers(), session.layers);
    view.active = layer;
    view.width = m_page.Size().width();
    view.height = m_page.Size().height();
    session.sink->View(view);
    if (layer >= 0)
        session.sink->Tiles(CanvasOf(layer).All());
    DropUnwatchedCanvases();
}

PanelCanvas& PanelStage::CanvasOf(int layer)
{
    std::unique_ptr<PanelCanvas>& canvas = m_canvases[layer];
    if (!canvas) {
        canvas = std::make_unique<PanelCanvas>(m_page, layer);
        canvas->Refresh();  // drawn whole once; what follows are changes
    }
    return *canvas;
}

void PanelStage::Look()
{
    // A control's modal window closing under a delivery runs the loop: the look waits for the next turn.
    if (m_delivering)
        return;
    if (m_page.Generation() != m_generation)
        StartAfresh();
    else if (++m_looks % LOOKS_PER_RIGHTS_CHECK == 0)
        CheckRights();
    SendChanges();
}

// A project opened or closed: every picture is new, every session shown its tabs again.
void PanelStage::StartAfresh()
{
    m_generation = m_page.Generation();
    m_canvases.clear();
    m_stillLooks.clear();
    CheckRights();
}

// Sessions whose user lost his place end; the others keep their layer while they still have it,
// else go to their first tab, and are shown their tabs again when these changed.
void PanelStage::CheckRights()
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        Session& session = *it->second;
        const uint32_t before = session.layers;
        if (!Admit(session)) {
            session.sink->End(RIGHTS_GONE);
            it = m_sessions.erase(it);
            continue;
        }
        const std::vector<PanelLayer> layers = m_page.Layers();
        const int first = PanelFirstTab(layers, session.layers);
        const bool kept = session.layer < 0 ? first < 0 : PanelHasTab(layers, session.layers, session.layer);
        const bool drawn = session.layer < 0 || m_canvases.count(session.layer);
        if (!kept || before != session.layers || !drawn)
            Show(session, kept ? session.layer : first);
        ++it;
    }
    if (m_sessions.empty())
        m_timer.stop();
}

void PanelStage::SendChanges()
{
    for (auto& [layer, canvas] : m_canvases) {
        int& still = m_stillLooks[layer];
        if (still >= STILL_LOOKS && !canvas->Marked() && m_looks % SLOW_LOOK != 0)
            continue;
        std::vector<WebPanelTile> tiles = canvas->Refresh();
        still = tiles.empty() ? still + 1 : 0;
        if (tiles.empty())
            continue;
        for (auto& [panel, session] : m_sessions)
            if (session->layer == layer)
                session->sink->Tiles(tiles);
    }
}

void PanelStage::DropUnwatchedCanvases()
{
    for (auto it = m_canvases.begin(); it != m_canvases.end();) {
        const int layer = it->first;
        const bool watched = std::any_of(m_sessions.begin(), m_sessions.end(),
                                         [layer](const auto& entry) { return entry.second->layer == layer; });
        if (!watched)
            m_stillLooks.erase(layer);
        it = watched ? std::next(it) : m_canvases.erase(it);
    }
}

/*
 * Gives placed objects their default operations. Each one does nothing except OpenLink, which
 * hands a non-empty link to xdg-open. All objects share one command runner, which is created on
 * first use unless SetLinkRunner has installed one.
 */
#include "CPlacedObject.h"

#include "CCommandRunner.h"
#include "basalt.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_runnerMutex;
std::shared_ptr<CCommandRunner> g_linkRunner;

std::shared_ptr<CCommandRunner> LinkRunner()
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    // The runner is created lazily under the lock, so the system's runner is made only when no
    // runner was set before the first OpenLink.
    if (!g_linkRunner)
        g_linkRunner = CreateCommandRunner();
    return g_linkRunner;
}

// An address ("http://...") is opened as it stands; anything else is a path in Windows form.
std::string LinkTarget(const std::string& link)
{
    return link.find("://") != std::string::npos ? link : a_MapPath(link);
}

} // namespace

void CDrawable::Draw(QPainter&, const RECT&) {}

void CPlacedObject::Delete() {}

void CPlacedObject::ShowPropertyDialog() {}

void CPlacedObject::EditCaption() {}

void CPlacedObject::OpenLink()
{
    if (m_link.empty())
        return;
    CommandRequest request;
    request.argv = {"xdg-open", LinkTarget(m_link)};
    const CommandResult result = LinkRunner()->Run(request);
    // Only a failure to start is traced; an opener that starts and then fails is not reported
    // here.
    if (result.status == CommandResult::Status::NotStarted)
        TRACE("Link %s can not be opened: %s\n", m_link.c_str(), strerror(result.error));
}

void CPlacedObject::SetLinkRunner(std::shared_ptr<CCommandRunner> runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_linkRunner = std::move(runner);
}

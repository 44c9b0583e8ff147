/*
 * Records each request under one mutex and answers Run from a queue of scripted results, falling
 * back to a default once the queue is empty. Tests line results up with PushResult before the code
 * under test runs, then inspect Requests, Commands or Count.
 */
#include "CFakeCommandRunner.h"

CommandResult CFakeCommandRunner::Run(const CommandRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(request);
    // The request is recorded before this check, so Count includes calls that got the default.
    if (m_results.empty())
        return m_default;
    CommandResult result = m_results.front();
    m_results.pop_front();
    return result;
}

void CFakeCommandRunner::PushResult(const CommandResult& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.push_back(result);
}

void CFakeCommandRunner::SetDefaultResult(const CommandResult& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default = result;
}

std::vector<CommandRequest> CFakeCommandRunner::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::vector<std::string>> CFakeCommandRunner::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::vector<std::string>> commands;
    for (const CommandRequest& request : m_requests)
        commands.push_back(request.argv);
    return commands;
}

size_t CFakeCommandRunner::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void CFakeCommandRunner::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded requests and unused queued results go, but the default set by SetDefaultResult
    // stays.
    m_requests.clear();
    m_results.clear();
}

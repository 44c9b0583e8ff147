#pragma once
// A command runner for tests: starts nothing, records every request and answers with results
// the test lined up (exit code 0 when none is left).

#include "CCommandRunner.h"

#include <deque>
#include <mutex>

class BASALT_EXPORT CFakeCommandRunner : public CCommandRunner {
public:
    CommandResult Run(const CommandRequest& request) override;

    // Answers the next Run with this result; results are used in the order given.
    void PushResult(const CommandResult& result);
    void SetDefaultResult(const CommandResult& result);
    std::vector<CommandRequest> Requests() const;
    // The argument vectors of every Run so far, in order.
    std::vector<std::vector<std::string>> Commands() const;
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<CommandRequest> m_requests;
    std::deque<CommandResult> m_results;
    CommandResult m_default = CommandResult::Exit(0);
};

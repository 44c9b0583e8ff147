/*
 * Runs one outside program on the job's worker thread: the program path is resolved, the time
 * limit is read from settings, and the worker's stop signal is passed as the launcher's cancel
 * handle, so Cancel ends the wait; the result then goes to the callback.
 */
#include "CCommandJob.h"

#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "basalt.h"

namespace {

// Keeps the setting's fallback equal to the constant used when the stored value is unusable.
static_assert(KeloSupportSettings::COMMAND_TIME_LIMIT.FallbackNumber() == kCommandTimeLimitMs);

int TimeLimit()
{
    const int ms = CSettingsProfile::ReadNumber(KeloSupportSettings::COMMAND_TIME_LIMIT);
    // A stored 0 or negative value gives kCommandTimeLimitMs.
    return ms > 0 ? ms : kCommandTimeLimitMs;
}

}  // namespace

CCommandJob::CCommandJob(std::vector<std::string> argv, Done done)
{
    m_worker.Start([this, argv = std::move(argv), done = std::move(done)]() mutable {
        Run(std::move(argv), std::move(done));
    });
}

CCommandJob::~CCommandJob() { m_worker.Stop(); }

void CCommandJob::Cancel() { m_worker.RequestStop(); }

void CCommandJob::Run(std::vector<std::string> argv, Done done)
{
    // A relative program path ("Scripts/check.sh") is taken below the program folder.
    if (!argv.empty() && argv[0].find('/') != std::string::npos && argv[0].front() != '/')
        argv[0] = a_MapPath(argv[0]);
    CommandRequest request;
    request.argv = std::move(argv);
    request.waitMs = TimeLimit();
    request.cancelFd = m_worker.StopFd();
    request.collectOutput = true;
    CommandResult result = CreateCommandRunner()->Run(request);
    m_worker.EndedByStop();
    if (result.status == CommandResult::Status::NotStarted)
        TRACE("%s: not started (%d)\n", request.argv.empty() ? "" : request.argv[0].c_str(), result.error);
    else
        TRACE("GetExitCodeProcess %d\n", result.exitCode);
    done(std::move(result));
    // Set only after done returns, so a true IsFinished means the callback is over.
    m_finished = true;
}

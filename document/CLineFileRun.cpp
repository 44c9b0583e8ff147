#include "CLineFileRun.h"

#include "basalt.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using FileId = std::pair<dev_t, ino_t>;

enum class Rule { Runs, Unknown, BeingRun, NestedTooDeep, TooManyRuns };

// The files being run, outermost first; how many the line that started them has run, and which
// refusals it has traced.
struct Runs {
    std::vector<FileId> running;
    int started = 0;
    std::set<std::pair<FileId, Rule>> traced;
};

Runs s_runs;

Rule RuleFor(const FileId& file)
{
    if (std::find(s_runs.running.begin(), s_runs.running.end(), file) != s_runs.running.end())
        return Rule::BeingRun;
    if (int(s_runs.running.size()) >= CLineFileRun::NESTING_LIMIT)
        return Rule::NestedTooDeep;
    if (s_runs.started >= CLineFileRun::RUN_LIMIT)
        return Rule::TooManyRuns;
    return Rule::Runs;
}

std::string Why(Rule rule)
{
    switch (rule) {
    case Rule::Unknown:
        return "its file status can not be read";
    case Rule::BeingRun:
        return "it is being run already";
    case Rule::NestedTooDeep:
        return "files nested deeper than " + std::to_string(CLineFileRun::NESTING_LIMIT);
    case Rule::TooManyRuns:
        return "one line runs at most " + std::to_string(CLineFileRun::RUN_LIMIT) + " files";
    default:
        return {};
    }
}

}  // namespace

CLineFileRun::CLineFileRun(int fd, const char* keyword, const std::string& path, HWND traceWindow)
{
    if (s_runs.running.empty()) {  // the first file of a new line
        s_runs.started = 0;
        s_runs.traced.clear();
    }
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    const FileId file{st.st_dev, st.st_ino};
    const Rule rule = known ? RuleFor(file) : Rule::Unknown;
    m_refused = rule != Rule::Runs;
    if (!m_refused) {
        s_runs.running.push_back(file);
        ++s_runs.started;
    } else if (s_runs.traced.insert({file, rule}).second) {
        EDITTRACE(traceWindow, "%s: %s not run: %s", keyword, path.c_str(), Why(rule).c_str());
    }
}

CLineFileRun::~CLineFileRun()
{
    if (!m_refused)
        s_runs.running.pop_back();
}

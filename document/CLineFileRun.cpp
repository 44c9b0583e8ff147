#include "CLineFileRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using FileId = std::pair<dev_t, ino_t>;

// The files being run, outermost first, and how many the line that started them has run.
struct Runs {
    std::vector<FileId> running;
    int started = 0;
};

Runs s_runs;

std::string RefusalOf(const FileId& file)
{
    if (std::find(s_runs.running.begin(), s_runs.running.end(), file) != s_runs.running.end())
        return "it is being run already";
    if (int(s_runs.running.size()) >= CLineFileRun::NESTING_LIMIT)
        return "files nested deeper than " + std::to_string(CLineFileRun::NESTING_LIMIT);
    if (s_runs.started >= CLineFileRun::RUN_LIMIT)
        return "one line runs at most " + std::to_string(CLineFileRun::RUN_LIMIT) + " files";
    return {};
}

}  // namespace

CLineFileRun::CLineFileRun(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        m_refusal = "its identity can not be read";
        return;
    }
    if (s_runs.running.empty())
        s_runs.started = 0;  // the first file of a new line
    const FileId file{st.st_dev, st.st_ino};
    m_refusal = RefusalOf(file);
    if (!m_refusal.empty())
        return;
    s_runs.running.push_back(file);
    ++s_runs.started;
}

CLineFileRun::~CLineFileRun()
{
    if (m_refusal.empty())
        s_runs.running.pop_back();
}

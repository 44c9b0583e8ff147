/*
 * Keeps one shared record of the runs started by the current line: the stack of file identities
 * being run, how many runs started, and the bytes and line ends read. The constructor resets the
 * record when no run is open, checks the rules against the descriptor's identity and size, and
 * pushes the file when it runs; the destructor pops it, so runs must end in reverse order of their
 * start. Each block read through Source() is charged to the same record, so nested runs share one
 * budget.
 */
#include "CLineFileRun.h"

#include "ReadSome.h"
#include "basalt.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

namespace {

using FileId = std::pair<dev_t, ino_t>;

enum class Rule { Runs, Unknown, BeingRun, NestedTooDeep, TooManyRuns, TooManyBytes, TooManyLines };

// The bounds of bytes and lines are traced once for the line, whichever file meets them.
constexpr FileId ANY_FILE{0, 0};

// The files being run, outermost first; how many files the line that started them has run, how
// many bytes and line ends they have read, and which refusals it has traced.
struct Runs {
    std::vector<FileId> running;
    int started = 0;
    uint64_t read = 0;
    uint64_t lines = 0;
    std::set<std::pair<FileId, Rule>> traced;
};

Runs s_runs;
uint64_t s_readLimit = CLineFileRun::READ_LIMIT;
uint64_t s_lineLimit = CLineFileRun::LINE_LIMIT;

// What remains of the byte budget; 0 once the bytes read reach the limit, also when the limit was
// lowered below them.
uint64_t BytesLeft()
{
    return s_readLimit - std::min(s_runs.read, s_readLimit);
}

// The first matching rule in this order is reported, so a file already running and too large is
// traced as being run.
Rule RuleFor(const FileId& file, uint64_t size)
{
    if (std::find(s_runs.running.begin(), s_runs.running.end(), file) != s_runs.running.end())
        return Rule::BeingRun;
    if (int(s_runs.running.size()) >= CLineFileRun::NESTING_LIMIT)
        return Rule::NestedTooDeep;
    if (s_runs.started >= CLineFileRun::RUN_LIMIT)
        return Rule::TooManyRuns;
    if (size > BytesLeft())
        return Rule::TooManyBytes;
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
    case Rule::TooManyBytes:
        return "one line runs at most " + std::to_string(s_readLimit) + " bytes of files";
    case Rule::TooManyLines:
        return "one line runs at most " + std::to_string(s_lineLimit) + " lines of files";
    default:
        return {};
    }
}

// Whether the line has not traced this refusal yet (and now counts it as traced).
bool FirstTime(const FileId& file, Rule rule)
{
    // The byte and line bounds are keyed on ANY_FILE, so each is traced once per line whichever
    // file meets it.
    const bool perLine = rule == Rule::TooManyBytes || rule == Rule::TooManyLines;
    return s_runs.traced.insert({perLine ? ANY_FILE : file, rule}).second;
}

}  // namespace

uint64_t CLineFileRun::SetReadLimit(uint64_t bytes)
{
    return std::exchange(s_readLimit, bytes);
}

uint64_t CLineFileRun::SetLineLimit(uint64_t lines)
{
    return std::exchange(s_lineLimit, lines);
}

CLineFileRun::CLineFileRun(int fd, const char* keyword, const std::string& path, HWND traceWindow)
    : m_fd(fd), m_keyword(keyword), m_path(path), m_traceWindow(traceWindow)
{
    // With no run open, this file starts a new line's budget and traced set.
    if (s_runs.running.empty()) {  // the first file of a new line
        s_runs.started = 0;
        s_runs.read = 0;
        s_runs.lines = 0;
        s_runs.traced.clear();
    }
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    const FileId file{st.st_dev, st.st_ino};
    // A negative size counts as 0; a file reporting 0, such as one of /proc, passes the size check
    // and is cut by Source() instead.
    const Rule rule = known ? RuleFor(file, uint64_t(std::max<off_t>(st.st_size, 0))) : Rule::Unknown;
    m_refused = rule != Rule::Runs;
    if (!m_refused) {
        // Only a run that is not refused is pushed, and only it is popped by the destructor.
        s_runs.running.push_back(file);
        ++s_runs.started;
    } else if (FirstTime(file, rule)) {
        EDITTRACE(traceWindow, "%s: %s not run: %s", keyword, path.c_str(), Why(rule).c_str());
    }
}

CLineFileRun::~CLineFileRun()
{
    if (!m_refused)
        s_runs.running.pop_back();
}

CBoundedRead::Source CLineFileRun::Source() const
{
    return [this](char* buffer, size_t size) -> ssize_t {
        // Taken before the block is counted: with 100 bytes left, a 150-byte block is cut, while a
        // 100-byte block passes and leaves 0, so the next non-empty block is cut.
        const uint64_t left = BytesLeft();
        const ssize_t got = ReadSome(m_fd, buffer, size);
        if (got <= 0)
            return got;
        s_runs.read += uint64_t(got);
        // Line ends are counted across every run of the line, including this block, before the
        // bound is checked.
        s_runs.lines += uint64_t(std::count(buffer, buffer + got, '\n'));
        const Rule rule = uint64_t(got) > left            ? Rule::TooManyBytes
                          : s_runs.lines > s_lineLimit ? Rule::TooManyLines
                                                       : Rule::Runs;
        if (rule == Rule::Runs)
            return got;
        if (FirstTime(ANY_FILE, rule))
            EDITTRACE(m_traceWindow, "%s: %s cut: %s", m_keyword, m_path.c_str(), Why(rule).c_str());
        // The block is withheld and reads as an error, so the reader stops there.
        errno = EFBIG;
        return -1;
    };
}

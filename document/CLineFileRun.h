#pragma once
// One run of a file of keyword lines that a line names (`file`, `script`, `newobject`,
// `newusercontrol`). Such a file may name others and itself, any number of times, so every run
// of the four keywords is held to the same rules: a file being run is not run again inside
// itself, runs nest no deeper than NESTING_LIMIT, and the files that one line runs, directly or
// through the files it runs, are at most RUN_LIMIT in all (docs/decisions.md gives its reason).
// A file is known by the device and inode of its open descriptor, so another name for it (a
// link, "..", another spelling) does not run it again either. A refusal is traced the first time
// the line meets it for that file, not at each of its many repeats. The runs are the
// user-interface thread's, where lines run.

#include "wintypes.h"

#include <string>

class CLineFileRun {
public:
    static constexpr int NESTING_LIMIT = 16;
    static constexpr int RUN_LIMIT = 256;

    // Counts the file open on `fd` as being run while this lives, unless a rule refuses it; a
    // refusal goes to `traceWindow` as "<keyword>: <path> not run: <why>".
    CLineFileRun(int fd, const char* keyword, const std::string& path, HWND traceWindow);
    ~CLineFileRun();
    CLineFileRun(const CLineFileRun&) = delete;
    CLineFileRun& operator=(const CLineFileRun&) = delete;

    bool Refused() const { return m_refused; }

private:
    bool m_refused = false;
};

#pragma once
// One run of a file of keyword lines that a line names (`file`, `script`, `newobject`,
// `newusercontrol`). Such a file may name others and itself, any number of times, so every run
// of the four keywords is held to the same rules: a file being run is not run again inside
// itself, runs nest no deeper than NESTING_LIMIT, and the files that one line runs, directly or
// through the files it runs, are at most RUN_LIMIT in all (docs/decisions.md gives its reason).
// A file is known by the device and inode of its open descriptor, so another name for it (a
// link, "..", another spelling) does not run it again either. The runs are the user-interface
// thread's, where lines run.

#include <string>

class CLineFileRun {
public:
    static constexpr int NESTING_LIMIT = 16;
    static constexpr int RUN_LIMIT = 256;

    // Counts the file open on `fd` as being run while this lives, unless a rule refuses it.
    explicit CLineFileRun(int fd);
    ~CLineFileRun();
    CLineFileRun(const CLineFileRun&) = delete;
    CLineFileRun& operator=(const CLineFileRun&) = delete;

    // Empty when the file runs; otherwise why it does not, for the caller's trace.
    const std::string& Refusal() const { return m_refusal; }

private:
    std::string m_refusal;
};

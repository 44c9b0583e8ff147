#pragma once
// One run of a file of keyword lines that a line names (`file`, `script`, `newobject`,
// `newusercontrol`). Such a file may name others and itself, any number of times, so every run
// of the four keywords is held to the same rules: a file being run is not run again inside
// itself, runs nest no deeper than NESTING_LIMIT, and the files that one line runs, directly or
// through the files it runs, are at most RUN_LIMIT in all and hold at most READ_LIMIT bytes and
// LINE_LIMIT lines in all (docs/decisions.md gives their reasons). The bytes and lines are the
// line's budget, shared by all its nested runs: a file larger than what is left is not run, and a
// file read through Source() is cut where its reading passes either (a file of /proc says it is
// empty; a file's lines are known only as it is read).
// A file is known by the device and inode of its open descriptor, so another name for it (a
// link, "..", another spelling) does not run it again either. A refusal is traced the first time
// the line meets it for that file, not at each of its many repeats; the bytes' bound is traced
// once for the line. The runs are the user-interface thread's, where lines run.

#include "CBoundedRead.h"
#include "wintypes.h"

#include <cstdint>
#include <string>

class CLineFileRun {
public:
    static constexpr int NESTING_LIMIT = 16;
    static constexpr int RUN_LIMIT = 256;
    static constexpr uint64_t READ_LIMIT = uint64_t(32) << 20;
    static constexpr uint64_t LINE_LIMIT = 100000;

    // Sets the bytes that one line's runs may read in all (READ_LIMIT unless set); the previous.
    static uint64_t SetReadLimit(uint64_t bytes);
    // Sets the lines that one line's runs may read in all (LINE_LIMIT unless set); the previous.
    static uint64_t SetLineLimit(uint64_t lines);

    // Counts the file open on `fd` as being run while this lives, unless a rule refuses it; a
    // refusal goes to `traceWindow` as "<keyword>: <path> not run: <why>".
    CLineFileRun(int fd, const char* keyword, const std::string& path, HWND traceWindow);
    ~CLineFileRun();
    CLineFileRun(const CLineFileRun&) = delete;
    CLineFileRun& operator=(const CLineFileRun&) = delete;

    bool Refused() const { return m_refused; }

    // The file's bytes from where its descriptor stands, each block's bytes and line ends counted
    // against what the line may read; the block that passes either bound is not handed out but
    // reads as an error (EFBIG), traced as "<keyword>: <path> cut: <why>". Used while this lives.
    CBoundedRead::Source Source() const;

private:
    int m_fd;
    const char* m_keyword;
    std::string m_path;
    HWND m_traceWindow;
    bool m_refused = false;
};

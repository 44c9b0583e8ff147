#pragma once
// The three readers of a project's keyword lines: a plain text file, the first entry of a zip
// archive and a bzip2 stream. Each hands every line (without its LF) to the line sink; a line
// longer than 4,095 characters arrives as several pieces. The caller executes the lines (the
// root object's LoadLine) and shows the progress.

#include "CBoundedRead.h"
#include "CLineAssembler.h"

#include <cstdint>
#include <functional>
#include <string>

class CProjectReader {
public:
    using LineSink = CLineAssembler::LineSink;
    // Position and range of the reading (bytes of the file or of the unpacked entry).
    using ProgressSink = std::function<void(uint64_t position, uint64_t range)>;

    enum Result : int {
        LoadedToEnd = 1,
        NotThisKind = -1,  // the file cannot be read as that kind (or not opened at all)
        Damaged = -2,      // it is that kind but broken: the lines before the damage were given
    };

    explicit CProjectReader(LineSink line, ProgressSink progress = {});

    // Paths in either form ("Temp\main.pn" below the program folder, or a file-system path).
    int LoadTextFile(const std::string& path) const;
    // The plain text file open on `fd`, from where the descriptor stands; `path` names it. Its
    // bytes come from `source` when one is given (a reading that counts them), else from `fd`.
    int LoadTextFrom(int fd, const std::string& path, const CBoundedRead::Source& source = {}) const;
    int LoadZipStream(const std::string& path) const;
    int LoadBz2Stream(const std::string& path) const;

private:
    void Progress(uint64_t position, uint64_t range) const;

    LineSink m_line;
    ProgressSink m_progress;
};

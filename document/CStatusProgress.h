#pragma once
// The progress of a long document operation (reading, saving, emptying) in the frame's status
// bar: shown at the first position, moved only when the percentage changes, so that a project of
// many objects costs at most a hundred updates, and removed when the display goes.

#include <cstdint>
#include <string>

class CDocumentFrame;

class CStatusProgress {
public:
    // Without a frame nothing is shown.
    CStatusProgress(CDocumentFrame* frame, std::string label);
    ~CStatusProgress();
    CStatusProgress(const CStatusProgress&) = delete;
    CStatusProgress& operator=(const CStatusProgress&) = delete;

    // `position` of `range`; a range of 0 shows an empty bar.
    void SetPos(uint64_t position, uint64_t range);

private:
    CDocumentFrame* m_frame;
    std::string m_label;
    int m_percent = -1;
};

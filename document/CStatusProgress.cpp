/*
 * Shows a labelled percentage in the frame's status bar and hides it when the object goes.
 */
#include "CStatusProgress.h"

#include "CDocumentFrame.h"

#include <algorithm>
#include <utility>

CStatusProgress::CStatusProgress(CDocumentFrame* frame, std::string label)
    : m_frame(frame), m_label(std::move(label))
{
}

CStatusProgress::~CStatusProgress()
{
    // The bar is hidden only if SetPos showed it at least once.
    if (m_frame && m_percent >= 0)
        m_frame->HideProgress();
}

void CStatusProgress::SetPos(uint64_t position, uint64_t range)
{
    if (!m_frame)
        return;
    // The position is clamped to the range: 150 of 100 shows 100, and 1 of 3 shows 33.
    const int percent = range == 0 ? 0 : int(std::min<uint64_t>(position, range) * 100 / range);
    if (percent == m_percent)
        return;
    m_percent = percent;
    m_frame->SetProgress(m_label.c_str(), percent);
}

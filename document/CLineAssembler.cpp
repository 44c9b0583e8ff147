/*
 * Collects fed bytes in a pending buffer and hands each line to the sink as a NUL-terminated
 * string, so a line may arrive split over any number of Feed calls. Finish must follow the last
 * Feed, or a last line without LF is never handed on.
 */
#include "CLineAssembler.h"

#include <cstring>

CLineAssembler::CLineAssembler(LineSink sink) : m_sink(std::move(sink))
{
    m_pending.reserve(WINDOW + 1);
}

void CLineAssembler::Feed(const char* data, size_t size)
{
    while (size > 0) {
        // A full window is emitted at once, so room is never zero here; 5000 bytes without LF give
        // a 4095-character piece and leave 905 pending.
        const size_t room = WINDOW - m_pending.size();
        const size_t look = size < room ? size : room;
        const char* lf = static_cast<const char*>(memchr(data, '\n', look));
        if (lf) {
            const size_t take = size_t(lf - data);
            m_pending.append(data, take);
            Emit();
            data += take + 1;
            size -= take + 1;
            continue;
        }
        m_pending.append(data, look);
        data += look;
        size -= look;
        if (m_pending.size() == WINDOW)
            Emit();  // a full window without LF goes on as one piece
    }
}

void CLineAssembler::Finish(bool evenWhenEmpty)
{
    if (!m_pending.empty() || evenWhenEmpty)
        Emit();
}

void CLineAssembler::Emit()
{
    m_sink(m_pending.c_str());
    m_pending.clear();
}

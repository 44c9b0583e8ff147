#include "CProgressWindow.h"

CProgressWindow::CProgressWindow(Clock::duration window, uint64_t bytes, Clock::time_point start)
    : m_window(window), m_bytes(bytes), m_start(start)
{
}

void CProgressWindow::Arrived(uint64_t total, Clock::time_point now)
{
    if (m_bytes == 0 || total <= m_total)
        return;
    m_total = total;
    m_arrivals.push_back({now, total});
    // An arrival that does not pass the floor can never again decide the deadline.
    while (m_total >= m_bytes && m_arrivals.front().total <= m_total - m_bytes)
        m_arrivals.pop_front();
}

CProgressWindow::Clock::time_point CProgressWindow::Deadline() const
{
    if (m_bytes == 0)
        return Clock::time_point::max();
    // The last `bytes` began to arrive with the oldest arrival kept; a window that ends more than
    // `window` after it holds fewer. Before `bytes` arrived at all, the window counts from the start.
    if (m_total < m_bytes)
        return m_start + m_window;
    return m_arrivals.front().time + m_window;
}

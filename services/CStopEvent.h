#pragma once
// A stop signal that a thread can wait on together with its sockets (an eventfd): once set,
// every poll on Fd() returns at once until Reset.

class CStopEvent {
public:
    CStopEvent();
    ~CStopEvent();
    CStopEvent(const CStopEvent&) = delete;
    CStopEvent& operator=(const CStopEvent&) = delete;

    int Fd() const { return m_fd; }
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits up to timeoutMs; true when the event was set.
    bool Wait(int timeoutMs) const;

private:
    int m_fd;
};

#pragma once
// The idle logout's wiring: an application-wide event filter notes keyboard, mouse and touch input
// in the station's windows (console lines never pass here), and a timer asks the count whether the
// minutes are over; then, when a user is logged in, any modal dialog is cancelled and `logout` runs,
// once at a time.

#include "CIdleLogout.h"

#include <QObject>
#include <QTimer>

#include <functional>

class CIdleLogoutWatch : public QObject {
public:
    // `logout` may show the login prompt (a nested event loop), during which the watch waits.
    CIdleLogoutWatch(int minutes, std::function<bool()> someoneToLogOut, std::function<void()> logout,
                     QObject* parent = nullptr);
    ~CIdleLogoutWatch() override;

    // Every modal dialog open now is cancelled, the innermost first, as its Cancel would.
    static void CancelModalDialogs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check();
    // With a driven clock: "idle logout: <what> at <reading> ms" once for each new reading.
    void TraceDriven(int64_t& traced, const char* what);

    const bool m_driven;
    int64_t m_reading = 0;  // the clock's last reading
    int64_t m_tracedCheck = -1;
    int64_t m_tracedInput = -1;
    CIdleLogout m_count;
    std::function<bool()> m_someoneToLogOut;
    std::function<void()> m_logout;
    QTimer m_timer;
    bool m_loggingOut = false;
};

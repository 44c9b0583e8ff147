#pragma once
// The wind gauge's needle: where it is drawn now and where it turns to. Each step covers 5 % of
// the remaining way; the needle turns the short way round, arrives when it points at the target
// to the nearest degree, and arrives at the latest on the 200th step.

#include <cstdint>
#include <string>

class CWMR928Needle {
public:
    static constexpr int MAX_STEPS = 200;

    // A direction in whole degrees, any value a station may send, as a target in [0, 360).
    static uint32_t Normalised(uint32_t direction) { return direction % 360; }
    // The compass name of a direction ("N", "NNO", ... "NNW").
    static const char* CompassName(uint32_t direction);

    // Turns toward a new direction: the angle moves by 360 degrees where that makes the way short.
    void Aim(uint32_t direction);
    // One step; true when the needle has arrived (the angle is the target then).
    bool Step();

    double Angle() const { return m_angle; }
    uint32_t Target() const { return m_target; }
    bool Arrived() const { return m_arrived; }

private:
    double m_angle = 180;  // a new gauge's needle points south
    uint32_t m_target = 0;
    int m_steps = 0;
    bool m_arrived = true;
};

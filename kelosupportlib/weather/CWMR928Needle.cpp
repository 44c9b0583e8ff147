/*
 * Works out the compass name of a direction and moves the needle toward its target in repeated
 * steps.
 */
#include "weather/CWMR928Needle.h"

namespace {

constexpr const char* kCompass[16] = {"N", "NNO", "NO", "ONO", "O", "OSO", "SO", "SSO",
                                      "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

}  // namespace

const char* CWMR928Needle::CompassName(uint32_t direction)
{
    // Adding 11.25 centres each 22.5-degree sector on its name. For example, 350 gives 361.25 /
    // 22.5 = 16, and 16 % 16 = 0 gives "N"; 12 gives 1, which is "NNO".
    return kCompass[int((Normalised(direction) + 11.25) / 22.5) % 16];
}

void CWMR928Needle::Aim(uint32_t direction)
{
    m_target = Normalised(direction);
    // For example, with the angle at 350 and the target at 10, way is 340, so the angle becomes
    // -10 and the needle turns 20 degrees through north rather than 340 back.
    const double way = m_angle - m_target;
    if (way > 180)
        m_angle -= 360;
    else if (way < -180)
        m_angle += 360;
    m_steps = 0;
    m_arrived = false;
}

bool CWMR928Needle::Step()
{
    if (m_arrived)
        return true;
    m_angle = m_target + (m_angle - m_target) * 0.95;
    // The step takes 5 % of what is left of the way, so the gap shrinks geometrically and would
    // never reach zero exactly; the check on the rounded angle and the step limit end the turn.
    if (int(m_angle + 0.5) == int(m_target) || ++m_steps >= MAX_STEPS) {
        m_angle = m_target;
        m_arrived = true;
    }
    return m_arrived;
}

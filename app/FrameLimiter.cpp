/*
 * Measures each frame's work and sleeps out the rest of its period against a running schedule in
 * m_next.
 */
#include "app/FrameLimiter.h"

#include <thread>

namespace app {

void FrameLimiter::SetCap(int framesPerSecond) {
    const int cap = framesPerSecond > 0 ? framesPerSecond : 0;
    // The game sets the cap before every frame; returning here keeps an unchanged cap from
    // resetting the schedule.
    if (cap == m_cap)
        return;
    m_cap = cap;
    m_period = cap > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap))
                       : Clock::duration{};
    m_next = {};
}

void FrameLimiter::Wait() {
    const Clock::time_point now = Clock::now();
    if (m_frameStart != Clock::time_point{})
        m_work = std::chrono::duration<float>(now - m_frameStart).count();
    if (m_cap > 0) {
        // At 50 frames per second, a frame due at 100 ms that arrives at 110 passes without
        // sleeping and the next is due at 120; one arriving at 125 restarts the schedule.
        if (m_next == Clock::time_point{} || now - m_next > m_period)
            m_next = now;
        else
            std::this_thread::sleep_until(m_next);
        m_next += m_period;
    }
    m_frameStart = Clock::now();
    if (m_frames++ == 0)
        m_firstFrame = m_frameStart;
}

double FrameLimiter::framesPerSecond() const {
    const double seconds = std::chrono::duration<double>(m_frameStart - m_firstFrame).count();
    return m_frames > 1 && seconds > 0.0 ? static_cast<double>(m_frames - 1) / seconds : 0.0;
}

} // namespace app

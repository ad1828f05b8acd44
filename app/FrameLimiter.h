#pragma once
// Paces a windowed run to a frame cap: a frame starts no earlier than one period after the one
// before, and the time in between is slept, so a display without vertical sync does not keep the
// CPU busy drawing frames nobody sees. A frame that runs late is not made up for by rushing the
// next ones: after falling more than a period behind, the pace starts again from now.

#include <chrono>

namespace app {

class FrameLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // Frames per second; 0 (or less) for no cap.
    void SetCap(int framesPerSecond);
    int cap() const { return m_cap; }
    // Sleeps until the next frame is due; called once a frame, after it was shown.
    void Wait();
    // The seconds the last frame worked: from the end of one wait to the start of the next.
    float lastWorkSeconds() const { return m_work; }
    // Frames shown per second since the first one.
    double framesPerSecond() const;

private:
    int m_cap = 0;
    Clock::duration m_period{};
    Clock::time_point m_next{};
    Clock::time_point m_frameStart{};
    Clock::time_point m_firstFrame{};
    float m_work = 0.0f;
    long m_frames = 0;
};

} // namespace app

#pragma once
// Holds a frame cap by trading picture for time. The choices form one ladder from the player's
// quality level at full render scale down through smaller render scales (the pixel work, which is
// what a software rasteriser pays for, goes with the scale's square) to the lower quality levels
// at the smallest scale. Each decision looks at the mean work time of a window of frames measured
// since the last change (the limiter's sleep left out): above the budget it steps down a rung; well
// below it, and predicted to stay below after the step, it steps back up. A rung given up for
// being too slow is not tried again for a while, twice as long each time the retry fails, so a
// frame rate at the edge does not make the picture pump.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {
class RenderSystem;
}

namespace app {

class AutoQuality {
public:
    static constexpr float kMinScale = 0.5f;
    static constexpr float kScaleStep = 0.1f;
    static constexpr int kWindow = 30;          // frames per decision
    static constexpr float kOverBudget = 1.0f;  // of the frame budget: step down above it
    static constexpr float kUnderBudget = 0.8f; // step up when the next rung is predicted below it
    static constexpr int kRetryWindows = 15;    // windows before a rung given up is tried again
    static constexpr int kLongestRetry = 480;   // the longest wait after failed retries

    // `levels` quality levels, the player's choice `ceiling` among them (the most that is shown).
    // A new ceiling starts again from it at full scale.
    void SetCeiling(size_t levels, size_t ceiling);
    // One frame's work in seconds against the cap (frames per second; 0 holds nothing). True when
    // the choice changed.
    bool Update(float workSeconds, int cap);

    size_t level() const;
    float scale() const;

private:
    int Rungs() const { return m_scaleRungs + static_cast<int>(m_ceiling); }
    float ScaleAt(int rung) const;
    void MoveTo(int rung);

    size_t m_levels = 1;
    size_t m_ceiling = 0;
    int m_scaleRungs = static_cast<int>((1.0f - kMinScale) / kScaleStep + 0.5f);
    int m_rung = 0; // 0: the ceiling at full scale
    int m_frames = 0;
    double m_work = 0.0;
    int m_givenUp = -1; // the rung last left for being too slow
    int m_windowsSinceGivenUp = 0;
    int m_retryWindows = kRetryWindows;
    bool m_steppedUp = false; // the current rung was reached by stepping up
};

// Keeps the renderer at the player's quality level, lowered by the automatic quality while a cap
// is to be held. Each change is one log line.
class QualityDriver {
public:
    void Frame(engine::RenderSystem& renderer, std::string_view chosenLevel, float workSeconds, int cap);

private:
    void Apply(engine::RenderSystem& renderer, int cap) const;

    AutoQuality m_auto;
    std::string m_chosen;
};

} // namespace app

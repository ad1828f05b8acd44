/*
 * Turns measured frame work into a quality level and render scale. QualityDriver::Frame restarts
 * the ladder when the chosen level changes and otherwise feeds each frame's work to
 * AutoQuality::Update. After a restart or a step, Apply copies that level's settings, overrides
 * the scale and hands them to the renderer.
 */
#include "app/AutoQuality.h"

#include "engine/core/Log.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

namespace app {

void AutoQuality::SetCeiling(size_t levels, size_t ceiling) {
    // Zero levels count as one, so m_levels - 1 cannot wrap around.
    m_levels = std::max<size_t>(levels, 1);
    m_ceiling = std::min(ceiling, m_levels - 1);
    m_givenUp = -1;
    m_retryWindows = kRetryWindows;
    m_steppedUp = false;
    MoveTo(0);
}

size_t AutoQuality::level() const {
    // With ceiling 2 and five scale rungs, rung 5 is still level 2 and rung 7 is level 0. MoveTo
    // clamps to Rungs(), so the subtraction never goes below zero.
    return m_ceiling - static_cast<size_t>(std::max(0, m_rung - m_scaleRungs));
}

float AutoQuality::ScaleAt(int rung) const {
    return 1.0f - kScaleStep * static_cast<float>(std::min(rung, m_scaleRungs));
}

float AutoQuality::scale() const {
    return ScaleAt(m_rung);
}

void AutoQuality::MoveTo(int rung) {
    m_rung = std::clamp(rung, 0, Rungs());
    m_frames = 0;
    m_work = 0.0;
}

bool AutoQuality::Update(float workSeconds, int cap) {
    if (cap <= 0)
        return false;
    m_work += workSeconds;
    if (++m_frames < kWindow)
        return false;
    const double mean = m_work / m_frames;
    const double budget = 1.0 / cap;
    m_frames = 0;
    m_work = 0.0;
    if (m_givenUp >= 0 && ++m_windowsSinceGivenUp >= m_retryWindows)
        m_givenUp = -1;

    if (mean > budget * kOverBudget && m_rung < Rungs()) {
        // The wait doubles only when the rung that proved too slow was reached by stepping up: 15
        // windows, then 30, 60 and so on up to 480. A rung reached on the way down starts again at
        // 15.
        m_retryWindows = m_steppedUp ? std::min(m_retryWindows * 2, kLongestRetry) : kRetryWindows;
        m_givenUp = m_rung;
        m_windowsSinceGivenUp = 0;
        m_steppedUp = false;
        MoveTo(m_rung + 1);
        return true;
    }
    if (m_rung == 0 || m_rung - 1 == m_givenUp)
        return false;
    // A smaller scale saves pixel work by the square of the scales; a level's saving is not known,
    // so stepping back up a level waits for the same margin at the smallest scale.
    const float from = ScaleAt(m_rung), to = ScaleAt(m_rung - 1);
    // Going from scale 0.5 to 0.6 multiplies the work by 1.44, so at a cap of 60 the mean must be
    // under about 9.3 ms to stay below 13.3 ms.
    const double predicted = mean * (to * to) / (from * from);
    if (predicted < budget * kUnderBudget) {
        m_steppedUp = true;
        MoveTo(m_rung - 1);
        return true;
    }
    return false;
}

void QualityDriver::Frame(engine::RenderSystem& renderer, std::string_view chosenLevel, float workSeconds,
                          int cap) {
    const std::vector<engine::RenderQuality>& levels = engine::RenderQuality::Levels();
    if (chosenLevel != m_chosen) {
        m_chosen = std::string(chosenLevel);
        const auto found = std::ranges::find(levels, chosenLevel, &engine::RenderQuality::name);
        const auto fallback =
            std::ranges::find(levels, engine::RenderQuality::Default().name, &engine::RenderQuality::name);
        // A name not in the list takes the default level's index.
        m_auto.SetCeiling(levels.size(),
                          static_cast<size_t>((found != levels.end() ? found : fallback) - levels.begin()));
        Apply(renderer, 0);
    } else if (m_auto.Update(workSeconds, cap)) {
        Apply(renderer, cap);
    }
}

void QualityDriver::Apply(engine::RenderSystem& renderer, int cap) const {
    engine::RenderQuality quality = engine::RenderQuality::Levels()[m_auto.level()];
    quality.renderScale = m_auto.scale();
    renderer.SetQuality(quality);
    if (cap > 0)
        engine::Log::Info("render quality: " + quality.name + " at " +
                          std::to_string(static_cast<int>(std::lround(quality.renderScale * 100.0f))) +
                          "% scale to hold " + std::to_string(cap) + " frames per second");
}

} // namespace app

#pragma once
// A finger on the joystick that walks the level's player to a point, as a player would: it goes
// down, drags toward the point as seen through the main camera (correcting every frame) and lets go
// once the character is there.
//
//   PlayerSteering steer(player.transform());
//   engine::InputFeed feed(engine::Input(), steer);
//   scene->AddSystem(engine::FrameStage::Input, feed);
//   steer.WalkTo(point);

#include "autoplay/AutoplayBot.h"
#include "engine/core/Transform.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"

#include <glm/glm.hpp>
#include <optional>

class PlayerSteering final : public engine::InputSource {
public:
    explicit PlayerSteering(engine::Transform& player) : m_player(player) {}

    void WalkTo(const glm::vec3& point, float within = 0.15f) {
        m_target = point;
        m_within = within;
    }
    // Lets go at the next frame wherever the character is.
    void Stop() { m_target.reset(); }
    bool walking() const { return m_target.has_value(); }

    void Poll(uint64_t, std::vector<engine::InputEvent>& out) override {
        using engine::InputEvent;
        using engine::InputEventKind;
        glm::vec3 away = m_target ? *m_target - m_player.position() : glm::vec3(0.0f);
        away.y = 0.0f;
        if (m_target && glm::length(away) <= m_within)
            m_target.reset();
        if (!m_target) {
            if (m_down)
                out.push_back(InputEvent::Pointer(InputEventKind::PointerUp, 0, m_press));
            m_down = false;
            return;
        }
        if (!m_down) {
            out.push_back(InputEvent::Pointer(InputEventKind::PointerDown, 0, m_press));
            m_down = true;
            return;
        }
        out.push_back(InputEvent::Pointer(InputEventKind::PointerMove, 0,
                                          m_press + autoplay::JoystickDragToward(away) * kReach));
    }

private:
    // Within the joystick's drag radius, so its base stays where the finger went down.
    static constexpr float kReach = 40.0f;

    engine::Transform& m_player;
    std::optional<glm::vec3> m_target;
    float m_within = 0.15f;
    bool m_down = false;
    glm::vec2 m_press{640.0f, 300.0f};
};

#pragma once
// Makes each customer look like nobody else in the queue: when it is created it draws one of the
// authored shirt colours for its shirt renderers and a size for its body.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

#include <glm/vec4.hpp>
#include <vector>

class CustomerLook : public engine::Component {
public:
    float size() const { return m_size; }

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<CustomerLook>& t);

private:
    std::vector<glm::vec4> m_ShirtColors;
    std::vector<engine::Ref<engine::Renderer>> m_ShirtRenderers;
    engine::Ref<engine::Transform> m_Body;
    float m_MinSize = 1.0f;
    float m_MaxSize = 1.0f;
    float m_size = 1.0f;
};

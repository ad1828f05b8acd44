/*
 * Draws one shirt colour and one body size when the component is created and applies both at once.
 */
#include "customers/CustomerLook.h"

#include "core/Const.h"
#include "engine/content/TypeRegistry.h"
#include "util/RandomHelper.h"

using Orvelle::Helpers::RandomHelper;

void CustomerLook::OnCreate() {
    if (!m_ShirtColors.empty()) {
        // One index serves all shirt renderers, so their colours match. The list size is the upper
        // bound, so the draw must exclude it.
        const int drawn = RandomHelper::RandomRange(0, static_cast<int>(m_ShirtColors.size()));
        for (const engine::Ref<engine::Renderer>& shirt : m_ShirtRenderers)
            if (engine::Renderer* renderer = shirt.Get())
                renderer->propertyBlock().SetVector(Orvelle::Const::ShaderProperty::Main_Color_ID(),
                                                    m_ShirtColors[size_t(drawn)]);
    }
    m_size = RandomHelper::RandomRange(m_MinSize, m_MaxSize);
    // Multiplies the existing scale: 2 with a size of 1.1 becomes 2.2.
    if (engine::Transform* body = m_Body.Get())
        body->SetLocalScale(body->localScale() * m_size);
}

void CustomerLook::Reflect(engine::TypeBuilder<CustomerLook>& t) {
    t.Field("m_ShirtColors", &CustomerLook::m_ShirtColors)
        .Field("m_ShirtRenderers", &CustomerLook::m_ShirtRenderers)
        .Field("m_Body", &CustomerLook::m_Body)
        .Field("m_MinSize", &CustomerLook::m_MinSize)
        .Field("m_MaxSize", &CustomerLook::m_MaxSize);
}

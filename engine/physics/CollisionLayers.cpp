/*
 * Keeps one 32-bit mask per layer, where bit b of mask a says whether layers a and b collide.
 * Writes go to both masks of a pair, so a lookup needs only one of them. Reading the project
 * matrix only clears bits, starting from whatever the masks hold.
 */
#include "engine/physics/CollisionLayers.h"

#include "engine/content/FieldCodec.h"
#include "engine/core/Tags.h"

namespace engine {

CollisionLayers& CollisionLayers::Global() {
    static CollisionLayers layers;
    return layers;
}

CollisionLayers::CollisionLayers() {
    Reset();
}

void CollisionLayers::Reset() {
    m_masks.fill(0xFFFFFFFFu);
}

bool CollisionLayers::Collide(int layerA, int layerB) const {
    // The check guards the array index and also the shift, which is undefined for a uint32_t at 32
    // or more.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32)
        return false;
    return (m_masks[static_cast<size_t>(layerA)] >> layerB) & 1u;
}

void CollisionLayers::SetCollide(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32)
        return;
    // Both directions are written to keep the matrix symmetric: SetCollide(2, 5, false) clears bit
    // 5 of mask 2 and bit 2 of mask 5.
    auto set = [collide](uint32_t& mask, int bit) {
        mask = collide ? mask | (1u << bit) : mask & ~(1u << bit);
    };
    set(m_masks[static_cast<size_t>(layerA)], layerB);
    set(m_masks[static_cast<size_t>(layerB)], layerA);
}

uint32_t CollisionLayers::MaskOf(int layer) const {
    return layer >= 0 && layer < 32 ? m_masks[static_cast<size_t>(layer)] : 0u;
}

// Does not call Reset, so exclusions made earlier stay. As pairs are only ever switched off here,
// the order of entries does not matter, and two layers that both have entries collide only if each
// lists the other.
void CollisionLayers::ReadProject(const Json& matrix, const std::function<void(const std::string&)>& fail) {
    if (!matrix.is_object()) {
        fail("collisionMatrix: expected an object of layer name lists by layer name, found " +
             detail::DescribeJson(matrix));
        return;
    }
    const LayerRegistry& names = LayerRegistry::Global();
    for (auto it = matrix.begin(); it != matrix.end(); ++it) {
        const int layer = names.NameToLayer(it.key());
        if (layer < 0) {
            fail("collisionMatrix." + it.key() + ": no layer has this name");
            continue;
        }
        if (!it->is_array()) {
            fail("collisionMatrix." + it.key() + ": expected an array of layer names, found " +
                 detail::DescribeJson(*it));
            continue;
        }
        // Collects the listed layers. An unknown name adds no bit, and an empty list leaves 0,
        // which excludes the layer from all 32, itself included.
        uint32_t with = 0;
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& entry = (*it)[i];
            const int other = entry.is_string() ? names.NameToLayer(entry.get<std::string>()) : -1;
            if (other < 0)
                fail("collisionMatrix." + it.key() + "[" + std::to_string(i) + "]: " +
                     (entry.is_string() ? "no layer is named '" + entry.get<std::string>() + "'"
                                        : "expected a layer name, found " + detail::DescribeJson(entry)));
            else
                with |= 1u << other;
        }
        // If the only listed layer is number 5, with is 0x20 and the other 31 pairs are switched
        // off.
        for (int other = 0; other < 32; ++other)
            if (!((with >> other) & 1u))
                SetCollide(layer, other, false);
    }
}

} // namespace engine

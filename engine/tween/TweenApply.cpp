// What each kind of tween reads from its target when it starts, and writes into it as it runs.

#include "engine/core/Transform.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/EaseFormulas.h"
#include "engine/tween/detail/TweenHelpers.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <cstring>
#include <string>

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

namespace {

// One swing per half sine wave; swings back past the start are scaled by elasticity; the
// amplitude falls linearly to 0, so the punch ends exactly on its start.
float PunchWave(float t, int swings, float elasticity) {
    // An ease may push t outside 0 to 1. Without this test, t below 0 would swing with more than
    // full amplitude and t above 1 with a negative one.
    if (t <= 0.0f || t >= 1.0f)
        return 0.0f;
    // With 4 swings each half wave lasts a quarter of t. At t = 0.125 the sine is 1 and the result
    // 0.875; at t = 0.375 it is -1, so an elasticity of 0.5 gives -0.5 * 0.625 = -0.3125.
    const float wave = std::sin(t * static_cast<float>(swings) * 3.14159265358979f);
    return (1.0f - t) * (wave < 0.0f ? wave * elasticity : wave);
}

// The byte length of the first `count` code points of a UTF-8 text.
size_t Utf8Prefix(const std::string& text, size_t count) {
    size_t at = 0;
    while (at < text.size() && count > 0) {
        ++at;
        // Bytes of the form 10xxxxxx continue a code point, so they are taken along with their
        // lead byte and a character is never cut in half. For "é!" (3 bytes) a count of 1 gives 2
        // and a count of 2 gives 3. A count past the end stops at the text's size.
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
            ++at;
        --count;
    }
    return at;
}

size_t Utf8Length(const std::string& text) {
    size_t count = 0;
    // Counts every byte that does not continue a code point. For well-formed text this agrees with
    // the steps of Utf8Prefix, so the full count gives back the whole text.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    return count;
}

} // namespace

// Fills values.from with the state that Apply later blends from. The target is cast and used
// without a null check in the kinds that read it, so the caller must pass a live one for those.
void TweenSystem::Capture(int32_t index, Object* target) {
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    detail::TweenValues& values = m_values[static_cast<size_t>(index)];
    // Cast only for the kinds that drive a transform.
    const auto transform = [target] { return static_cast<Transform*>(target); };
    switch (slot.kind) {
    case TweenKind::Position:
    case TweenKind::Jump:
        Store(values.from, transform()->position());
        break;
    case TweenKind::LocalPosition:
        Store(values.from, transform()->localPosition());
        break;
    case TweenKind::PositionAxis:
        // Only the driven axis is kept; param is its index into the vector.
        values.from[0] = transform()->position()[values.param];
        break;
    case TweenKind::Scale:
    case TweenKind::PunchScale:
        Store(values.from, transform()->localScale());
        break;
    case TweenKind::LocalRotation: {
        const glm::quat from = transform()->localRotation();
        // q and -q are the same rotation, so flipping the sign changes the path but not the final
        // pose. The flipped value has to be stored back, because Apply blends with whatever
        // values.to holds.
        glm::quat to = Quat(values.to);
        if (glm::dot(from, to) < 0.0f)
            to = -to; // the shorter way round
        Store(values.from, from);
        Store(values.to, to);
        break;
    }
    case TweenKind::AnchoredPosition:
        // Padded with z = 0 to share the three-component storage; Apply drops the z again.
        Store(values.from, glm::vec3(static_cast<RectTransform*>(target)->anchoredPosition(), 0.0f));
        break;
    case TweenKind::MaterialFloat:
        values.from[0] =
            static_cast<IMaterialPropertyTarget*>(slot.link.raw)->CurrentFloat(values.param, values.to[0]);
        break;
    // Nothing to read here: a float tween has both ends in its slot, a counter has both in its
    // values, and a text is revealed from its first character.
    case TweenKind::Float:
    case TweenKind::Counter:
    case TweenKind::Text:
    case TweenKind::Sequence:
    case TweenKind::Callback:
        break;
    }
}

// Writes the state for one moment of the loop. progress is the plain fraction of the time and
// eased the curved one; a jump and a text need both.
void TweenSystem::Apply(int32_t index, Object* target, float progress) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    detail::TweenValues& values = m_values[static_cast<size_t>(index)];
    const float eased = detail::EvaluateEase(slot.ease, progress);
    // Cast only for the kinds that drive a transform.
    const auto transform = [target] { return static_cast<Transform*>(target); };
    switch (slot.kind) {
    case TweenKind::Float:
        // The setter takes a reference, so a null target is skipped here. The transform kinds
        // below have no such test and rely on the caller.
        if (target)
            slot.link.setter(*target, Lerp(slot.floatFrom, slot.floatTo, eased));
        break;
    case TweenKind::Position:
        transform()->SetPosition(glm::mix(Vec3(values.from), Vec3(values.to), eased));
        break;
    case TweenKind::LocalPosition:
        transform()->SetLocalPosition(glm::mix(Vec3(values.from), Vec3(values.to), eased));
        break;
    case TweenKind::PositionAxis: {
        // The position is read afresh on each step and only one axis replaced, so separate tweens
        // can drive x and y of the same transform at once.
        glm::vec3 position = transform()->position();
        position[values.param] = Lerp(values.from[0], values.to[0], eased);
        transform()->SetPosition(position);
        break;
    }
    case TweenKind::Jump: {
        glm::vec3 position = glm::mix(Vec3(values.from), Vec3(values.to), eased);
        // The path follows the ease, but the hops follow plain time and so last equally long. With
        // 2 hops of height 3, progress 0.25 gives along = 0.5, within = 0.5 and a lift of 3 * 4 *
        // 0.25 = 3, the top of the first hop; progress 0.5 gives within = 0, a landing.
        const float along = progress * static_cast<float>(values.param);
        const float within = progress >= 1.0f ? 0.0f : along - std::floor(along);
        position.y += values.amount * 4.0f * within * (1.0f - within);
        transform()->SetPosition(position);
        break;
    }
    case TweenKind::Scale:
        transform()->SetLocalScale(glm::mix(Vec3(values.from), Vec3(values.to), eased));
        break;
    case TweenKind::PunchScale:
        // values.to is an offset here, not an end value: the wave scales it and adds it to the
        // start scale, with param as the swings and amount as the elasticity.
        transform()->SetLocalScale(Vec3(values.from) +
                                   Vec3(values.to) * PunchWave(eased, values.param, values.amount));
        break;
    case TweenKind::LocalRotation:
        // Normalized so that rounding, or an ease that overshoots, cannot hand the transform a
        // quaternion that is not of unit length.
        transform()->SetLocalRotation(glm::normalize(glm::slerp(Quat(values.from), Quat(values.to), eased)));
        break;
    case TweenKind::AnchoredPosition:
        static_cast<RectTransform*>(target)->SetAnchoredPosition(
            glm::vec2(glm::mix(Vec3(values.from), Vec3(values.to), eased)));
        break;
    case TweenKind::MaterialFloat:
        static_cast<IMaterialPropertyTarget*>(slot.link.raw)
            ->propertyBlock()
            .SetFloat(values.param, Lerp(values.from[0], values.to[0], eased));
        break;
    case TweenKind::Counter: {
        const int64_t from = LoadInt64(values.from);
        const int64_t to = LoadInt64(values.to);
        // Blended in double, since a float holds whole numbers exactly only up to 2^24, then
        // rounded to the nearest: from 0 to 10 at 0.26 gives 2.6, shown as 3.
        const auto value = static_cast<int64_t>(std::llround(
            static_cast<double>(from) + (static_cast<double>(to) - static_cast<double>(from)) * eased));
        int64_t shown;
        // The number last shown lives in the from array behind the start value, which takes the
        // first two floats. It means nothing until kCounterShown is set, hence the flag test
        // before the comparison.
        std::memcpy(&shown, values.from + 2, sizeof shown);
        // Steps at 2.6 and 3.2 both round to 3, so the second one neither formats nor sets the
        // text.
        if ((slot.flags & kCounterShown) && shown == value)
            break;
        std::memcpy(values.from + 2, &value, sizeof value);
        slot.flags |= kCounterShown;
        GroupedNumberBuffer buffer;
        static_cast<ITextTarget*>(slot.link.raw)->SetText(FormatGroupedNumber(value, buffer));
        break;
    }
    case TweenKind::Text: {
        const std::string& text = m_cold[static_cast<size_t>(index)].text;
        // Counts whole characters: 10 of them at an eased 0.37 give floor(3.7) = 3. At progress 1
        // the ease is left out, so the full text appears even if the curve does not end exactly on
        // 1.
        const auto shown = static_cast<int32_t>(
            std::floor(static_cast<float>(Utf8Length(text)) * (progress >= 1.0f ? 1.0f : eased)));
        if (shown == values.param)
            break;
        // param remembers the count last shown, so the target gets a new text only when another
        // character appears or goes.
        values.param = shown;
        static_cast<ITextTarget*>(slot.link.raw)
            ->SetText(std::string_view(text.data(), Utf8Prefix(text, static_cast<size_t>(shown))));
        break;
    }
    case TweenKind::Sequence:
    case TweenKind::Callback:
        break;
    }
}

} // namespace engine

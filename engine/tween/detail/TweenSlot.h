#pragma once
// The records the tween pool is made of. Hot: what the per-frame loop reads and writes. Cold: the
// sequence tree, the callback and a text; touched only for sequences, callbacks and text tweens.

#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <string>

namespace engine::detail {

enum class TweenKind : uint8_t {
    Float,
    Position,
    LocalPosition,
    PositionAxis,
    Jump,
    Scale,
    PunchScale,
    LocalRotation,
    MaterialFloat,
    Counter,
    Text,
    Sequence,
    Callback,
};

enum TweenFlag : uint16_t {
    kAlive = 1u << 0,      // the slot holds a tween (not on the free list)
    kStarted = 1u << 1,    // the start values were read
    kFinished = 1u << 2,   // reached its end; a step of a sequence waits for the next loop
    kKilled = 1u << 3,     // stopped; its callbacks never run
    kPaused = 1u << 4,     // top-level only
    kUnscaled = 1u << 5,   // top-level only
    kNested = 1u << 6,     // driven by a parent sequence
    kHasTarget = 1u << 7,  // target must be alive for the tween to run
    kIntegerStep = 1u << 8 // counter: last written number is valid
};

struct TweenSlot {
    Ref<Object> target;
    void* raw = nullptr; // the target as what the kind drives (Transform*, ITextTarget*, ...)
    FloatSetter setter = nullptr;
    float elapsed = 0.0f;  // seconds into the tween's own timeline, delay and every loop included
    float duration = 0.0f; // one loop
    float delay = 0.0f;
    int32_t loops = 1; // -1 for ever
    int32_t completedLoops = 0;
    uint32_t generation = 0;
    TweenKind kind = TweenKind::Float;
    Ease ease = Ease::Unset;
    uint16_t flags = 0;
    int32_t param = 0; // jumps, vibrato, axis, property name id, last counter value
    float from[4] = {};
    float to[4] = {};
    float amount = 0.0f; // jump power, punch elasticity
    float startInParent = 0.0f;
};

struct TweenColdSlot {
    int32_t parent = -1;
    int32_t firstChild = -1;
    int32_t lastChild = -1;
    int32_t nextSibling = -1;
    float lastStart = 0.0f; // where Join puts the next step
    Ref<Object> callbackOwner;
    TweenCallback callback;
    std::string text;
};

} // namespace engine::detail

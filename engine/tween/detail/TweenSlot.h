#pragma once
// The records the tween pool is made of, split by how often the step touches them:
// - TweenSlot, one cache line: what stepping a tween or walking a sequence reads and writes, and
//   the whole of a float tween;
// - TweenTargetSlot: a target tween's kind, link and values (TweenTargetKind.h);
// - TweenColdSlot: what only building, callbacks and text tweens use;
// - FloatRun: a running top-level float tween, copied out of its slot into a dense array so the
//   commonest tween is stepped by a loop that reads 32 contiguous bytes and writes its target;
// - SequenceRun: the same for a running sequence of float steps.

#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTargetKind.h"

#include <cstdint>
#include <string>

namespace engine::detail {

enum class TweenKind : uint8_t {
    Float,  // a FloatSetter, stepped apart (and in the run arrays) as the commonest tween
    Target, // stepped through its TweenTargetKind
    Sequence,
    Callback,
};

enum TweenFlag : uint16_t {
    kAlive = 1u << 0,        // the slot holds a tween (not on the free list)
    kStarted = 1u << 1,      // the start values were read
    kFinished = 1u << 2,     // reached its end; a step of a sequence waits for the next loop
    kKilled = 1u << 3,       // stopped; its callbacks never run
    kPaused = 1u << 4,       // top-level only
    kUnscaled = 1u << 5,     // top-level only
    kNested = 1u << 6,       // driven by a parent sequence
    kHasTarget = 1u << 7,    // the target must be alive for the tween to run
    kInOrder = 1u << 8,      // sequence: steps start in list order, so the walk stops at the first not due
    kFastRun = 1u << 9,      // stepped as a FloatRun; the run's elapsed time is the current one
    kHasCallback = 1u << 10, // the cold slot holds a callback, so finishing need not look there
    kSequenceRun = 1u << 11, // stepped as a SequenceRun; its header's elapsed time is the current one
    kNoRun = 1u << 12,       // sequence: its steps rule out a SequenceRun for good
};

struct alignas(64) TweenSlot {
    Ref<Object> target;
    union {
        FloatSetter setter; // Float
        struct {
            int32_t first;  // first step
            int32_t cursor; // first step of this loop that may still run
        } steps;            // Sequence
    } link = {};
    float elapsed = 0.0f;  // seconds into the own timeline; a top-level tween starts at -delay
    float duration = 0.0f; // one loop
    int32_t loops = 1;     // -1 for ever
    int32_t completedLoops = 0;
    uint32_t generation = 0;
    TweenKind kind = TweenKind::Float;
    Ease ease = Ease::Unset;
    uint16_t flags = 0;
    int32_t nextSibling = -1;
    float startInParent = 0.0f; // where a step starts in its sequence, its delay included
    float floatFrom = 0.0f;
    float floatTo = 0.0f;
};
static_assert(sizeof(TweenSlot) == 64, "a tween slot is one cache line");

struct TweenTargetSlot {
    TweenValues values;
    const TweenTargetKind* kind = nullptr;
    void* link = nullptr;
};

struct TweenColdSlot {
    int32_t parent = -1;
    int32_t lastChild = -1;
    float lastStart = 0.0f; // where Join puts the next step
    float delay = 0.0f;
    Ref<Object> callbackOwner;
    TweenCallback callback;
    std::string text;
    // Where the FloatRun of a kFastRun slot, or the SequenceRun header of a kSequenceRun one, is.
    int32_t runIndex = -1;
};

// A run's ease (one of the set, as EaseFromNumber gives it) and its time scale in the top bit.
using RunMode = uint8_t;
inline constexpr RunMode kRunUnscaled = 0x80;
inline RunMode MakeRunMode(Ease ease, bool unscaled) {
    return static_cast<RunMode>(static_cast<RunMode>(ease) | (unscaled ? kRunUnscaled : 0));
}

// Read, never written, by the step: the elapsed time lives in an array beside the runs, so a
// frame writes 4 bytes per run instead of dirtying its line.
struct FloatRun {
    // A plain pointer, valid while the slot's Ref reads alive: the system watches every run's
    // target (Object::Watch) and checks the runs again after a watched object was destroyed.
    // nullptr once the run left the array.
    Object* target;
    FloatSetter setter;
    float duration;
    float from;
    float to;
    RunMode mode;
};
static_assert(sizeof(FloatRun) <= 32, "two runs share a cache line");

// A running top-level sequence of float steps, stepped from a dense array of 32-byte cells: its
// header, then its steps side by side. Only sequences of in-order single float steps without
// callbacks run there, and only within a loop: wraps, the end and any change go back to the general
// step. The targets are plain pointers, watched like a FloatRun's.
inline constexpr int kMaxRunSteps = 7;
struct SequenceRunHeader {
    int32_t slot; // -1 once the sequence left the array
    float elapsed;
    float leaveAt;   // the least elapsed time at which the general step wraps the loop or ends
    float loopStart; // elapsed time at the start of this loop
    uint8_t count;
    uint8_t cursor;   // first step not finished in this loop
    uint8_t started;  // a bit per step
    uint8_t finished; // a bit per step
    uint8_t unscaled; // 1 for unscaled time
    Ease eases[kMaxRunSteps];
};
struct SequenceRunStep {
    Object* target;
    FloatSetter setter;
    float start;
    float duration;
    float from;
    float to;
};
union SequenceRunCell {
    SequenceRunHeader header;
    SequenceRunStep step;
};
static_assert(sizeof(SequenceRunCell) <= 32, "a sequence header or step is half a cache line");

} // namespace engine::detail

/*
 * Bit flags with the helpers that combine and test them, since a scoped enum has no bitwise
 * operators of its own.
 */
#pragma once
// Which parts of a pose a transform copy takes. Flags; combine with |.

enum class TransformationConstraint : int {
    None = 0,
    Position = 2,
    Rotation = 4,
    Scale = 8,
    PositionRotation = Position | Rotation,
    PositionScale = Position | Scale,
    RotationScale = Rotation | Scale,
    All = Position | Rotation | Scale,
};

constexpr TransformationConstraint operator|(TransformationConstraint a, TransformationConstraint b) {
    return static_cast<TransformationConstraint>(static_cast<int>(a) | static_cast<int>(b));
}

// Every bit of flag must be set: PositionRotation (6) has Position (6 & 2 = 2), but Position lacks
// PositionRotation (2 & 6 = 2, not 6).
constexpr bool HasConstraint(TransformationConstraint value, TransformationConstraint flag) {
    return (static_cast<int>(value) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/*
 * Defines three enumerations and makes each a family of event codes, by giving it a qualified name
 * and a table of member names. Code uses the enumerators, while content uses the strings, which
 * lead back to the same numbers. The families still have to be registered at run time before
 * content can name them.
 */
#pragma once
// The event codes of the level event bus.

#include "events/EventCode.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace Orvelle::Events {

// The int32_t base is required by EventCodeEnum; another underlying type would not be accepted as
// a family.
enum class LevelEventCode : int32_t { OnWinLevel = 0, OnLoseLevel = 1 };
enum class GameplayEventCode : int32_t { OnUnlockNewToilet = 0 };
enum class PlayerEventCode : int32_t { OnLockControl = 0, OnOpenControl = 1 };

// Matched whole, so "LevelEventCode" without its prefix finds no family.
template <> struct EventCodeAttribute<LevelEventCode> {
    static constexpr std::string_view qualifiedName = "Orvelle.Events.LevelEventCode";
};
template <> struct EventCodeAttribute<GameplayEventCode> {
    static constexpr std::string_view qualifiedName = "Orvelle.Events.GameplayEventCode";
};
template <> struct EventCodeAttribute<PlayerEventCode> {
    static constexpr std::string_view qualifiedName = "Orvelle.Events.PlayerEventCode";
};

} // namespace Orvelle::Events

template <> struct engine::EnumNames<Orvelle::Events::LevelEventCode> {
    // A new enumerator needs a row here too, or its name cannot be resolved from content.
    static constexpr std::pair<Orvelle::Events::LevelEventCode, std::string_view> values[] = {
        {Orvelle::Events::LevelEventCode::OnWinLevel, "OnWinLevel"},
        {Orvelle::Events::LevelEventCode::OnLoseLevel, "OnLoseLevel"}};
};
template <> struct engine::EnumNames<Orvelle::Events::GameplayEventCode> {
    static constexpr std::pair<Orvelle::Events::GameplayEventCode, std::string_view> values[] = {
        {Orvelle::Events::GameplayEventCode::OnUnlockNewToilet, "OnUnlockNewToilet"}};
};
template <> struct engine::EnumNames<Orvelle::Events::PlayerEventCode> {
    static constexpr std::pair<Orvelle::Events::PlayerEventCode, std::string_view> values[] = {
        {Orvelle::Events::PlayerEventCode::OnLockControl, "OnLockControl"},
        {Orvelle::Events::PlayerEventCode::OnOpenControl, "OnOpenControl"}};
};

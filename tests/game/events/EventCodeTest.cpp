/*
 * Checks the two forms of an event code: EventCodeValue, which wraps a member of one of several
 * enumerations, and EventCode, a pair of names resolved to such a value on demand. Identity rests
 * on the enumeration together with the member, and resolving needs an exact match or throws.
 */
#include "events/EventCode.h"

#include "events/EventCodes.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <unordered_set>

namespace {

using namespace Orvelle::Events;

TEST(EventCodeValueTest, MembersOfDifferentEnumerationsAreDifferentCodes) {
    const EventCodeValue win = LevelEventCode::OnWinLevel;
    const EventCodeValue unlock = GameplayEventCode::OnUnlockNewToilet;
    const EventCodeValue lock = PlayerEventCode::OnLockControl;
    EXPECT_NE(win, unlock);
    EXPECT_NE(win, lock);
    EXPECT_NE(unlock, lock);
    EXPECT_EQ(win, EventCodeValue(LevelEventCode::OnWinLevel));
    EXPECT_NE(win, EventCodeValue(LevelEventCode::OnLoseLevel));
    // Four entries collapse to three because OnWinLevel appears twice, which needs equal codes to
    // have equal hashes.
    EXPECT_EQ((std::unordered_set<EventCodeValue>{win, unlock, lock, LevelEventCode::OnWinLevel}.size()), 3u);
}

TEST(EventCodeValueTest, MemberNameFallsBackToTheNumber) {
    EXPECT_EQ(EventCodeValue(PlayerEventCode::OnOpenControl).memberName(), "OnOpenControl");
    // The cast yields a value with no named member, so its decimal number serves as the name.
    EXPECT_EQ(EventCodeValue(static_cast<PlayerEventCode>(7)).memberName(), "7");
}

TEST(EventCodeTest, ResolvesQualifiedNames) {
    EXPECT_EQ((EventCode{"Orvelle.Events.LevelEventCode", "OnLoseLevel"}.eventCode()),
              EventCodeValue(LevelEventCode::OnLoseLevel));
    EventCodeValue converted = EventCode{"Orvelle.Events.GameplayEventCode", "OnUnlockNewToilet"};
    EXPECT_EQ(converted, EventCodeValue(GameplayEventCode::OnUnlockNewToilet));
}

TEST(EventCodeTest, UnknownNamesFail) {
    // OnLockControl exists, but in PlayerEventCode: a member is looked up only in the enumeration
    // named beside it.
    const EventCode unknown[] = {
        {"Orvelle.Events.NoSuchCode", "OnWinLevel"},        {"LevelEventCode", "OnWinLevel"}, // not qualified
        {"Orvelle.Events.LevelEventCode", "onWinLevel"},                                      // case differs
        {"Orvelle.Events.LevelEventCode", "OnLockControl"}, {"", ""},
    };
    for (const EventCode& code : unknown)
        EXPECT_THROW(code.eventCode(), std::invalid_argument)
            << code.m_EventType << " / " << code.m_EventCode;
}

} // namespace

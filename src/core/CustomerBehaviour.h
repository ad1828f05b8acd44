/*
 * Lists what a customer can do during a visit and pairs each value with its text name.
 */
#pragma once
#include "engine/content/EnumNames.h"

#include <string_view>
#include <utility>

enum class CustomerBehaviour { Pooping = 0, PoopingAndReading = 1, Selfie = 2 };

/* Kept by hand: values run from 0 without gaps, so this is the highest one plus 1. */
inline constexpr int kCustomerBehaviourCount = 3;

template <> struct engine::EnumNames<CustomerBehaviour> {
    static constexpr std::pair<CustomerBehaviour, std::string_view> values[] = {
        {CustomerBehaviour::Pooping, "Pooping"},
        {CustomerBehaviour::PoopingAndReading, "PoopingAndReading"},
        {CustomerBehaviour::Selfie, "Selfie"},
    };
};

#pragma once
// What the crash writer writes inside the directory it is given; the crash test reads the same files.

#include <string_view>

namespace crash {

inline constexpr std::string_view kPreferencesFile = "preferences.json";
inline constexpr std::string_view kSavesFolder = "saves";
inline constexpr std::string_view kSavePath = "ToiletRoom/6f1c2a9e-4b7d-4e3a-9c58-2d0b7e1f4a63";
inline constexpr std::string_view kCounterKey = "counter";
inline constexpr std::string_view kEvenKey = "even";

} // namespace crash

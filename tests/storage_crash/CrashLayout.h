#pragma once
// What the crash writer keeps inside the data directory it is given; the crash test reads the same.
// Every frame moves money bill by bill from the preferences into two rooms' save files, or changes
// preferences only, and ends with one flush; at the end of every frame money plus paid money plus
// fees is kTotalMoney.

#include <cstdint>
#include <string_view>

namespace crash {

inline constexpr std::string_view kFirstRoom = "ToiletRoom/6f1c2a9e-4b7d-4e3a-9c58-2d0b7e1f4a63";
inline constexpr std::string_view kSecondRoom = "ToiletRoom/0b9e3d72-5c1a-4f86-a2d4-7e8f1b6c3a05";
inline constexpr std::string_view kFrameKey = "frame";
inline constexpr std::string_view kMoneyKey = "money";
inline constexpr std::string_view kVolumeKey = "volume";
inline constexpr std::string_view kPaidKey = "Purchase";
inline constexpr std::string_view kFeeKey = "TotalToiletFee";
inline constexpr int32_t kTotalMoney = 1'000'000;

} // namespace crash

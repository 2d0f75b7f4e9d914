#pragma once

#include <QtGui/qrgb.h>

// Element colours shared by every page.
inline constexpr QRgb ElementGreen = 0xFF5AB762;
inline constexpr QRgb ElementRed = 0xFFFF0000;
inline constexpr QRgb ElementWhite = 0xFFFFFFFF;
inline constexpr QRgb ElementGrey = 0xFF4B565C;
inline constexpr QRgb ElementSilver = 0xFFC0C0C0;
// Marks what an Apply would change.
inline constexpr QRgb ElementAmber = 0xFFE8A317;

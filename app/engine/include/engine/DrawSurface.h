#pragma once

// Where the structure previews draw: one call per coloured segment, left to right.
// The engine decides the segments, their order and colours; a surface only places
// each text after the previous one and paints it.

#include <cstdint>
#include <string_view>

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    // Draws text (CP932) with an opaque background at the current position and
    // advances the position by its width. An empty text draws nothing.
    virtual void drawSegment(std::string_view text, Rgb textColor, Rgb background) = 0;
};

namespace palette {
inline constexpr Rgb kElement[8] = {
    {255, 204, 204}, {204, 255, 204}, {204, 204, 255}, {255, 255, 204},
    {255, 204, 255}, {204, 255, 255}, {255, 255, 119}, {119, 255, 255},
};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kDelimiter{238, 238, 238};
inline constexpr Rgb kSequenceText{255, 0, 0};
inline constexpr Rgb kPrefixBackground{187, 187, 187};
inline constexpr Rgb kPrefixText{0, 0, 119};
inline constexpr Rgb kExtensionText{136, 136, 136};
} // namespace palette

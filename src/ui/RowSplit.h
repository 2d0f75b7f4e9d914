#pragma once

#include <QtGlobal>

// How a caption and its value share one row of a monitoring column, in pixels.
struct RowSplit
{
    int captionWidth; // room for the caption; less than it needs: elide it
    int valueLeft;
    int valueWidth; // room for the value; less than it needs: elide it

    bool operator==(const RowSplit &) const = default;
};

// The value starts half-way when both halves hold their text, right after the caption when
// the row holds both, and flush right otherwise. When the row cannot hold both, the value gives
// way first, down to two fifths of the row (or `minimumValue` pixels on a narrow one), so the
// caption stays readable: "Server 1" and "Server 2" must not both become "S..".
constexpr RowSplit splitRow(int width, int captionWidth, int valueWidth, int gap = 12,
                            int minimumValue = 32)
{
    const int half = width / 2;
    if (half >= captionWidth + gap && half >= valueWidth)
        return {captionWidth, half, valueWidth};
    if (width >= captionWidth + gap + valueWidth)
        return {captionWidth, half >= valueWidth ? captionWidth + gap : width - valueWidth,
                valueWidth};
    const int valueShare = qMax(minimumValue, (width - gap) * 2 / 5);
    const int captionRoom = qBound(0, width - gap - qMin(valueWidth, valueShare), captionWidth);
    const int valueRoom = qMax(0, width - captionRoom - gap);
    return {captionRoom, width - valueRoom, valueRoom};
}

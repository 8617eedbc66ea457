#pragma once

#include <QSize>

#include <optional>
#include <vector>

// The scale a compositor gives an output, whole (2 at 200 %) or fractional
// (1.5 at 150 %): plain values, no window.
namespace overlay {

// Kept in 120ths, the unit compositors use for fractional scales: 120 is
// 100 %, 150 is 125 %, 180 is 150 %, 210 is 175 %. A logical pixel of the
// compositor is per120 / 120 device pixels.
class OutputScale
{
public:
    constexpr OutputScale() = default;
    static constexpr OutputScale whole(int s) { return OutputScale(s < 1 ? 120 : s * 120); }
    static constexpr OutputScale fromPer120(int per120) { return OutputScale(per120 < 120 ? 120 : per120); }
    // The scale of an output whose current mode is `device` pixels and whose
    // logical size is `logical` (as xdg-output gives it, rounded to whole
    // logical pixels by the compositor): the larger side's ratio to the
    // nearest 120th. None when either size is empty.
    static std::optional<OutputScale> fromSizes(QSize device, QSize logical);

    constexpr int per120() const { return m_per120; }
    constexpr double value() const { return m_per120 / 120.0; }
    constexpr bool isWhole() const { return m_per120 % 120 == 0; }
    constexpr bool isOne() const { return m_per120 == 120; }

    // The smallest square of device pixels that is whole logical pixels:
    // blockDevice() device pixels are blockLogical() logical ones (3 and 2
    // at 1.5, 5 and 4 at 1.25, 7 and 4 at 1.75, 2 and 1 at 2). Only a region
    // or size in whole such blocks reaches the compositor exactly.
    int blockDevice() const;
    int blockLogical() const;

    // A length in device pixels in the compositor's logical pixels.
    double toLogical(int device) const { return device * 120.0 / m_per120; }
    // A length in device pixels rounded up to whole blocks.
    int roundUpToBlocks(int device) const;

    friend constexpr bool operator==(OutputScale a, OutputScale b) { return a.m_per120 == b.m_per120; }

private:
    explicit constexpr OutputScale(int per120)
        : m_per120(per120)
    { }
    int m_per120 = 120;
};

// What a Wayland output says of its scale.
struct OutputFacts {
    int wholeScale = 1;                   // wl_output's scale
    std::optional<OutputScale> fromSizes; // its mode against its logical size
};

// The scale the tools work to on each output. A fractional scale only where
// the compositor offers fractional scales to clients and Qt's Wayland
// client takes them (from Qt 6.5): otherwise Qt draws at the output's whole
// scale and the compositor shrinks the picture, and that whole scale is the
// one to undo.
std::vector<OutputScale> workingOutputScales(const std::vector<OutputFacts> &outputs, bool compositorOffersFractional,
                                             bool qtTakesFractional);

} // namespace overlay

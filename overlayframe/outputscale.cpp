/*
 * Derives output scales in 120ths, and from them the pixel blocks, by reducing per120 / 120 with
 * their gcd.
 */
#include "outputscale.h"

#include <cmath>
#include <numeric>

namespace overlay {

std::optional<OutputScale> OutputScale::fromSizes(QSize device, QSize logical)
{
    if (device.isEmpty() || logical.isEmpty())
        return std::nullopt;
    // The larger side: the compositor rounds the logical size, and a longer
    // side makes that rounding the smaller share of it.
    const bool byWidth = device.width() >= device.height();
    // 3840 device pixels over 2560 logical ones give 1.5, kept as 180.
    const double ratio
        = byWidth ? double(device.width()) / logical.width() : double(device.height()) / logical.height();
    return fromPer120(static_cast<int>(std::lround(ratio * 120)));
}

int OutputScale::blockDevice() const
{
    return m_per120 / std::gcd(m_per120, 120);
}

int OutputScale::blockLogical() const
{
    return 120 / std::gcd(m_per120, 120);
}

int OutputScale::roundUpToBlocks(int device) const
{
    const int block = blockDevice();
    // With blocks of 5, a length of 11 becomes 15 / 5 * 5 = 15, while 10 gives 14 / 5 * 5 and
    // stays 10.
    return (device + block - 1) / block * block;
}

std::vector<OutputScale> workingOutputScales(const std::vector<OutputFacts> &outputs, bool compositorOffersFractional,
                                             bool qtTakesFractional)
{
    std::vector<OutputScale> scales;
    scales.reserve(outputs.size());
    for (const OutputFacts &o : outputs) {
        // An output without a scale from its sizes uses its whole scale even where fractions are
        // supported.
        if (compositorOffersFractional && qtTakesFractional && o.fromSizes)
            scales.push_back(*o.fromSizes);
        else
            scales.push_back(OutputScale::whole(o.wholeScale));
    }
    return scales;
}

} // namespace overlay

#pragma once

// Shared by the fuzz targets: the regional settings of the three locales the
// value boxes are fuzzed under, and a way to fail that libFuzzer records.

#include "valuetext.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline constexpr std::array<const char *, 3> kLocales{"C", "en_US.UTF-8", "de_DE.UTF-8"};

// Read once, at start-up, the way the program reads them.
inline const std::array<rangeruler::RegionalSettings, 3> &settings()
{
    static const auto all = [] {
        std::array<rangeruler::RegionalSettings, 3> s;
        for (std::size_t i = 0; i < kLocales.size(); ++i) {
            if (std::setlocale(LC_ALL, kLocales[i]) == nullptr) {
                std::fprintf(stderr, "locale %s is not available (scripts/deps.sh test)\n", kLocales[i]);
                std::abort();
            }
            s[i] = rangeruler::readRegionalSettings();
        }
        return s;
    }();
    return all;
}

// The first byte picks the locale; it is made current too, as in the
// running program, so that nothing may lean on the C library's own rules.
inline const rangeruler::RegionalSettings &pickLocale(const std::uint8_t *&data, std::size_t &size)
{
    std::size_t index = 0;
    if (size > 0) {
        index = data[0] % kLocales.size();
        ++data;
        --size;
    }
    static std::size_t current = kLocales.size();
    if (index != current) {
        std::setlocale(LC_ALL, kLocales[index]);
        current = index;
    }
    return settings()[index];
}

[[noreturn]] inline void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "property broken: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz

// SPDX-License-Identifier: GPL-3.0-or-later
// The check of the fuzz targets: a broken invariant aborts, so that libFuzzer
// keeps the input that broke it (asserts would vanish in release builds).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                       \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// As FUZZ_CHECK, printing `shown` (a QString) first.
#define FUZZ_CHECK_SHOWING(cond, shown)                                         \
    do {                                                                        \
        if (!(cond)) std::fprintf(stderr, "with: %s\n", qUtf8Printable(shown)); \
        FUZZ_CHECK(cond);                                                       \
    } while (0)

namespace velmara::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace velmara::fuzz

#include "currency.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qz {

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0.0)
        return Currency();
    // Round the decimal that the double stands for (15 significant digits, as
    // it is shown), not its binary neighbour: 2.00005 is a half, and rounds to even.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const bool negative = buf[0] == '-';
    const char *p = buf + (negative ? 1 : 0);
    __int128 mantissa = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            mantissa = mantissa * 10 + (*p - '0');
    }
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    // mantissa has 15 digits: value = mantissa * 10^(exponent - 14); scale by 10^4.
    int shift = exponent - 14 + 4;
    if (shift > 6)
        return std::nullopt; // far beyond the int64 range
    while (shift > 0) {
        mantissa *= 10;
        --shift;
    }
    if (shift < 0) {
        if (shift < -20)
            return Currency();
        __int128 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        const __int128 quotient = mantissa / divisor;
        const __int128 remainder = mantissa % divisor;
        mantissa = quotient;
        if (remainder * 2 > divisor || (remainder * 2 == divisor && (quotient % 2) != 0))
            mantissa += 1;
    }
    if (mantissa > __int128(INT64_MAX))
        return std::nullopt;
    const qint64 raw = qint64(mantissa);
    return Currency(negative ? -raw : raw);
}

} // namespace qz

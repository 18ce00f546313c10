#pragma once

#include <QtGlobal>

#include <compare>
#include <optional>

namespace qz {

// A fixed-point amount with four decimal places, held as a 64-bit count of
// ten-thousandths so that sums of money never drift.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths) { return Currency(tenThousandths); }
    // Rounds to four decimals, halves to even; nullopt for NaN, infinity or a value out of range.
    static std::optional<Currency> fromDouble(double value);
    static constexpr Currency fromUnits(qint64 units) { return Currency(units * Scale); }

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    constexpr bool isZero() const { return m_raw == 0; }

    constexpr Currency operator+(Currency o) const { return Currency(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return Currency(m_raw - o.m_raw); }
    constexpr Currency operator-() const { return Currency(-m_raw); }
    Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    constexpr auto operator<=>(const Currency &) const = default;

private:
    constexpr explicit Currency(qint64 raw)
        : m_raw(raw)
    {}
    qint64 m_raw = 0;
};

} // namespace qz

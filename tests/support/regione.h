#pragma once

// A region for one scope: the program's regional format and the C library's
// numbers (LC_NUMERIC, as QApplication sets them on a system of that region),
// both put back as they were however the scope ends, a failed assertion
// included, so that the tests after it keep theirs.

#include "platform/base/format.h"

#include <clocale>
#include <string>

class RegioneDiProva
{
public:
    RegioneDiProva()
        : m_regione(qz::userLocale())
        , m_numeri(std::setlocale(LC_NUMERIC, nullptr))
    {}
    ~RegioneDiProva()
    {
        std::setlocale(LC_NUMERIC, m_numeri.c_str());
        qz::setUserLocale(m_regione);
    }
    RegioneDiProva(const RegioneDiProva &) = delete;
    RegioneDiProva &operator=(const RegioneDiProva &) = delete;

    void regione(const QLocale &locale) { qz::setUserLocale(locale); }
    // False when the system lacks that locale; the test set-up
    // (./quarzel.sh test) generates every one the tests use.
    bool numeriDelC(const char *locale) { return std::setlocale(LC_NUMERIC, locale) != nullptr; }

private:
    QLocale m_regione;
    std::string m_numeri;
};

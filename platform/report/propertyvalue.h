#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

// Conversions of property values as the code passes them (numbers, QColor,
// bool) or as a layout file writes them (text), with the ranges a page allows.
namespace report::value {

constexpr int MaxTwips = 100000;

std::optional<int> twips(const QVariant &value, int min = 0, int max = MaxTwips);
std::optional<double> number(const QVariant &value, double min, double max);
std::optional<bool> boolean(const QVariant &value);
// "#rrggbb", "transparent" or "" (no colour), a QColor, or a number as
// RGB(r, g, b) gives it: r + 256 g + 65536 b.
std::optional<QColor> color(const QVariant &value);
// "left", "center", "right".
std::optional<Qt::Alignment> alignment(const QVariant &value);
std::optional<QString> text(const QVariant &value);

QString colorText(const QColor &color);
QString alignmentText(Qt::Alignment alignment);

} // namespace report::value

/*
 * Turns loosely typed property values into checked ones, and colours and alignments back into
 * layout text. A reader answers nullopt for what it cannot take, so the caller can refuse the
 * value without changing anything.
 */
#include "propertyvalue.h"

#include <cmath>

namespace report::value {

// Booleans are left out although QVariant would turn them into 0 or 1, and text such as "8,5"
// fails to convert. NaN and infinity are refused too; min and max themselves are allowed.
std::optional<double> number(const QVariant &value, double min, double max)
{
    double v = 0;
    bool ok = false;
    if (value.typeId() == QMetaType::QString) {
        v = value.toString().trimmed().toDouble(&ok); // C locale: a layout file writes "8.5"
    } else if (value.canConvert<double>() && value.typeId() != QMetaType::Bool) {
        v = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(v) || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<int> twips(const QVariant &value, int min, int max)
{
    // The range is checked before rounding: with min 0, -0.4 is refused rather than becoming 0,
    // while 8.5 becomes 9. As the bounds are whole numbers, rounding cannot leave them.
    const auto v = number(value, min, max);
    if (!v)
        return std::nullopt;
    return int(std::lround(*v));
}

std::optional<bool> boolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString t = value.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QColor> color(const QVariant &value)
{
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        // An invalid QColor inside a filled optional means no colour; nullopt means the value
        // could not be read.
        if (t.isEmpty() || t.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
            return QColor();
        static const QLatin1String hex("0123456789abcdefABCDEF");
        // Names such as "red" and the short "#rgb" form, which QColor itself would accept, are
        // refused.
        if (t.size() != 7 || t[0] != QLatin1Char('#'))
            return std::nullopt;
        for (int i = 1; i < 7; ++i) {
            if (!QString(hex).contains(t[i]))
                return std::nullopt;
        }
        return QColor(t);
    }
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    // Red is the lowest byte, the reverse of "#rrggbb": 255 gives pure red and 16711680 (0xFF0000)
    // pure blue.
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

std::optional<Qt::Alignment> alignment(const QVariant &value)
{
    const QString t = value.toString().trimmed().toLower();
    if (t == QLatin1String("left"))
        return Qt::AlignLeft;
    if (t == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (t == QLatin1String("right"))
        return Qt::AlignRight;
    return std::nullopt;
}

std::optional<QString> text(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    if (!value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

QString colorText(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("transparent");
}

QString alignmentText(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

} // namespace report::value

/*
 * Keeps the state of the controls on a report and lets it be read and changed either by typed
 * setters or by property name. A named change enters through Control::setProperty, which folds the
 * name to lower case and hands it to setOwnProperty; Label and Field chain from there to
 * TextControl and BoxControl, and Rectangle to BoxControl. Reading takes the same path through
 * property and ownProperty. An accepted change ends in one touch() of the owning report, made by
 * the typed setter or by setProperty, so the setOwnProperty overrides assign fields without
 * touching. DataControl also owns a connection and a recordset, which live from open() to close(),
 * and Field turns database values into the text to show.
 */
#include "controls.h"

#include "propertyvalue.h"
#include "report.h"
#include "reporterror.h"

#include "platform/base/format.h"

#include <QHash>

namespace report {

// An invalid background is hashed as 0 instead of by its rgba, so all invalid backgrounds hash
// alike. A valid colour whose rgba is also 0 merely shares the bucket. A member added to the
// comparison of styles may be left out here, but one that the comparison ignores must not be
// added, or equal styles would get different hashes.
size_t qHash(const TextStyle &s, size_t seed)
{
    return qHashMulti(seed, s.fontName, s.fontSize, s.bold, s.italic, s.underline,
                      s.foreColor.rgba(), s.backColor.isValid() ? s.backColor.rgba() : 0u,
                      int(s.alignment));
}

// --- Control -------------------------------------------------------------------------------

Control::Control(ControlType type, QString name)
    : m_type(type)
    , m_name(std::move(name))
{}

Control::~Control() = default;

void Control::setVisible(bool visible)
{
    m_visible = visible;
    touch();
}

// Returns true only when the value was taken; an unknown name and an unusable value both give
// false, and then the report is not touched. Overrides of setOwnProperty receive the key already
// in lower case, so they must compare with lower-case literals: "FontName" arrives as "fontname".
bool Control::setProperty(const QString &name, const QVariant &value)
{
    const QString key = name.toLower();
    if (key == QLatin1String("visible")) {
        const auto v = value::boolean(value);
        if (!v)
            return false;
        // setVisible touches the report itself, so this branch returns before the touch below.
        setVisible(*v);
        return true;
    }
    if (key == QLatin1String("name"))
        return false; // a control keeps the name it was created with
    if (!setOwnProperty(key, value))
        return false;
    touch();
    return true;
}

// An unknown name gives an invalid QVariant, which is how a caller tells it from a property that
// is merely empty.
QVariant Control::property(const QString &name) const
{
    const QString key = name.toLower();
    if (key == QLatin1String("visible"))
        return m_visible;
    if (key == QLatin1String("name"))
        return m_name;
    return ownProperty(key);
}

// End of the chain for a control that defines no properties of its own: every key is refused.
bool Control::setOwnProperty(const QString &, const QVariant &)
{
    return false;
}

QVariant Control::ownProperty(const QString &) const
{
    return {};
}

// A control that belongs to no report yet has no one to notify, so its changes are simply stored.
void Control::touch()
{
    if (m_report)
        m_report->touch();
}

// --- BoxControl ----------------------------------------------------------------------------

BoxControl::BoxControl(ControlType type, QString name, const QRect &geometry)
    : Control(type, std::move(name))
    , m_geometry(geometry)
{}

void BoxControl::setGeometry(const QRect &geometry)
{
    m_geometry = geometry;
    touch();
}

// The value is converted before the key is known, because all four keys take a length. If the
// conversion fails no branch matches and the result is false, with the rectangle unchanged;
// TextControl relies on that when it offers every key here first.
bool BoxControl::setOwnProperty(const QString &key, const QVariant &v)
{
    // moveLeft and moveTop shift the box and keep its size, where QRect's setLeft would stretch
    // it. With left 100 and width 500, setting left to 200 still leaves width 500. setWidth and
    // setHeight keep the top left corner in place.
    const auto t = value::twips(v);
    if (key == QLatin1String("left") && t)
        m_geometry.moveLeft(*t);
    else if (key == QLatin1String("top") && t)
        m_geometry.moveTop(*t);
    else if (key == QLatin1String("width") && t)
        m_geometry.setWidth(*t);
    else if (key == QLatin1String("height") && t)
        m_geometry.setHeight(*t);
    else
        return false;
    return true;
}

QVariant BoxControl::ownProperty(const QString &key) const
{
    if (key == QLatin1String("left"))
        return m_geometry.left();
    if (key == QLatin1String("top"))
        return m_geometry.top();
    if (key == QLatin1String("width"))
        return m_geometry.width();
    if (key == QLatin1String("height"))
        return m_geometry.height();
    return {};
}

// --- TextControl ---------------------------------------------------------------------------

TextControl::TextControl(ControlType type, QString name, const QRect &geometry)
    : BoxControl(type, std::move(name), geometry)
{}

void TextControl::setStyle(const TextStyle &style)
{
    m_style = style;
    touch();
}

// A false from BoxControl can mean a foreign key or a bad length. Both go on through the tests
// below, where "left" with a bad value matches nothing and ends in the final false.
bool TextControl::setOwnProperty(const QString &key, const QVariant &v)
{
    if (BoxControl::setOwnProperty(key, v))
        return true;
    TextStyle &s = m_style;
    if (key == QLatin1String("fontname")) {
        const QString name = v.toString().trimmed();
        // The length is checked after trimming, in UTF-16 units; a refused name leaves the
        // previous font in place.
        if (name.isEmpty() || name.size() > 64)
            return false;
        s.fontName = name;
    } else if (key == QLatin1String("fontsize")) {
        const auto size = value::number(v, 1.0, 200.0);
        if (!size)
            return false;
        s.fontSize = *size;
    } else if (key == QLatin1String("fontbold") || key == QLatin1String("fontitalic") ||
               key == QLatin1String("fontunderline")) {
        // The three flags share one conversion. The conditional expression below yields the chosen
        // member itself, not a copy, so the assignment lands in the style.
        const auto b = value::boolean(v);
        if (!b)
            return false;
        (key == QLatin1String("fontbold")     ? s.bold
         : key == QLatin1String("fontitalic") ? s.italic
                                              : s.underline) = *b;
    } else if (key == QLatin1String("forecolor") || key == QLatin1String("backcolor")) {
        const auto c = value::color(v);
        // An invalid colour is accepted for the background only; text must have a valid one.
        if (!c || (key == QLatin1String("forecolor") && !c->isValid()))
            return false;
        (key == QLatin1String("forecolor") ? s.foreColor : s.backColor) = *c;
    } else if (key == QLatin1String("alignment")) {
        const auto a = value::alignment(v);
        if (!a)
            return false;
        s.alignment = *a;
    } else {
        return false;
    }
    return true;
}

QVariant TextControl::ownProperty(const QString &key) const
{
    const TextStyle &s = m_style;
    if (key == QLatin1String("fontname"))
        return s.fontName;
    if (key == QLatin1String("fontsize"))
        return s.fontSize;
    if (key == QLatin1String("fontbold"))
        return s.bold;
    if (key == QLatin1String("fontitalic"))
        return s.italic;
    if (key == QLatin1String("fontunderline"))
        return s.underline;
    if (key == QLatin1String("forecolor"))
        return value::colorText(s.foreColor);
    if (key == QLatin1String("backcolor"))
        return value::colorText(s.backColor);
    if (key == QLatin1String("alignment"))
        return value::alignmentText(s.alignment);
    return BoxControl::ownProperty(key);
}

// --- Label ---------------------------------------------------------------------------------

Label::Label(QString name, const QRect &geometry, QString caption)
    : TextControl(ControlType::Label, std::move(name), geometry)
    , m_caption(std::move(caption))
{}

void Label::setCaption(const QString &caption)
{
    m_caption = caption;
    touch();
}

bool Label::setOwnProperty(const QString &key, const QVariant &v)
{
    if (key == QLatin1String("caption")) {
        const auto t = value::text(v);
        if (!t)
            return false;
        // Assigned directly and not through setCaption, which would touch the report a second time
        // once setProperty does so.
        m_caption = *t;
        return true;
    }
    return TextControl::setOwnProperty(key, v);
}

QVariant Label::ownProperty(const QString &key) const
{
    if (key == QLatin1String("caption"))
        return m_caption;
    return TextControl::ownProperty(key);
}

// --- Field ---------------------------------------------------------------------------------

namespace {

// A single d, m, y, h, n or s anywhere, in either case, makes the whole pattern a date pattern:
// "dd/mm/yyyy" is decided at its first letter, while "#,##0.00" has none and counts as a number
// pattern.
bool isDatePattern(const QString &pattern)
{
    for (QChar c : pattern) {
        switch (c.toLower().unicode()) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 'n':
        case 's':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Empty text means no summary, whereas an unknown word gives nullopt so that the caller can refuse
// it and keep the old setting.
std::optional<Summary> summaryFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("none"))
        return Summary::None;
    if (t == QLatin1String("sum"))
        return Summary::Sum;
    if (t == QLatin1String("pagenumber"))
        return Summary::PageNumber;
    if (t == QLatin1String("pagecount"))
        return Summary::PageCount;
    return std::nullopt;
}

// These spellings must stay readable by summaryFromText, which ignores case: "pageNumber" is
// lowered to "pagenumber" and matches.
QString summaryText(Summary s)
{
    switch (s) {
    case Summary::None:
        return QStringLiteral("none");
    case Summary::Sum:
        return QStringLiteral("sum");
    case Summary::PageNumber:
        return QStringLiteral("pageNumber");
    case Summary::PageCount:
        return QStringLiteral("pageCount");
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new enumerator is not handled.
    return {};
}

} // namespace

Field::Field(QString name, const QRect &geometry, QString dataField, QString outputFormat)
    : TextControl(ControlType::Field, std::move(name), geometry)
    , m_dataField(std::move(dataField))
    , m_outputFormat(std::move(outputFormat))
{}

void Field::setText(const QString &text)
{
    m_text = text;
    touch();
}

void Field::setDataField(const QString &dataField)
{
    m_dataField = dataField;
    touch();
}

void Field::setOutputFormat(const QString &format)
{
    m_outputFormat = format;
    touch();
}

void Field::setSummary(Summary summary)
{
    m_summary = summary;
    touch();
}

// The pattern is judged before the kind of the value, so the same number or text can take the date
// path or the number path. Whatever does not suit the pattern is shown as plain text instead of
// raising an error.
QString Field::formatValue(const db::Value &v) const
{
    // Null must leave first, since converting it raises error 94.
    if (v.isNull())
        return QString();
    const QString &f = m_outputFormat;
    if (f.isEmpty())
        return v.toString();
    if (isDatePattern(f)) {
        if (v.kind() == db::Value::Kind::DateTime)
            return qz::formatDate(v.toDateTime(), f);
        // Text that holds a date is parsed and formatted like a real one; other text, and numbers
        // under a date pattern, fall through to plain text.
        if (v.isText()) {
            if (const auto dt = qz::parseDateTime(v.toString()))
                return qz::formatDate(*dt, f);
        }
        return v.toString();
    }
    switch (v.kind()) {
    // Amounts have their own formatter, so they are not passed through a floating-point number on
    // the way.
    case db::Value::Kind::Currency:
        return qz::formatCurrency(v.toCurrency(), f);
    case db::Value::Kind::Int:
    case db::Value::Kind::Double:
        return qz::formatNumber(v.toDouble(), f);
    case db::Value::Kind::Text:
        if (const auto n = qz::parseNumber(v.toString()))
            return qz::formatNumber(*n, f);
        return v.toString();
    // Null has already returned, so true/false values and date-times under a number pattern end up
    // here.
    default:
        return v.toString();
    }
}

bool Field::setOwnProperty(const QString &key, const QVariant &v)
{
    if (key == QLatin1String("text") || key == QLatin1String("datafield") ||
        key == QLatin1String("outputformat")) {
        const auto t = value::text(v);
        if (!t)
            return false;
        (key == QLatin1String("text")        ? m_text
         : key == QLatin1String("datafield") ? m_dataField
                                             : m_outputFormat) = *t;
        return true;
    }
    if (key == QLatin1String("summary")) {
        // An invalid QVariant converts to empty text, which summaryFromText reads as None, so
        // assigning one clears the summary instead of being refused.
        const auto s = summaryFromText(v.toString());
        if (!s)
            return false;
        m_summary = *s;
        return true;
    }
    return TextControl::setOwnProperty(key, v);
}

QVariant Field::ownProperty(const QString &key) const
{
    if (key == QLatin1String("text"))
        return m_text;
    if (key == QLatin1String("datafield"))
        return m_dataField;
    if (key == QLatin1String("outputformat"))
        return m_outputFormat;
    if (key == QLatin1String("summary"))
        return summaryText(m_summary);
    return TextControl::ownProperty(key);
}

// --- Line ----------------------------------------------------------------------------------

Line::Line(QString name, const QPoint &from, const QPoint &to)
    : Control(ControlType::Line, std::move(name))
    , m_from(from)
    , m_to(to)
{}

void Line::setPoints(const QPoint &from, const QPoint &to)
{
    m_from = from;
    m_to = to;
    touch();
}

bool Line::setOwnProperty(const QString &key, const QVariant &v)
{
    // The colour has to be handled before the length conversion below, which applies to every
    // remaining key and returns false when it fails.
    if (key == QLatin1String("linecolor")) {
        const auto c = value::color(v);
        if (!c || !c->isValid())
            return false;
        m_lineColor = *c;
        return true;
    }
    const auto t = value::twips(v);
    if (!t)
        return false;
    // For the width, the limit is part of the condition: 1000 is stored, while 1001 matches no
    // branch and is refused like an unknown key. The end points have no such limit here.
    if (key == QLatin1String("x1"))
        m_from.setX(*t);
    else if (key == QLatin1String("y1"))
        m_from.setY(*t);
    else if (key == QLatin1String("x2"))
        m_to.setX(*t);
    else if (key == QLatin1String("y2"))
        m_to.setY(*t);
    else if (key == QLatin1String("linewidth") && *t <= 1000)
        m_lineWidth = *t;
    else
        return false;
    return true;
}

QVariant Line::ownProperty(const QString &key) const
{
    if (key == QLatin1String("x1"))
        return m_from.x();
    if (key == QLatin1String("y1"))
        return m_from.y();
    if (key == QLatin1String("x2"))
        return m_to.x();
    if (key == QLatin1String("y2"))
        return m_to.y();
    if (key == QLatin1String("linewidth"))
        return m_lineWidth;
    if (key == QLatin1String("linecolor"))
        return value::colorText(m_lineColor);
    return {};
}

// --- Rectangle -----------------------------------------------------------------------------

Rectangle::Rectangle(QString name, const QRect &geometry)
    : BoxControl(ControlType::Rectangle, std::move(name), geometry)
{}

bool Rectangle::setOwnProperty(const QString &key, const QVariant &v)
{
    if (key == QLatin1String("linecolor") || key == QLatin1String("backcolor")) {
        const auto c = value::color(v);
        // Unlike Line, an invalid colour is accepted here for the outline as well as for the
        // background.
        if (!c)
            return false;
        (key == QLatin1String("linecolor") ? m_lineColor : m_backColor) = *c;
        return true;
    }
    if (key == QLatin1String("linewidth")) {
        const auto t = value::twips(v, 0, 1000);
        if (!t)
            return false;
        m_lineWidth = *t;
        return true;
    }
    return BoxControl::setOwnProperty(key, v);
}

QVariant Rectangle::ownProperty(const QString &key) const
{
    if (key == QLatin1String("linecolor"))
        return value::colorText(m_lineColor);
    if (key == QLatin1String("backcolor"))
        return value::colorText(m_backColor);
    if (key == QLatin1String("linewidth"))
        return m_lineWidth;
    return BoxControl::ownProperty(key);
}

// --- Picture -------------------------------------------------------------------------------

Picture::Picture(QString name, const QRect &geometry, const QImage &image)
    : BoxControl(ControlType::Picture, std::move(name), geometry)
    , m_image(image)
{}

void Picture::setImage(const QImage &image)
{
    m_image = image;
    touch();
}

// --- DataControl ---------------------------------------------------------------------------

namespace {
// A static inside the function is built on first use, so a provider can be installed even while
// other static objects are still being initialised. There is one for the whole process.
ConnectionStringProvider &providerHolder()
{
    static ConnectionStringProvider provider;
    return provider;
}
} // namespace

void setConnectionStringProvider(ConnectionStringProvider provider)
{
    providerHolder() = std::move(provider);
}

// Until a provider is installed, the name goes unchanged into a plain DSN string: "Archivio" gives
// "DSN=Archivio;".
QString connectionStringFor(const QString &dataSourceName)
{
    if (providerHolder())
        return providerHolder()(dataSourceName);
    return QStringLiteral("DSN=") + dataSourceName + QLatin1Char(';');
}

DataControl::DataControl(QString name)
    : Control(ControlType::DataControl, std::move(name))
{}

DataControl::~DataControl()
{
    close();
}

// Only stores the name; it takes effect at the next open(), as does a new source.
void DataControl::setDataSourceName(const QString &name)
{
    m_dataSourceName = name;
    touch();
}

void DataControl::setSource(const QString &sql)
{
    m_source = sql;
    touch();
}

// With nothing open, because open() was not called or the source was blank, this raises the
// no-current-row error instead of reading through a null pointer.
db::Value DataControl::field(const QString &name) const
{
    if (!m_recordset)
        throw db::DbError(db::err::NoCurrentRow,
                          QStringLiteral("BOF o EOF è True oppure il record corrente è stato "
                                         "eliminato."));
    return m_recordset->field(name);
}

bool DataControl::setOwnProperty(const QString &key, const QVariant &v)
{
    const auto t = value::text(v);
    if (!t)
        return false;
    if (key == QLatin1String("datasourcename"))
        m_dataSourceName = *t;
    else if (key == QLatin1String("source"))
        m_source = *t;
    else
        return false;
    return true;
}

QVariant DataControl::ownProperty(const QString &key) const
{
    if (key == QLatin1String("datasourcename"))
        return m_dataSourceName;
    if (key == QLatin1String("source"))
        return m_source;
    return {};
}

// Closes what was open before anything else, so a blank source or a failed opening leaves the
// control closed, not showing the rows of the earlier query.
void DataControl::open()
{
    close();
    if (m_source.trimmed().isEmpty())
        return;
    // Both objects stay in locals until each has opened. If either call throws, the locals are
    // destroyed, the recordset before the connection it uses, and the members remain empty.
    auto connection = std::make_unique<db::Connection>();
    connection->open(connectionStringFor(m_dataSourceName));
    auto rows = std::make_unique<db::Recordset>();
    rows->open(m_source, *connection, db::adOpenKeyset, db::adLockReadOnly);
    m_connection = std::move(connection);
    m_recordset = std::move(rows);
}

// The recordset goes first because it was opened on the connection. Resetting both pointers makes
// a repeated call do nothing, which open() and the destructor count on.
void DataControl::close()
{
    if (m_recordset) {
        m_recordset->close();
        m_recordset.reset();
    }
    if (m_connection) {
        m_connection->close();
        m_connection.reset();
    }
}

} // namespace report

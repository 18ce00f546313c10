#pragma once

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/value.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace report {

class Report;
class Section;

enum class ControlType { Label, Field, Line, Rectangle, Picture, DataControl };

// How a label or a field draws its text.
struct TextStyle
{
    QString fontName = QStringLiteral("DejaVu Sans");
    double fontSize = 9.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor foreColor = QColor(0, 0, 0);
    QColor backColor; // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft;

    bool operator==(const TextStyle &other) const = default;
};
size_t qHash(const TextStyle &style, size_t seed = 0);

// A control of a section, addressed by its name (without regard to case).
// Properties can also be read and written by name, as layouts and the code
// address them: see docs/report-layouts.md for the names each control has.
class Control
{
public:
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    ControlType type() const { return m_type; }
    const QString &name() const { return m_name; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    // False when the control has no property of that name or the value does
    // not fit it; the control is then unchanged. Text values are read as a
    // layout file writes them ("true", "#rrggbb", "center", "12.5").
    bool setProperty(const QString &name, const QVariant &value);
    // An invalid QVariant for a property the control does not have.
    QVariant property(const QString &name) const;

protected:
    Control(ControlType type, QString name);
    // Keys come in lower case.
    virtual bool setOwnProperty(const QString &key, const QVariant &value);
    virtual QVariant ownProperty(const QString &key) const;
    void touch();

private:
    friend class Section;
    ControlType m_type;
    QString m_name;
    bool m_visible = true;
    Report *m_report = nullptr;
};

// A control that fills a box: left, top, width and height in twips, the top
// measured from the top of its section and the left from the left margin.
class BoxControl : public Control
{
public:
    const QRect &geometry() const { return m_geometry; }
    void setGeometry(const QRect &geometry);

protected:
    BoxControl(ControlType type, QString name, const QRect &geometry);
    bool setOwnProperty(const QString &key, const QVariant &value) override;
    QVariant ownProperty(const QString &key) const override;

private:
    QRect m_geometry;
};

class TextControl : public BoxControl
{
public:
    const TextStyle &style() const { return m_style; }
    void setStyle(const TextStyle &style);

protected:
    TextControl(ControlType type, QString name, const QRect &geometry);
    bool setOwnProperty(const QString &key, const QVariant &value) override;
    QVariant ownProperty(const QString &key) const override;

private:
    TextStyle m_style;
};

class Label : public TextControl
{
public:
    Label(QString name, const QRect &geometry, QString caption = QString());
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);

protected:
    bool setOwnProperty(const QString &key, const QVariant &value) override;
    QVariant ownProperty(const QString &key) const override;

private:
    QString m_caption;
};

enum class Summary {
    None,
    Sum, // the sum of the data field over the rows printed so far: the grand total at the end
    PageNumber, // the current page, counted over the whole report
    PageCount,  // the number of pages of the report
};

// A field shows the value of a column of the current row (its data field) in
// its output format, a summary, or, unbound, the text the code gives it.
// Text given by the code is printed as it stands, without the output format.
class Field : public TextControl
{
public:
    Field(QString name, const QRect &geometry, QString dataField = QString(),
          QString outputFormat = QString());

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &dataField() const { return m_dataField; }
    void setDataField(const QString &dataField);
    const QString &outputFormat() const { return m_outputFormat; }
    void setOutputFormat(const QString &format);
    Summary summary() const { return m_summary; }
    void setSummary(Summary summary);

    // The text of a value in the output format: numbers ("#,##0.00", "0.00",
    // "0.0") and dates ("dd/mm/yyyy") in the user's regional format.
    QString formatValue(const db::Value &value) const;

protected:
    bool setOwnProperty(const QString &key, const QVariant &value) override;
    QVariant ownProperty(const QString &key) const override;

private:
    friend class Paginator;
    QString m_text;
    QString m_dataField;
    QString m_outputFormat;
    Summary m_summary = Summary::None;
};

// A line from (x1, y1) to (x2, y2), in twips within its section.
class Line : public Control
{
public:
    Line(QString name, const QPoint &from, const QPoint &to);
    const QPoint &from() const { return m_from; }
    const QPoint &to() const { return m_to; }
    void setPoints(const QPoint &from, const QPoint &to);
    int lineWidth() const { return m_lineWidth; }
    const QColor &lineColor() const { return m_lineColor; }

protected:
    bool setOwnProperty(const QString &key, const QVariant &value) override;
    QVariant ownProperty(const QString &key) const override;

private:
    QPoint m_from;
    QPoint m_to;
    int m_lineWidth = 15; // twips
    QColor m_lineColor = QColor(0, 0, 0);
};

class Rectangle : public BoxControl
{
public:
    Rectangle(QString name, const QRect &geometry);
    int lineWidth() const { return m_lineWidth; }
    const QColor &lineColor() const { return m_lineColor; } // invalid: no border
    const QColor &backColor() const { return m_backColor; } // invalid: not filled

protected:
    bool setOwnProperty(const QString &key, const QVariant &value) override;
    QVariant ownProperty(const QString &key) const override;

private:
    int m_lineWidth = 15;
    QColor m_lineColor = QColor(0, 0, 0);
    QColor m_backColor;
};

// An image kept in the layout itself, drawn inside its box with its proportions.
class Picture : public BoxControl
{
public:
    Picture(QString name, const QRect &geometry, const QImage &image = QImage());
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

private:
    QImage m_image;
};

// Finds the connection string of a data source: start-up installs one that adds
// the installation's password. Without one the string is "DSN=<name>;".
using ConnectionStringProvider = std::function<QString(const QString &dataSourceName)>;
void setConnectionStringProvider(ConnectionStringProvider provider);
QString connectionStringFor(const QString &dataSourceName);

// The rows of the detail section: the code sets the data source name and the
// SQL source; the report opens its own connection for the run and closes it
// after. While a detail row is formatted, field() gives that row's columns.
class DataControl : public Control
{
public:
    explicit DataControl(QString name);
    ~DataControl() override;

    const QString &dataSourceName() const { return m_dataSourceName; }
    void setDataSourceName(const QString &name);
    const QString &source() const { return m_source; }
    void setSource(const QString &sql);

    // The rows while the report runs; nullptr outside a run or without a source.
    const db::Recordset *recordset() const { return m_recordset.get(); }
    // A column of the row being formatted (names without regard to case).
    db::Value field(const QString &name) const;

protected:
    bool setOwnProperty(const QString &key, const QVariant &value) override;
    QVariant ownProperty(const QString &key) const override;

private:
    friend class Paginator;
    void open();
    void close();
    db::Recordset *rows() { return m_recordset.get(); }

    QString m_dataSourceName;
    QString m_source;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<db::Recordset> m_recordset;
};

} // namespace report

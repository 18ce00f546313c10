/*
 * Turns the XML of a report layout into a Layout of page settings and sections with their
 * controls, in one forward pass. Parser::run() checks the root and gives each child to readPage()
 * or readSection(), which calls readControl() for its own children. They share one stream reader,
 * so each of them has to consume its element up to the end tag before it returns. Anything
 * unknown, repeated or out of range goes to fail(), which throws a ReportError with the current
 * line, so the caller gets a complete layout or none.
 */
#include "layoutfile.h"

#include "propertyvalue.h"
#include "reporterror.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QXmlStreamReader>

#include <array>
#include <optional>

namespace report::layout {

namespace {

// Limit for the decoded picture. readImage() applies it to the base64 text, which is a third
// longer: 8388608 * 4 / 3 + 16 gives 11184826 characters.
constexpr qsizetype MaxPictureBytes = 8 * 1024 * 1024;

// Section types match in any case, unlike the element names and the paper sizes, which have to be
// written exactly. A missing attribute arrives as an empty view, matches nothing and gives
// nullopt.
std::optional<SectionType> sectionType(QStringView text)
{
    static const std::array<std::pair<const char *, SectionType>, 7> types{{
        {"reportHeader", SectionType::ReportHeader},
        {"pageHeader", SectionType::PageHeader},
        {"groupHeader", SectionType::GroupHeader},
        {"detail", SectionType::Detail},
        {"groupFooter", SectionType::GroupFooter},
        {"pageFooter", SectionType::PageFooter},
        {"reportFooter", SectionType::ReportFooter},
    }};
    for (const auto &[name, type] : types) {
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

class Parser
{
public:
    explicit Parser(const QByteArray &xml)
        : m_xml(xml)
    {}

    Layout run()
    {
        if (!nextElement() || m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("il file non è un layout di report"));
        // A layout without a version passes, since only attributes that are present are looked at.
        // The comparison is textual, so "1.0" is refused.
        for (const auto &a : m_xml.attributes()) {
            if (a.name() == QLatin1String("version")) {
                if (a.value() != QLatin1String("1"))
                    fail(QStringLiteral("versione del layout non supportata: %1").arg(a.value()));
            } else {
                unknownAttribute(a.name());
            }
        }
        bool pageSeen = false;
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("page")) {
                if (pageSeen)
                    fail(QStringLiteral("l'elemento <page> compare due volte"));
                pageSeen = true;
                readPage();
            } else if (m_xml.name() == QLatin1String("section")) {
                readSection();
            } else {
                unknownElement();
            }
        }
        // The root has ended, but the rest is still read so that content after it, such as a
        // second root element, shows up as a stream error.
        while (!m_xml.atEnd())
            m_xml.readNext();
        checkStream();
        checkSections();
        // A member is not moved implicitly on return, and the sections are held by unique_ptr and
        // cannot be copied. The parser is spent afterwards.
        return std::move(m_layout);
    }

private:
    // Being noreturn, it lets callers use an optional or a pointer right after the check that
    // calls it. The message text is filled in last, so a "%1" inside it is left alone.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(
            err::InvalidLayout,
            QStringLiteral("Layout non valido (riga %1): %2").arg(m_xml.lineNumber()).arg(what));
    }

    [[noreturn]] void unknownElement() const
    {
        fail(QStringLiteral("elemento sconosciuto <%1>").arg(m_xml.name()));
    }

    [[noreturn]] void unknownAttribute(QStringView name) const
    {
        fail(QStringLiteral("attributo sconosciuto %1 in <%2>").arg(name, m_xml.name()));
    }

    // The stream reader does not throw: an error makes atEnd() true and quietly ends a read loop.
    // Each such loop in this class is therefore followed by this check.
    void checkStream() const
    {
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    // The next start element at any depth; false at the end of the document.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                fail(QStringLiteral("dichiarazioni di tipo ed entità non sono ammesse"));
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                fail(QStringLiteral("testo fuori posto"));
            if (token == QXmlStreamReader::StartElement)
                return true;
        }
        checkStream();
        return false;
    }

    // The next child element of the current one; false at its end.
    bool nextChild()
    {
        // Expects earlier children to be consumed up to their end tags; otherwise a child's end
        // would pass for the end of the parent. A false result leaves the reader on the parent's
        // own end tag. Comments and processing instructions fall to the default case and are
        // skipped.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    fail(QStringLiteral("testo fuori posto in <%1>").arg(m_xml.name()));
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("dichiarazioni di tipo ed entità non sono ammesse"));
            default:
                break;
            }
        }
        checkStream();
        fail(QStringLiteral("il file finisce a metà"));
    }

    // Attributes that are left out keep the defaults of PageSettings. Margins are checked against
    // 0 to 10000 before they are stored.
    void readPage()
    {
        PageSettings &p = m_layout.page;
        for (const auto &a : m_xml.attributes()) {
            const QStringView n = a.name();
            const QString v = a.value().toString();
            if (n == QLatin1String("paper")) {
                if (v == QLatin1String("A4"))
                    p.paper = PageSettings::Paper::A4;
                else if (v == QLatin1String("A5"))
                    p.paper = PageSettings::Paper::A5;
                else if (v == QLatin1String("Letter"))
                    p.paper = PageSettings::Paper::Letter;
                else
                    fail(QStringLiteral("formato di carta sconosciuto: %1").arg(v));
            } else if (n == QLatin1String("orientation")) {
                if (v == QLatin1String("portrait"))
                    p.landscape = false;
                else if (v == QLatin1String("landscape"))
                    p.landscape = true;
                else
                    fail(QStringLiteral("orientamento sconosciuto: %1").arg(v));
            } else {
                float *margin = n == QLatin1String("leftMargin")     ? &p.leftMargin
                                : n == QLatin1String("rightMargin")  ? &p.rightMargin
                                : n == QLatin1String("topMargin")    ? &p.topMargin
                                : n == QLatin1String("bottomMargin") ? &p.bottomMargin
                                                                     : nullptr;
                if (!margin)
                    unknownAttribute(n);
                const auto t = value::number(v, 0, 10000);
                if (!t)
                    fail(QStringLiteral("valore non valido per %1: %2").arg(n, v));
                *margin = float(*t);
            }
        }
        // This call is needed even though a page has no children, because it consumes the end tag.
        // Without it run() would take that tag for the end of the report and ignore the sections.
        if (nextChild())
            unknownElement();
    }

    void readSection()
    {
        const auto attributes = m_xml.attributes();
        const auto type = sectionType(attributes.value(QLatin1String("type")));
        if (!type)
            fail(QStringLiteral("tipo di sezione mancante o sconosciuto: %1")
                     .arg(attributes.value(QLatin1String("type"))));
        for (const auto &s : m_layout.sections) {
            if (s->type() == *type)
                fail(QStringLiteral("la sezione di tipo %1 compare due volte")
                         .arg(attributes.value(QLatin1String("type"))));
        }
        const QString name = attributes.value(QLatin1String("name")).toString().trimmed();
        auto section = std::make_unique<Section>(*type, name);
        // Compared in lower case and through the section itself, so the name checked is the one
        // the section really carries.
        if (m_sectionNames.contains(section->name().toLower()))
            fail(QStringLiteral("il nome di sezione %1 è già usato").arg(section->name()));
        m_sectionNames.insert(section->name().toLower());
        // Only these attributes may come from a layout, whatever other properties a section may
        // accept by name.
        for (const auto &a : attributes) {
            if (a.name() == QLatin1String("type") || a.name() == QLatin1String("name"))
                continue;
            if (a.name() != QLatin1String("height") && a.name() != QLatin1String("groupBy"))
                unknownAttribute(a.name());
            if (!section->setProperty(a.name().toString(), a.value().toString()))
                fail(QStringLiteral("valore non valido per %1: %2").arg(a.name(), a.value()));
        }
        if (*type == SectionType::GroupHeader && section->groupBy().isEmpty())
            fail(QStringLiteral("l'intestazione di gruppo non dice la colonna (groupBy)"));
        while (nextChild())
            readControl(*section);
        m_layout.sections.push_back(std::move(section));
    }

    void readControl(Section &section)
    {
        const QString element = m_xml.name().toString();
        const QString name = m_xml.attributes().value(QLatin1String("name")).toString().trimmed();
        std::unique_ptr<Control> control;
        if (element == QLatin1String("label"))
            control = std::make_unique<Label>(name, QRect());
        else if (element == QLatin1String("field"))
            control = std::make_unique<Field>(name, QRect());
        else if (element == QLatin1String("line"))
            control = std::make_unique<Line>(name, QPoint(), QPoint());
        else if (element == QLatin1String("rectangle"))
            control = std::make_unique<Rectangle>(name, QRect());
        else if (element == QLatin1String("picture"))
            control = std::make_unique<Picture>(name, QRect());
        else if (element == QLatin1String("dataControl"))
            control = readDataControl(section, name);
        else
            unknownElement();
        // Checked after the control is made because a data control may go without a name and then
        // gets a default one. The control cannot be null here: unknownElement() throws.
        if (name.isEmpty() && control->type() != ControlType::DataControl)
            fail(QStringLiteral("<%1> senza nome").arg(element));

        // The set covers the whole layout, so two controls may not share a name even in different
        // sections.
        if (m_controlNames.contains(control->name().toLower()))
            fail(QStringLiteral("il nome di controllo %1 è già usato").arg(control->name()));
        m_controlNames.insert(control->name().toLower());

        for (const auto &a : m_xml.attributes()) {
            if (a.name() == QLatin1String("name"))
                continue;
            // DataControl would accept its source and SQL by name; this line is what keeps them
            // out of layout files.
            if (control->type() == ControlType::DataControl)
                unknownAttribute(a.name());
            // setProperty() answers false both for an unknown name and for a bad value, and
            // property() tells them apart. A width of "abc" is reported as a bad value because the
            // width can be read; a misspelt "widht" reads as invalid and is reported as an unknown
            // attribute.
            if (!control->setProperty(a.name().toString(), a.value().toString())) {
                if (!control->property(a.name().toString()).isValid())
                    unknownAttribute(a.name());
                fail(QStringLiteral("valore non valido per %1: %2").arg(a.name(), a.value()));
            }
        }

        // A picture holds text, which nextChild() would refuse, so readImage() reads it and
        // consumes the end tag in its place.
        if (control->type() == ControlType::Picture) {
            static_cast<Picture &>(*control).setImage(readImage());
        } else if (nextChild()) {
            unknownElement();
        }
        section.add(std::move(control));
    }

    // Runs before the new control is added, so the loop sees only earlier ones. As the detail
    // section itself may occur once, a report has at most one data control.
    std::unique_ptr<Control> readDataControl(const Section &section, const QString &name)
    {
        if (section.type() != SectionType::Detail)
            fail(QStringLiteral("<dataControl> va nella sezione di dettaglio"));
        for (const auto &c : section.controls()) {
            if (c->type() == ControlType::DataControl)
                fail(QStringLiteral("la sezione di dettaglio ha un solo <dataControl>"));
        }
        return std::make_unique<DataControl>(name.isEmpty() ? QStringLiteral("DAODataControl1")
                                                            : name);
    }

    QImage readImage()
    {
        QByteArray base64;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::Characters) {
                base64 += m_xml.text().toLatin1();
                // Tested on every piece of text, so an oversized picture stops before all of it is
                // collected. White space counts towards the limit here, as it is removed later.
                if (base64.size() > MaxPictureBytes * 4 / 3 + 16)
                    fail(QStringLiteral("immagine troppo grande"));
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else if (token == QXmlStreamReader::StartElement) {
                unknownElement();
            }
        }
        checkStream();
        // Strict decoding rejects white space, so wrapped lines are joined first: "AB", a line
        // break and "CD" become "ABCD".
        const auto decoded = QByteArray::fromBase64Encoding(
            base64.simplified().replace(' ', ""), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            fail(QStringLiteral("l'immagine non è in base64"));
        QBuffer buffer;
        buffer.setData(decoded.decoded);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        if (format != "png" && format != "jpeg")
            fail(QStringLiteral("l'immagine deve essere PNG o JPEG"));
        // The dimensions are asked for before read(), so a small file that declares a huge image
        // is turned down without decoding its pixels.
        if (reader.size().width() > 4000 || reader.size().height() > 4000)
            fail(QStringLiteral("immagine troppo grande"));
        QImage image = reader.read();
        if (image.isNull())
            fail(QStringLiteral("immagine illeggibile"));
        return image;
    }

    // Runs once all sections are known, so a group footer may be written before its header.
    // Sorting by the value of the type then makes the order in the file irrelevant. Errors raised
    // here carry the line where the document ends.
    void checkSections()
    {
        bool groupHeader = false;
        bool groupFooter = false;
        for (const auto &s : m_layout.sections) {
            groupHeader |= s->type() == SectionType::GroupHeader;
            groupFooter |= s->type() == SectionType::GroupFooter;
        }
        if (groupFooter && !groupHeader)
            fail(QStringLiteral("un piè di gruppo senza intestazione di gruppo"));
        std::stable_sort(m_layout.sections.begin(), m_layout.sections.end(),
                         [](const auto &a, const auto &b) { return a->type() < b->type(); });
    }

    QXmlStreamReader m_xml;
    Layout m_layout;
    // Names in lower case. The two sets are separate, so a section and a control may share a name.
    QSet<QString> m_sectionNames;
    QSet<QString> m_controlNames;
};

} // namespace

Layout parse(const QByteArray &xml)
{
    return Parser(xml).run();
}

} // namespace report::layout

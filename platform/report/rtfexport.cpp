/*
 * Turns laid-out report pages into an RTF document and saves it to a file. The export builds the
 * whole text in memory before it opens the file. The writer first collects the fonts and colours
 * of the text styles into tables, because texts refer to them by index, and then renders page by
 * page. Within a page the items split into two streams, shapes and picture frames, and one counter
 * running through all pages gives the shapes their ids and stacking order.
 */
#include "pagepainter.h"
#include "report.h"
#include "reporterror.h"

#include "platform/base/systemerror.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QSaveFile>

#include <cmath>

// The RTF is plain ASCII: each page is a section of its own that starts on a new
// page. It opens with an empty paragraph that carries the page's lines, boxes and
// texts as drawing shapes positioned on the paper (texts in text boxes), then holds
// the pictures as frames positioned on the paper (\pvpg\phpg) and ends with another
// empty paragraph, so that a frame lands on its page whichever neighbouring paragraph
// a reader anchors it to.
namespace report {

namespace {

// Makes text fit for an ASCII RTF stream. Backslash and braces are RTF syntax, so they get a
// backslash in front; control characters other than newline and tab are dropped. The space after
// \line and \tab ends the control word and is not shown.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else if (u >= 0xA0 && u <= 0xFF) {
            out += "\\'";
            out += QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
            out += "\\u";
            out += QByteArray::number(int(qint16(u)));
            out += '?';
        }
    }
    return out;
}

// Drawing objects take colours as 0xBBGGRR.
int shapeColor(const QColor &c)
{
    // Pure blue (0, 0, 255) gives 255 << 16 = 16711680.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Builds one document from one set of pages. It holds the pages by reference, so they must outlive
// it, and its tables and shape counter only grow, so a writer serves for a single write().
class RtfWriter
{
public:
    explicit RtfWriter(const Pages &pages)
        : m_pages(pages)
    {}

    QByteArray write()
    {
        // Must run before any page is written: paragraph() looks up font and colour indexes in
        // these tables.
        collectTables();
        QByteArray body;
        const QByteArray section = "\\sectd\\sbkpage\\pgwsxn" +
                                   QByteArray::number(m_pages.paper.width()) + "\\pghsxn" +
                                   QByteArray::number(m_pages.paper.height()) +
                                   "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0" +
                                   (m_pages.landscape ? "\\lndscpsxn" : "") + '\n';
        for (int i = 0; i < m_pages.count(); ++i) {
            // \sect ends the section before it, so it stands between pages and not after the last
            // one.
            if (i > 0)
                body += "\\sect";
            body += section;
            writePage(body, i);
        }

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fontNames.size(); ++i) {
            const QString &name = m_fontNames[i];
            // "Mono" is tested first, so that a name holding both words counts as fixed-width.
            const char *family = name.contains(QLatin1String("Mono"))    ? "\\fmodern"
                                 : name.contains(QLatin1String("Serif")) ? "\\froman"
                                                                         : "\\fswiss";
            out += "{\\f" + QByteArray::number(i) + family + "\\fcharset0 " + escaped(name) + ";}";
        }
        // The lone semicolon is entry 0, the reader's automatic colour; the collected colours
        // follow from entry 1.
        out += "}\n{\\colortbl;";
        for (const QColor &c : m_colors) {
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        }
        out += "}\n{\\info{\\title " + escaped(m_pages.title) + "}{\\doccomm Quarzel!}}\n";
        out += "\\paperw" + QByteArray::number(m_pages.paper.width()) + "\\paperh" +
               QByteArray::number(m_pages.paper.height()) +
               "\\margl0\\margr0\\margt0\\margb0\\viewkind1" +
               (m_pages.landscape ? "\\landscape" : "") + '\n';
        out += body;
        out += "}\n";
        return out;
    }

private:
    void collectTables()
    {
        m_colors.append(QColor(0, 0, 0));
        for (const TextStyle &s : m_pages.textStyles) {
            if (!m_fontNames.contains(s.fontName))
                m_fontNames.append(s.fontName);
            if (!m_colors.contains(s.foreColor))
                m_colors.append(s.foreColor);
        }
        // Keeps font 0 defined even without text styles, since \deff0 refers to it.
        if (m_fontNames.isEmpty())
            m_fontNames.append(QStringLiteral("DejaVu Sans"));
    }

    // The first list entry, black, is index 1 because entry 0 is the automatic colour. A colour
    // not in the list gives -1 + 1 = 0, which is that automatic colour.
    int colorIndex(const QColor &c) const { return int(m_colors.indexOf(c)) + 1; }

    void writePage(QByteArray &out, int index)
    {
        // Shapes and frames are gathered apart because the shapes go inside the opening paragraph
        // while each picture is a paragraph of its own. Shapes keep the order of the items.
        QByteArray shapes;
        QByteArray frames;
        for (const PageItem &item : m_pages.pages[index].items) {
            switch (item.kind) {
            case PageItem::Text:
                writeText(shapes, item);
                break;
            case PageItem::Line: {
                const ShapeStyle &s = m_pages.shapeStyles[item.style];
                if (s.lineColor.isValid())
                    writeLine(shapes, item, s);
                break;
            }
            case PageItem::Rectangle: {
                const ShapeStyle &s = m_pages.shapeStyles[item.style];
                // A line width of 0 passes an invalid colour, which writeBox takes as no border.
                writeBox(shapes, QRect(item.x, item.y, item.w, item.h), s.fillColor,
                         s.lineWidth > 0 ? s.lineColor : QColor(), s.lineWidth);
                break;
            }
            case PageItem::Picture:
                writePicture(frames, item);
                break;
            }
        }
        // \fs2 is one point, so that the two empty paragraphs take almost no room on the page.
        out += "\\pard\\plain\\sb0\\sa0\\fs2 " + shapes + "\\par\n";
        out += frames;
        out += "\\pard\\plain\\sb0\\sa0\\fs2\\par\n";
    }

    QByteArray frame(int x, int y, int w, int h) const
    {
        // The minus in \absh- asks for an exact height. Sizes are at least 1, because 0 would mean
        // automatic.
        return "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(x) + "\\posy" +
               QByteArray::number(y) + "\\absw" + QByteArray::number(qMax(1, w)) + "\\absh-" +
               QByteArray::number(qMax(1, h)) + "\\nowrap\\dxfrtext0\\sb0\\sa0";
    }

    QByteArray paragraph(const TextStyle &s, const QString &text, double scale = 1.0) const
    {
        QByteArray out = (s.alignment & Qt::AlignHCenter) ? "\\qc"
                         : (s.alignment & Qt::AlignRight) ? "\\qr"
                                                          : "\\ql";
        // \fs counts half points: 10 points at scale 0.85 give 17. The lower bound of 2 keeps a
        // heavily shrunk text at one point.
        out += "\\li20\\ri20\\f" +
               QByteArray::number(qMax(0, int(m_fontNames.indexOf(s.fontName)))) + "\\fs" +
               QByteArray::number(qMax(2, int(std::lround(s.fontSize * 2 * scale))));
        if (s.bold)
            out += "\\b";
        if (s.italic)
            out += "\\i";
        if (s.underline)
            out += "\\ul";
        out += "\\cf" + QByteArray::number(colorIndex(s.foreColor)) + ' ' + escaped(text) + "\\par";
        return out;
    }

    // Every text is a text box of its own, filled only when it has a ground colour:
    // word processors give positioned frames an opaque white ground, which would hide
    // the bands and boxes drawn beneath the texts.
    void writeText(QByteArray &shapes, const PageItem &item)
    {
        const TextStyle &s = m_pages.textStyles[item.style];
        const bool filled = s.backColor.isValid();
        // An empty text with a ground colour is still written, since its fill shows.
        if ((item.text.isEmpty() && !filled) || item.w <= 0 || item.h <= 0)
            return;
        beginShape(shapes, item.x, item.y, item.x + item.w, item.y + item.h, false);
        shapes += prop("shapeType", "202");
        shapes += prop("fFilled", filled ? "1" : "0");
        if (filled)
            shapes += prop("fillColor", QByteArray::number(shapeColor(s.backColor)));
        shapes += prop("fLine", "0");
        // Readers add inner margins of their own when none are given; zero leaves only the
        // paragraph's 20-twip indents.
        for (const char *inset : {"dxTextLeft", "dyTextTop", "dxTextRight", "dyTextBottom"})
            shapes += prop(inset, "0");
        // A text too long for its box is written smaller, as the preview and the PDF
        // draw it (measuring needs the fonts of a GUI application).
        double scale = 1.0;
        if (!item.text.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            scale = fitText(twipsFont(s), item.text, item.w - 2 * TextPadding, item.h).scale;
        // The three braces close \shptxt and the two groups that beginShape left open.
        shapes += "{\\shptxt\\pard\\plain\\sb0\\sa0" + paragraph(s, item.text, scale) + "}}}";
    }

    // Opens a shape at the given edges, in twips from the page corner, and leaves two groups open:
    // the caller adds its properties and must close both. The shape counter also gives \shpz, so a
    // later shape lies above an earlier one on the same side of the text.
    void beginShape(QByteArray &out, int left, int top, int right, int bottom, bool behindText)
    {
        out += "{\\shp{\\*\\shpinst\\shpleft" + QByteArray::number(left) + "\\shptop" +
               QByteArray::number(top) + "\\shpright" + QByteArray::number(right) + "\\shpbottom" +
               QByteArray::number(bottom) +
               "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0" +
               "\\shpfblwtxt" + (behindText ? "1" : "0") + "\\shpz" +
               QByteArray::number(m_shapeId) + "\\shplid" + QByteArray::number(1025 + m_shapeId) +
               "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 1}}";
        ++m_shapeId;
    }

    static QByteArray prop(const char *name, const QByteArray &value)
    {
        return QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
    }

    void writeBox(QByteArray &out, const QRect &box, const QColor &fill, const QColor &line,
                  int lineWidth)
    {
        if (!fill.isValid() && !line.isValid())
            return;
        // Edges are left plus width, because QRect::right() is one less: left 100 and width 50
        // give 150 here, not 149.
        beginShape(out, box.left(), box.top(), box.left() + box.width(), box.top() + box.height(),
                   true);
        out += prop("shapeType", "1");
        out += prop("fFilled", fill.isValid() ? "1" : "0");
        if (fill.isValid())
            out += prop("fillColor", QByteArray::number(shapeColor(fill)));
        out += prop("fLine", line.isValid() ? "1" : "0");
        if (line.isValid()) {
            out += prop("lineColor", QByteArray::number(shapeColor(line)));
            // A twip is 635 EMU, so a 15-twip border gives 9525.
            out += prop("lineWidth", QByteArray::number(lineWidth * 635)); // EMU
        }
        out += "}}";
    }

    void writeLine(QByteArray &out, const PageItem &item, const ShapeStyle &s)
    {
        // Width and height may be negative, but a shape needs ordered edges. From (100, 500) with
        // w 200 and h -300 the box is 100, 200, 300, 500; only y runs backwards, so the line is
        // flipped. With both negative the diagonal is the same and no flip is needed.
        const int x1 = item.x, y1 = item.y, x2 = item.x + item.w, y2 = item.y + item.h;
        beginShape(out, qMin(x1, x2), qMin(y1, y2), qMax(x1, x2), qMax(y1, y2), false);
        out += prop("shapeType", "20");
        // A line from bottom left to top right is the shape's diagonal flipped.
        if ((x2 < x1) != (y2 < y1))
            out += prop("fFlipV", "1");
        out += prop("fFilled", "0");
        out += prop("lineColor", QByteArray::number(shapeColor(s.lineColor)));
        // Unlike a box border, a line of width 0 is still drawn, one twip wide.
        out += prop("lineWidth", QByteArray::number(qMax(1, s.lineWidth) * 635));
        out += "}}";
    }

    void writePicture(QByteArray &out, const PageItem &item)
    {
        if (item.style >= m_pages.images.size())
            return;
        const QImage &image = m_pages.images[item.style];
        QSize size = image.size();
        // Fits the image into the item without distorting it; the rest is split evenly on both
        // sides. A 400 x 200 image in a 3000 x 3000 area becomes 3000 x 1500 and moves down by
        // 750.
        size.scale(item.w, item.h, Qt::KeepAspectRatio);
        if (size.isEmpty())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        out += frame(item.x + (item.w - size.width()) / 2, item.y + (item.h - size.height()) / 2,
                     size.width(), size.height());
        // \picw and \pich are the image's pixels, \picwgoal and \pichgoal the size on paper in
        // twips.
        out += "\\ql{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
               QByteArray::number(image.height()) + "\\picwgoal" +
               QByteArray::number(size.width()) + "\\pichgoal" + QByteArray::number(size.height()) +
               '\n';
        const QByteArray hex = png.toHex();
        // Readers skip line breaks inside the hex data, so it can be cut into lines of 64 bytes
        // each.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + '\n';
        out += "}\\par\n";
    }

    const Pages &m_pages;
    QStringList m_fontNames;
    QList<QColor> m_colors;
    int m_shapeId = 1;
};

} // namespace

// Throws ReportError when opening, writing or committing fails. QSaveFile replaces the target only
// on commit, so a failure before that leaves an existing file as it was.
void exportRtf(const Pages &pages, const QString &path)
{
    const QByteArray rtf = RtfWriter(pages).write();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit())
        throw ReportError(
            err::FileAccess,
            QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, qz::fileReason(file)));
}

} // namespace report

#include "platform/RichRender.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace platform {

QTextCharFormat richCharFormat(const RichTextStyle& s)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{s.fontName});
    f.setFontPointSize(s.size > 0 ? s.size : 10);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    if (s.underline)
        f.setUnderlineStyle(s.dottedUnderline ? QTextCharFormat::DotLine : QTextCharFormat::SingleUnderline);
    else
        f.setUnderlineStyle(QTextCharFormat::NoUnderline);
    f.setFontStrikeOut(s.strikeOut);
    if (s.superscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (s.raise != 0) {
        // The offset is a share of the font's height (points at 96 dots an inch).
        const double fontPixels = (s.size > 0 ? s.size : 10) * 96.0 / 72.0;
        f.setBaselineOffset(100.0 * s.raise / fontPixels);
    }
    if (s.charSpacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(s.charSpacing);
    }
    f.setForeground(s.color.isValid() ? s.color : QColor(Qt::black));
    if (s.backColor.isValid())
        f.setBackground(s.backColor);
    return f;
}

QTextCharFormat richHoverFormat(const RichTextStyle& s)
{
    QTextCharFormat f;
    if (!s.jump)
        return f;
    if (s.hoverColor.isValid())
        f.setForeground(s.hoverColor);
    if (s.hoverBackColor.isValid())
        f.setBackground(s.hoverBackColor);
    if (s.hoverUnderline)
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    return f;
}

QImage richInvalidPicture()
{
    // One image, so that every bad picture of a document shares one resource.
    static const QImage picture = [] {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(240, 240, 240));
        QPainter p(&img);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(0, 0, 15, 15);
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(4, 4, 11, 11);
        p.drawLine(11, 4, 4, 11);
        return img;
    }();
    return picture;
}

namespace {

QTextLength qtLength(const RichLength& l)
{
    switch (l.kind) {
    case RichLength::Pixels:
        return QTextLength(QTextLength::FixedLength, l.value);
    case RichLength::Percent:
        return QTextLength(QTextLength::PercentageLength, l.value);
    case RichLength::Free:
        break;
    }
    return QTextLength();
}

QTextCharFormat::VerticalAlignment qtVAlign(RichVAlign a)
{
    switch (a) {
    case RichVAlign::Middle:
        return QTextCharFormat::AlignMiddle;
    case RichVAlign::Top:
        return QTextCharFormat::AlignTop;
    case RichVAlign::Bottom:
        return QTextCharFormat::AlignBottom;
    case RichVAlign::Baseline:
        break;
    }
    return QTextCharFormat::AlignNormal;
}

QTextCharFormat::VerticalAlignment cellVAlign(Qt::Alignment a)
{
    if (a & Qt::AlignVCenter)
        return QTextCharFormat::AlignMiddle;
    if (a & Qt::AlignBottom)
        return QTextCharFormat::AlignBottom;
    return QTextCharFormat::AlignTop;
}

// Qt lays a word out in a time that grows with the square of its length when
// it must break it anywhere: a word longer than any real one (a field of the
// data typed as one run of letters) gets a break opportunity every so often.
constexpr qsizetype kLongestWord = 200;
constexpr qsizetype kWordPiece = 64;
// A text longer than this is shown cut, so that no field of the data keeps
// the window busy while it is laid out.
constexpr qsizetype kLongestText = 20000;

// A break opportunity Qt honours inside a word.
constexpr char16_t kBreak = u'\u200B';

QString breakableText(const QString& text)
{
    QString out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        run = ch.isSpace() ? 0 : run + 1;
        if (run > kLongestWord && (run - kLongestWord - 1) % kWordPiece == 0) {
            if (out.isEmpty())
                out = text.left(i);
            out += QChar(kBreak);
        }
        if (!out.isEmpty())
            out += ch;
    }
    return out.isEmpty() ? text : out;
}

// What begins a paragraph inside a text.
const QRegularExpression& lineBreaks()
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    return breaks;
}

// The room a kept-together run may take when its container's is unknown:
// the narrowest column such runs stand in (a printed card's address beside
// its telephones) holds it.
constexpr qreal kUnknownRoom = 100;
// Qt places glyphs in 64ths of a pixel: a run this much narrower than its
// room fits.
constexpr qreal kRoomSlack = 1;

// The room of a line for the runs that must fit it; 0 when unknown.
qreal lineRoom(double room)
{
    return room > 0 ? std::max<qreal>(room - kRoomSlack, 1) : 0;
}

// `text` with its inner blanks made non-breaking and a word joiner after each
// inner hyphen (a line may break after a hyphen even before a non-breaking
// blank); a blank at either end still lets the line break there. A text too
// wide for `room` keeps together as much of its end as fits, and so on back to
// its start: a street keeps its house, a floor its number, and no word is cut
// where a blank could break the line.
QString unbrokenText(const QString& text, const QFontMetricsF& metrics, qreal room)
{
    if (text.size() > kWordPiece)
        return breakableText(text);
    struct Span {
        qsizetype start, end;
    };
    std::vector<Span> words;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && text[i] != u' ')
            ++i;
        words.push_back({start, i});
    }
    if (words.empty())
        return text;
    const qreal kept = room > 0 ? room : kUnknownRoom;
    const auto width = [&](qsizetype start, qsizetype end) { return metrics.horizontalAdvance(text.mid(start, end - start)); };
    // Pieces from the end: a piece takes the word before it while they fit.
    std::vector<Span> pieces{words.back()};
    for (std::size_t w = words.size() - 1; w-- > 0;) {
        if (width(words[w].start, pieces.back().end) <= kept)
            pieces.back().start = words[w].start;
        else
            pieces.push_back(words[w]);
    }
    QString out = text.left(words.front().start);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        // The blanks between two pieces break.
        if (piece != pieces.rbegin())
            out += text.mid(std::prev(piece)->end, piece->start - std::prev(piece)->end);
        // A word too wide for any line may break at its hyphens.
        const bool fits = width(piece->start, piece->end) <= kept;
        for (qsizetype i = piece->start; i < piece->end; ++i) {
            out += text[i] == u' ' ? QChar(0x00A0) : text[i];
            if (fits && text[i] == u'-' && i + 1 < piece->end)
                out += QChar(0x2060);
        }
    }
    return out + text.mid(words.back().end);
}

// The text of an item as it goes into the document, given the room of its
// lines (0 when unknown).
QString shownText(const RichItem& it, const QString& line, const QFontMetricsF& metrics, qreal room)
{
    return it.unbroken ? unbrokenText(line, metrics, room) : breakableText(line);
}

// `shown` with the blanks at its end made non-breaking, when its last piece
// and `lead`, the width of what follows up to its first break, fit the room
// together; else as it is, so that nothing is cut inside a word.
QString joinedText(QString shown, const QFontMetricsF& metrics, qreal lead, qreal room)
{
    qsizetype end = shown.size();
    while (end > 0 && shown[end - 1] == u' ')
        --end;
    if (end == shown.size())
        return shown;
    qsizetype start = end;
    while (start > 0 && shown[start - 1] != u' ' && shown[start - 1] != QChar(kBreak))
        --start;
    if (metrics.horizontalAdvance(shown.mid(start)) + lead > (room > 0 ? room : kUnknownRoom))
        return shown;
    for (qsizetype i = end; i < shown.size(); ++i)
        shown[i] = QChar(0x00A0);
    return shown;
}

// The size a picture item is shown at.
QSizeF shownSize(const RichItem& it)
{
    const QSize own = it.pictureSize();
    if (!own.isValid())
        return richInvalidPicture().size();
    return it.displaySize.isEmpty() ? QSizeF(own) : it.displaySize;
}

class Renderer {
public:
    Renderer(const RichStyleSheet& sheet, RichRendering& out, double width, const RichRowWindow* window,
             const QPaintDevice* paper)
        : sheet_(sheet), out_(out), width_(width), window_(window), paper_(paper)
    {
    }

    void run(const RichContent& body)
    {
        QTextDocument* doc = out_.document.get();
        // Built once and never edited: no undo history to keep.
        doc->setUndoRedoEnabled(false);
        doc->setDocumentMargin(0);
        QFont font(sheet_.textStyle(0).fontName);
        font.setPointSizeF(sheet_.defaultSize > 0 ? sheet_.defaultSize : 10);
        doc->setDefaultFont(font);
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        content(cursor, body, width_, QColor(Qt::white), true);
        collapsePlaceholders();
        cursor.endEditBlock();
        growShortRows();
    }

private:
    // A cell whose row must be at least `height` high.
    struct TallCell {
        QTextTable* table;
        int row;
        int column;
        int height;
    };

    // QTextDocument has no row height: a row short of its cells' least height
    // gets the rest as bottom padding of the cell that asks for it, measured
    // on the laid-out document. A cell's content height does not depend on the
    // rows above it, so every cell is measured on one layout first and the
    // paddings are set afterwards in one edit: setting a format between two
    // measurements would lay the whole document out again each time.
    void growShortRows()
    {
        if (tall_.empty())
            return;
        QTextDocument* doc = out_.document.get();
        if (width_ > 0)
            doc->setTextWidth(width_);
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        struct Growth {
            QTextTableCell cell;
            QTextTableCellFormat format;
        };
        std::vector<Growth> growths;
        for (const TallCell& t : tall_) {
            QTextTableCell cell = t.table->cellAt(t.row, t.column);
            const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
            const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // A side without a padding of its own has the table's.
            const double tablePadding = t.table->format().cellPadding();
            const auto padding = [&](QTextFormat::Property side) {
                return cf.hasProperty(side) ? cf.doubleProperty(side) : tablePadding;
            };
            const double bottom = padding(QTextFormat::TableCellBottomPadding);
            const double frame = padding(QTextFormat::TableCellTopPadding) + bottom + cf.topBorder() + cf.bottomBorder();
            const double missing = t.height - (last.bottom() - first.top()) - frame;
            if (missing > 0) {
                cf.setBottomPadding(bottom + missing);
                growths.push_back({cell, cf});
            }
        }
        QTextCursor edit(doc);
        edit.beginEditBlock();
        for (Growth& g : growths)
            g.cell.setFormat(g.format);
        edit.endEditBlock();
    }

    // The block a container begins with or the one after a table: it exists
    // before any item asks for it and is hidden when none uses it.
    struct Container {
        bool fresh = true;      // the cursor's block holds nothing yet
    };

    QTextBlockFormat blockFormat(int no) const
    {
        const RichParaStyle& p = sheet_.paraStyle(no);
        QTextBlockFormat f;
        f.setLeftMargin(p.leftIndent);
        f.setRightMargin(p.rightIndent);
        f.setTextIndent(p.firstIndent);
        f.setTopMargin(p.spaceBefore);
        f.setBottomMargin(p.spaceAfter);
        f.setAlignment(p.alignment);
        QList<QTextOption::Tab> tabs;
        for (const RichTabStop& t : p.tabs)
            tabs.append(QTextOption::Tab(t.position, QTextOption::LeftTab));
        if (!tabs.isEmpty())
            f.setTabPositions(tabs);
        return f;
    }

    QTextCharFormat itemFormat(const RichItem& it, int serial) const
    {
        QTextCharFormat f;
        if (it.kind == RichItemKind::Text) {
            const RichTextStyle& s = sheet_.textStyle(it.textStyle);
            f = richCharFormat(s);
            f.setProperty(RichStyleNo, sheet_.hasTextStyle(it.textStyle) ? it.textStyle : 0);
            f.setProperty(RichJump, s.jump);
        } else {
            f.setProperty(RichStyleNo, -1);
            f.setProperty(RichJump, false);
        }
        f.setProperty(RichTag, it.tag);
        f.setProperty(RichTagText, it.tagText);
        f.setProperty(RichItemSerial, serial);
        if (!it.hint.isEmpty())
            f.setToolTip(it.hint);
        return f;
    }

    // Puts the cursor on the block the item belongs in.
    void placeInline(QTextCursor& c, Container& box, const RichItem& it, const QTextCharFormat& cf)
    {
        const bool newBlock = it.startsParagraph() || box.fresh;
        if (!newBlock)
            return;
        const QTextBlockFormat bf = blockFormat(it.startsParagraph() ? it.paraStyle : 0);
        if (box.fresh) {
            // Only the block format: a fresh block's character format is the
            // format of the cell or frame marker before it.
            c.setBlockFormat(bf);
        } else {
            c.insertBlock(bf, cf);
        }
        box.fresh = false;
    }

    // `width` estimates the room the container has, 0 when unknown;
    // `backdrop` is the colour behind it.
    void content(QTextCursor& c, const RichContent& items, double width, const QColor& backdrop, bool body = false)
    {
        Container box;
        for (std::size_t i = 0; i < items.items.size(); ++i) {
            const RichItem& it = items.items[i];
            if (body && window_ && i == window_->item && it.table()) {
                windowedTable(c, box, *it.table(), width, backdrop);
                continue;
            }
            switch (it.kind) {
            case RichItemKind::Text:
                text(c, box, it, i + 1 < items.items.size() ? &items.items[i + 1] : nullptr, width);
                break;
            case RichItemKind::Picture:
                picture(c, box, it);
                break;
            case RichItemKind::Rule:
                rule(c, box, it);
                break;
            case RichItemKind::Table:
                if (it.table())
                    table(c, box, *it.table(), width, backdrop);
                break;
            }
        }
    }

    int newSerial(const RichItem& it, int start)
    {
        out_.items.push_back({&it, start, start});
        return static_cast<int>(out_.items.size()) - 1;
    }

    // The width of what `next` shows up to its first break, in lines of `room`.
    qreal leadWidth(const RichItem& next, qreal room) const
    {
        if (next.kind == RichItemKind::Picture)
            return shownSize(next).width();
        if (next.kind != RichItemKind::Text || next.text.isEmpty())
            return 0;
        const QFont font = richCharFormat(sheet_.textStyle(next.textStyle)).font();
        const QFontMetricsF measure = metrics(font);
        const QString shown = shownText(next, next.text.section(lineBreaks(), 0, 0), measure, room);
        qsizetype stop = 0;
        while (stop < shown.size() && shown[stop] != u' ' && shown[stop] != QChar(kBreak))
            ++stop;
        return measure.horizontalAdvance(shown.left(stop));
    }

    // `next` is the item after `it` in its container, `room` the container's
    // width (0 when unknown).
    void text(QTextCursor& c, Container& box, const RichItem& it, const RichItem* next, double room)
    {
        const int serial = static_cast<int>(out_.items.size());
        const QTextCharFormat cf = itemFormat(it, serial);
        placeInline(c, box, it, cf);
        newSerial(it, c.position());
        // The paragraph's indents take from the room of its lines.
        if (room > 0) {
            const QTextBlockFormat bf = c.blockFormat();
            room = lineRoom(room - bf.leftMargin() - bf.rightMargin() - std::max(0.0, bf.textIndent()));
        }
        if (it.text.isEmpty()) {
            c.insertText(QString(QChar(kRichEmptyChar)), cf);
        } else {
            const QFontMetricsF measure = metrics(cf.font());
            // Each line break of the text begins a paragraph in the same style.
            const QStringList lines = it.text.size() > kLongestText
                ? (it.text.left(kLongestText) + QChar(u'…')).split(lineBreaks())
                : it.text.split(lineBreaks());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    c.insertBlock(c.blockFormat(), cf);
                if (lines[i].isEmpty())
                    continue;
                QString shown = shownText(it, lines[i], measure, room);
                if (it.joinsNext && next && i + 1 == lines.size())
                    shown = joinedText(shown, measure, leadWidth(*next, room), room);
                c.insertText(shown, cf);
            }
        }
        out_.items.back().end = c.position();
    }

    void picture(QTextCursor& c, Container& box, const RichItem& it)
    {
        const int serial = static_cast<int>(out_.items.size());
        QTextImageFormat f;
        static_cast<QTextCharFormat&>(f) = itemFormat(it, serial);
        f.setObjectType(QTextFormat::ImageObject);
        QImage img = it.picture();
        // Bytes whose header read but whose picture does not show as a bad one.
        const QSizeF shown = img.isNull() ? QSizeF(richInvalidPicture().size()) : shownSize(it);
        if (img.isNull())
            img = richInvalidPicture();
        const QString name = QStringLiteral("rich-image:%1").arg(img.cacheKey());
        out_.document->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(img));
        f.setName(name);
        f.setWidth(shown.width());
        f.setHeight(shown.height());
        f.setVerticalAlignment(qtVAlign(it.vAlign));
        f.setProperty(RichImageIndex, it.imageIndex);
        placeInline(c, box, it, QTextCharFormat());
        newSerial(it, c.position());
        c.insertImage(f);
        out_.items.back().end = c.position();
    }

    // A band of the rule's colour as high as the rule is thick: a one-cell
    // table, since a block of fixed height still paints its background at the
    // height of a text line. It stands for no table of the model.
    void rule(QTextCursor& c, Container& box, const RichItem& it)
    {
        if (box.fresh)
            markPlaceholder(c);
        newSerial(it, c.position());
        QTextTableFormat tf;
        tf.setMargin(0);
        tf.setBorder(0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setProperty(RichTableSerial, -1);
        QTextTable* band = c.insertTable(1, 1, tf);
        QTextTableCell cell = band->cellAt(0, 0);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setBackground(it.ruleColor);
        cell.setFormat(cf);
        QTextCursor inner = cell.firstCursorPosition();
        QTextBlockFormat bf;
        bf.setLineHeight(it.ruleWidth, QTextBlockFormat::FixedHeight);
        inner.setBlockFormat(bf);
        c.setPosition(band->lastPosition() + 1);
        markPlaceholder(c);
        box.fresh = true;
    }

    static double widestPicture(const RichContent& content)
    {
        double w = 0;
        for (const RichItem& it : content.items)
            if (it.kind == RichItemKind::Picture)
                w = std::max(w, shownSize(it).width());
        return w;
    }

    QFont itemFont(const RichItem& it) const { return richCharFormat(sheet_.textStyle(it.textStyle)).font(); }
    // Text measured as it will be laid out: on the paper's device, or the screen's.
    QFontMetricsF metrics(const QFont& font) const
    {
        return paper_ ? QFontMetricsF(font, paper_) : QFontMetricsF(font);
    }

    // The least width Qt gives `content` with every run kept as the renderer
    // would keep it in a room as wide: its widest word, narrow unbroken text,
    // text joined to the next (a telephone's label and its number), picture
    // or table, with its paragraph's indents. Words of texts longer than a
    // real word is are left out: they break at their pieces. `firm`: the
    // least with unbroken text giving way at its first blanks, what it keeps
    // together where it cannot keep all (a street its house).
    qreal leastWidth(const RichContent& content, bool firm = false) const
    {
        static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n\\x{2028}\\x{2029}\\x{200B}]+"));
        qreal widest = 0;
        qreal indents = 0;
        for (std::size_t i = 0; i < content.items.size(); ++i) {
            const RichItem& it = content.items[i];
            if (it.startsParagraph()) {
                const RichParaStyle& p = sheet_.paraStyle(it.paraStyle);
                indents = p.leftIndent + p.rightIndent + std::max(0, p.firstIndent);
            }
            if (it.kind == RichItemKind::Picture) {
                widest = std::max(widest, shownSize(it).width() + indents);
                continue;
            }
            if (it.kind == RichItemKind::Table && it.table()) {
                widest = std::max(widest, tableLeastWidth(*it.table(), firm));
                continue;
            }
            if (it.kind != RichItemKind::Text || it.text.isEmpty() || it.text.size() > kLongestWord)
                continue;
            const QFontMetricsF measure = metrics(itemFont(it));
            const QString trimmed = it.text.trimmed();
            QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
            if (it.unbroken && it.text.size() <= kWordPiece && !trimmed.isEmpty()) {
                const qsizetype blank = trimmed.indexOf(u' ');
                words = firm && blank > 0 ? QStringList{trimmed.left(blank), trimmed.mid(blank).trimmed()}
                                          : QStringList{trimmed};
            }
            // The slack a line keeps comes on top.
            for (const QString& w : words)
                widest = std::max(widest, measure.horizontalAdvance(w) + indents + kRoomSlack);
            if (it.joinsNext && !words.isEmpty() && i + 1 < content.items.size() && it.text.back() == u' ') {
                const RichItem& next = content.items[i + 1];
                const QString lead = next.kind == RichItemKind::Text ? next.text.section(u' ', 0, 0) : QString();
                const qreal leadWidth = lead.isEmpty() ? 0 : metrics(itemFont(next)).horizontalAdvance(lead);
                widest = std::max(widest, measure.horizontalAdvance(words.back() + u' ') + leadWidth + indents + kRoomSlack);
            }
        }
        return widest;
    }

    // A table's least width: its columns' least widths with their frames.
    qreal tableLeastWidth(const RichTable& t, bool firm = false) const
    {
        QList<double> least(t.columns(), 0.0);
        for (int row = 0; row < t.rows(); ++row)
            for (int col = 0; col < t.columns(); ++col) {
                const RichCell& cell = t.cell(row, col);
                if (!cell.covered && cell.colSpan == 1)
                    least[col] = std::max(least[col], leastWidth(cell.content, firm));
            }
        const double frame = 2.0 * (t.cellPadding + t.cellBorderWidth) + t.cellSpacingX;
        double sum = 2.0 * t.borderWidth + t.cellSpacingX;
        for (double w : least)
            sum += w + frame;
        return t.width.kind == RichLength::Pixels ? std::max(sum, double(t.width.value)) : sum;
    }

    // Column widths for Qt, which gives a per-cent or free column exactly its
    // share even when a picture in it is wider: such a column gets the
    // picture's width instead, judged against the room the table has.
    // `estimate` is each column's width, for the room of its content: every
    // column gets the least width its runs take kept together, a fixed or
    // per-cent one its share too as far as the others leave room for it, and
    // the free ones share the rest. Where the least widths do not fit, the
    // same with the firm ones (a street keeping its house, not all of its
    // address); where neither fits, the fixed and per-cent columns keep their
    // shares, the free ones share the rest with the least widths met first,
    // and the runs give way to fit.
    // `columnsWidth` is what the table leaves its columns.
    QList<QTextLength> columnWidths(const RichTable& t, double columnsWidth, QList<double>& estimate) const
    {
        const int n = t.columns();
        QList<QTextLength> widths(n);
        QList<double> pictures(n, 0.0);
        QList<double> least(n, 0.0);
        QList<double> firm(n, 0.0);
        const double frame = 2.0 * (t.cellPadding + t.cellBorderWidth);
        for (int col = 0; col < n; ++col)
            for (int row = 0; row < t.rows(); ++row) {
                const RichCell& cell = t.cell(row, col);
                if (cell.covered || cell.colSpan != 1)
                    continue;
                if (widths[col].type() == QTextLength::VariableLength && cell.width.kind != RichLength::Free)
                    widths[col] = qtLength(cell.width);
                if (const double p = widestPicture(cell.content); p > 0)
                    pictures[col] = std::max(pictures[col], p + frame);
                // One column has all the room there is.
                if (n > 1 && columnsWidth > 0) {
                    least[col] = std::max(least[col], leastWidth(cell.content) + frame);
                    firm[col] = std::max(firm[col], leastWidth(cell.content, true) + frame);
                }
            }
        const auto isFree = [&](int col) { return widths[col].type() == QTextLength::VariableLength; };
        QList<double> share(n, 0.0);
        std::vector<int> free;
        for (int col = 0; col < n; ++col) {
            share[col] = isFree(col) ? 0 : widths[col].value(columnsWidth);
            if (isFree(col))
                free.push_back(col);
        }
        estimate = QList<double>(n, 0.0);
        const auto fits = [&](const QList<double>& w) { return std::accumulate(w.begin(), w.end(), 0.0) <= columnsWidth; };
        if (const QList<double>* lo = fits(least) ? &least : fits(firm) ? &firm : nullptr) {
            double over = -columnsWidth;
            double spare = 0;
            for (int col = 0; col < n; ++col) {
                estimate[col] = std::max(share[col], (*lo)[col]);
                over += estimate[col];
                spare += estimate[col] - (*lo)[col];
            }
            if (over > 0)
                for (int col = 0; col < n; ++col)
                    estimate[col] -= (estimate[col] - (*lo)[col]) * over / spare;
            const double left = std::max(0.0, -over);
            for (int col : free)
                estimate[col] += left / double(free.size());
        } else {
            double left = columnsWidth;
            for (int col = 0; col < n; ++col) {
                estimate[col] = share[col];
                left -= share[col];
            }
            std::sort(free.begin(), free.end(), [&](int a, int b) { return least[a] < least[b]; });
            left = std::max(0.0, left);
            for (std::size_t k = 0; k < free.size(); ++k) {
                const int col = free[k];
                estimate[col] = k + 1 == free.size() ? left : std::min(least[col], left / double(free.size() - k));
                left -= estimate[col];
            }
        }
        if (columnsWidth > 0)
            for (int col = 0; col < n; ++col)
                if (widths[col].type() != QTextLength::FixedLength &&
                    pictures[col] > (isFree(col) ? estimate[col] : share[col])) {
                    widths[col] = QTextLength(QTextLength::FixedLength, pictures[col]);
                    estimate[col] = std::max(estimate[col], pictures[col]);
                }
        // On paper the columns take the widths planned for them: Qt would
        // share the width out by the texts' lengths and cut what they keep
        // together.
        if (paper_ && n > 1 && columnsWidth > 0)
            for (int col = 0; col < n; ++col)
                widths[col] = QTextLength(QTextLength::FixedLength, estimate[col]);
        return widths;
    }

    // A block of a fixed height in place of rows left out. It holds one
    // zero-width character without item properties: Qt gives an empty block
    // the height of a line whatever its line height says.
    static void space(QTextCursor& c, Container& box, double height)
    {
        QTextBlockFormat bf;
        bf.setLineHeight(height, QTextBlockFormat::FixedHeight);
        if (box.fresh)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf, QTextCharFormat());
        c.insertText(QString(QChar(kRichEmptyChar)), QTextCharFormat());
        box.fresh = false;
    }

    void windowedTable(QTextCursor& c, Container& box, const RichTable& t, double width, const QColor& backdrop)
    {
        const int first = std::clamp(window_->first, 0, t.rows());
        const int last = std::clamp(window_->last, first, t.rows());
        if (window_->above > 0)
            space(c, box, window_->above);
        out_.windowTable = table(c, box, t, width, backdrop, first, last);
        out_.windowFirst = first;
        if (window_->below > 0) {
            // The block after the table is the space; what follows begins a block of its own.
            space(c, box, window_->below);
            c.insertBlock(QTextBlockFormat());
            markPlaceholder(c);
            box.fresh = true;
        }
    }

    // Renders rows [first, last) of `t`, all of them by default; the table made, or null.
    QTextTable* table(QTextCursor& c, Container& box, const RichTable& t, double width, const QColor& backdrop,
                      int first = 0, int last = -1)
    {
        if (last < 0)
            last = t.rows();
        if (box.fresh)
            markPlaceholder(c);
        const int serial = static_cast<int>(out_.tables.size());
        out_.tables.push_back(&t);

        QTextTableFormat tf;
        tf.setMargin(0);
        tf.setAlignment(Qt::AlignLeft);
        tf.setBorder(t.borderWidth);
        tf.setBorderStyle(t.borderWidth > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        tf.setBorderBrush(t.borderColor);
        tf.setCellPadding(t.cellPadding);
        // Rules between rows are cell borders, which Qt draws only with
        // collapsed borders; the rule then is the spacing down.
        const bool rules = t.horizontalRules.isValid();
        // Qt has one spacing for both directions: a spacing that differs
        // across and down becomes cell borders in the colour behind the table.
        const bool gaps = !rules && t.cellBorderWidth == 0 && t.cellSpacingX != t.cellSpacingY;
        tf.setBorderCollapse(rules || gaps || t.cellBorderWidth > 0);
        tf.setCellSpacing(rules || gaps ? 0 : t.cellSpacingX);
        if (t.width.kind != RichLength::Free)
            tf.setWidth(qtLength(t.width));
        if (t.color.isValid())
            tf.setBackground(t.color);
        const double tableWidth = t.width.kind == RichLength::Pixels    ? t.width.value
                                  : t.width.kind == RichLength::Percent ? width * t.width.value / 100
                                                                         : width;
        // Qt takes the table's border from its width, a border and the
        // spacing around every cell, and the gap borders come on top of the
        // cells' widths.
        const int n = t.columns();
        const double frames = 2.0 * t.borderWidth * (n + 1) + tf.cellSpacing() * (n + 1) + (gaps ? t.cellSpacingX * n : 0);
        const double columnsWidth = tableWidth > 0 ? std::max(0.0, tableWidth - frames) : 0;
        QList<double> estimate;
        QList<QTextLength> widths = columnWidths(t, columnsWidth, estimate);
        if (gaps)
            // A cell's width is its content's; the gap borders come on top.
            for (QTextLength& l : widths)
                if (l.type() == QTextLength::FixedLength)
                    l = QTextLength(QTextLength::FixedLength, l.rawValue() + t.cellSpacingX);
        if (std::any_of(widths.begin(), widths.end(), [](const QTextLength& l) { return l.type() != QTextLength::VariableLength; }))
            tf.setColumnWidthConstraints(widths);
        tf.setProperty(RichTag, t.tag);
        tf.setProperty(RichTableSerial, serial);
        tf.setProperty(RichTableFirstRow, first);

        if (last <= first) {
            // QTextDocument has no table without rows; nothing to show.
            return nullptr;
        }
        QTextTable* qt = c.insertTable(last - first, t.columns(), tf);
        for (int row = first; row < last; ++row)
            for (int col = 0; col < t.columns(); ++col) {
                const RichCell& cell = t.cell(row, col);
                if (!cell.covered && (cell.rowSpan > 1 || cell.colSpan > 1))
                    qt->mergeCells(row - first, col, std::min(cell.rowSpan, last - row), cell.colSpan);
            }
        for (int row = first; row < last; ++row)
            for (int col = 0; col < t.columns(); ++col) {
                const RichCell& cell = t.cell(row, col);
                if (cell.covered)
                    continue;
                QTextTableCell qc = qt->cellAt(row - first, col);
                QTextTableCellFormat cf = qc.format().toTableCellFormat();
                if (!cell.backgroundImage.isNull())
                    cf.setBackground(QBrush(backgroundOver(cell.backgroundImage, cell.color)));
                else if (cell.color.isValid())
                    cf.setBackground(cell.color);
                cf.setVerticalAlignment(cellVAlign(cell.vAlign));
                if (!cell.hint.isEmpty())
                    cf.setToolTip(cell.hint);
                if (gaps)
                    gapBorders(cf, t, t.color.isValid() ? t.color : backdrop);
                else
                    cellBorders(cf, t, cell, row + cell.rowSpan >= t.rows());
                qc.setFormat(cf);
                QTextCursor inner = qc.firstCursorPosition();
                double room = 0;
                for (int k = col; k < col + cell.colSpan && k < t.columns(); ++k)
                    room += estimate[k];
                const QColor behind = cell.color.isValid() ? cell.color : t.color.isValid() ? t.color : backdrop;
                content(inner, cell.content, std::max(0.0, room - 2.0 * (t.cellPadding + t.cellBorderWidth)), behind);
                if (cell.minHeight > 0)
                    tall_.push_back({qt, row - first, col, cell.minHeight});
            }
        c.setPosition(qt->lastPosition() + 1);
        markPlaceholder(c);
        box.fresh = true;
        return qt;
    }

    static void gapBorders(QTextTableCellFormat& cf, const RichTable& t, const QColor& behind)
    {
        const auto side = [](int w) { return w > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None; };
        cf.setLeftBorder(t.cellSpacingX);
        cf.setRightBorder(t.cellSpacingX);
        cf.setTopBorder(t.cellSpacingY);
        cf.setBottomBorder(t.cellSpacingY);
        cf.setBorderBrush(behind);
        cf.setLeftBorderStyle(side(t.cellSpacingX));
        cf.setRightBorderStyle(side(t.cellSpacingX));
        cf.setTopBorderStyle(side(t.cellSpacingY));
        cf.setBottomBorderStyle(side(t.cellSpacingY));
    }

    static void cellBorders(QTextTableCellFormat& cf, const RichTable& t, const RichCell& cell, bool lastRow)
    {
        const QColor below = cell.bottomRule.isValid() ? cell.bottomRule
                             : (t.horizontalRules.isValid() && !lastRow) ? t.horizontalRules
                                                                         : QColor();
        const int w = t.cellBorderWidth;
        cf.setLeftBorder(w);
        cf.setRightBorder(w);
        cf.setTopBorder(w);
        cf.setBorderBrush(t.cellBorderColor);
        cf.setBorderStyle(w > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        if (below.isValid()) {
            cf.setBottomBorder(std::max(1, w));
            cf.setBottomBorderBrush(below);
            cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        } else {
            cf.setBottomBorder(w);
        }
    }

    // A block the model never asked for: the empty block Qt keeps before a
    // table that opens a container, and the one after every table. An item
    // that uses it replaces its format; the unused ones take no room.
    static void markPlaceholder(QTextCursor& c)
    {
        QTextBlockFormat bf;
        bf.setProperty(RichPlaceholder, true);
        c.setBlockFormat(bf);
    }

    void collapsePlaceholders()
    {
        for (QTextBlock b = out_.document->begin(); b.isValid(); b = b.next()) {
            if (!b.blockFormat().boolProperty(RichPlaceholder) || b.length() > 1)
                continue;
            QTextCursor c(b);
            QTextBlockFormat bf = b.blockFormat();
            bf.setLineHeight(0, QTextBlockFormat::FixedHeight);
            c.setBlockFormat(bf);
        }
    }

    // A picture's transparent parts show the cell's colour.
    static QImage backgroundOver(const QImage& image, const QColor& color)
    {
        if (!color.isValid() || !image.hasAlphaChannel())
            return image;
        QImage out(image.size(), QImage::Format_RGB32);
        out.fill(color);
        QPainter p(&out);
        p.drawImage(0, 0, image);
        return out;
    }

    const RichStyleSheet& sheet_;
    RichRendering& out_;
    double width_;
    const RichRowWindow* window_;
    const QPaintDevice* paper_;
    std::vector<TallCell> tall_;
};

} // namespace

RichRendering renderRichDocument(const RichDocument& doc, double width, const RichRowWindow* window,
                                 const QPaintDevice* paper)
{
    static const RichStyleSheet emptySheet;
    RichRendering out;
    out.document = std::make_unique<QTextDocument>();
    Renderer(doc.styles() ? *doc.styles() : emptySheet, out, width, window, paper).run(doc.body);
    return out;
}

} // namespace platform

/*
 * Implements the rich-text items, content lists and tables. The add methods of RichContent append
 * to its item vector and return the new item; links, empty items, encoded pictures and icons build
 * on addText or addPicture and then set their extra fields. Encoded pictures stay as bytes: an
 * item caches its size from the header, and decoded images are shared through a process-wide cache
 * keyed by bytes and format. A table keeps its cells in one row-major vector, and a merge marks
 * cells covered instead of removing them.
 */
#include "platform/RichDocument.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>

#include <algorithm>
#include <stdexcept>

namespace platform {

// The owned nested table cannot be shared between copies, so a copy clones it deeply; every other
// member is copied as it is.
RichItem::RichItem(const RichItem& o)
    : kind(o.kind), text(o.text), textStyle(o.textStyle), paraStyle(o.paraStyle), tag(o.tag), tagText(o.tagText),
      name(o.name), hint(o.hint), unbroken(o.unbroken), joinsNext(o.joinsNext),
      image(o.image), encoded(o.encoded), encodedFormat(o.encodedFormat),
      encodedSize(o.encodedSize), imageIndex(o.imageIndex), vAlign(o.vAlign),
      displaySize(o.displaySize), ruleWidth(o.ruleWidth), ruleColor(o.ruleColor),
      table_(o.table_ ? std::make_unique<RichTable>(*o.table_) : nullptr)
{
}

RichItem& RichItem::operator=(const RichItem& o)
{
    // Copying first and moving after leaves this item unchanged when the copy throws;
    // self-assignment is skipped.
    if (this != &o) {
        RichItem copy(o);
        *this = std::move(copy);
    }
    return *this;
}

RichItem::~RichItem() = default;

QSize RichItem::pictureSize() const
{
    if (!image.isNull())
        return image.size();
    // Without bytes an invalid size is cached, so later calls return at once.
    if (!encodedSize && encoded.isEmpty()) {
        encodedSize = QSize();
    } else if (!encodedSize) {
        // The bytes are copied into a buffer because this method is const; the reader is asked for
        // the size without decoding the picture.
        QByteArray bytes = encoded;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, encodedFormat);
        encodedSize = reader.size();
    }
    return *encodedSize;
}

QImage decodedPicture(const QByteArray& bytes, const char* format)
{
    using Key = std::pair<QByteArray, QByteArray>;
    // The cost is counted in bytes, so the cache holds up to 64 MB of images and drops the least
    // recently used first.
    static QCache<Key, QImage> decoded(64 * 1024 * 1024);
    const Key key(bytes, QByteArray(format));
    if (const QImage* known = decoded.object(key))
        return *known;
    QImage img;
    // A failed decode is cached too, as a null image with a cost of at least 1, so broken bytes
    // are not decoded again.
    if (bytes.isEmpty() || !img.loadFromData(bytes, format))
        img = QImage();
    const QImage shown = img;
    // QCache owns the inserted image and may delete it at once when its cost exceeds the limit, so
    // the copy taken before is returned.
    decoded.insert(key, new QImage(std::move(img)), std::max<qsizetype>(1, shown.sizeInBytes()));
    return shown;
}

QImage RichItem::picture() const
{
    // A set image wins; an item with neither image nor bytes returns its null image.
    if (!image.isNull() || encoded.isEmpty())
        return image;
    return decodedPicture(encoded, encodedFormat.constData());
}

RichItem& RichContent::addText(const QString& text, int textStyle, int paraStyle, int tag)
{
    RichItem& it = items.emplace_back();
    it.text = text;
    it.textStyle = textStyle;
    it.paraStyle = paraStyle;
    it.tag = tag;
    return it;
}

RichItem& RichContent::addLink(const QString& text, int textStyle, int tag, const QString& tagText, int paraStyle)
{
    RichItem& it = addText(text, textStyle, paraStyle, tag);
    it.tagText = tagText;
    return it;
}

RichItem& RichContent::addEmpty(int textStyle, int paraStyle, int tag, const QString& name)
{
    RichItem& it = addText(QString(), textStyle, paraStyle, tag);
    it.name = name;
    return it;
}

RichItem& RichContent::addPicture(const QImage& image, int paraStyle, int tag, RichVAlign vAlign)
{
    RichItem& it = items.emplace_back();
    it.kind = RichItemKind::Picture;
    it.image = image;
    it.paraStyle = paraStyle;
    it.tag = tag;
    it.vAlign = vAlign;
    return it;
}

RichItem& RichContent::addEncodedPicture(const QByteArray& bytes, const char* format, int paraStyle, int tag,
                                         RichVAlign vAlign)
{
    RichItem& it = addPicture(QImage(), paraStyle, tag, vAlign);
    it.encoded = bytes;
    it.encodedFormat = format;
    return it;
}

RichItem& RichContent::addIcon(const QImage& image, int index, int paraStyle, int tag)
{
    RichItem& it = addPicture(image, paraStyle, tag, RichVAlign::Middle);
    it.imageIndex = index;
    return it;
}

RichItem& RichContent::addRule(int width, const QColor& color)
{
    RichItem& it = items.emplace_back();
    it.kind = RichItemKind::Rule;
    // Style 0 instead of kRichContinue makes the rule begin a paragraph of its own.
    it.paraStyle = 0;
    // A width of 0 or below, e.g. -3, becomes 1.
    it.ruleWidth = std::max(1, width);
    it.ruleColor = color;
    return it;
}

RichTable& RichContent::addTable(RichTable table)
{
    RichItem& it = items.emplace_back();
    it.kind = RichItemKind::Table;
    it.paraStyle = 0;
    // The table lives on the heap, so the reference returned stays valid when the items vector
    // grows and moves its items.
    it.table_ = std::make_unique<RichTable>(std::move(table));
    return *it.table_;
}

// At least one column, so rows() never divides by zero.
RichTable::RichTable(int columns, int rows) : columns_(std::max(1, columns))
{
    for (int r = 0; r < rows; ++r)
        addRow();
}

int RichTable::addRow()
{
    // A row is `columns_` default cells at the end; rows() is the cell count divided by the column
    // count.
    cells_.resize(cells_.size() + std::size_t(columns_));
    return rows() - 1;
}

RichCell& RichTable::cell(int row, int column)
{
    if (!hasCell(row, column))
        throw std::out_of_range("table cell outside the table");
    // Row-major: in a table of 3 columns, cell (2, 1) is at 2 * 3 + 1 = 7.
    return cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
}

const RichCell& RichTable::cell(int row, int column) const
{
    if (!hasCell(row, column))
        throw std::out_of_range("table cell outside the table");
    return cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
}

bool RichTable::mergeCells(int row, int column, int rowSpan, int colSpan)
{
    // Checking both corners bounds the whole rectangle, e.g. a 2 by 2 merge at (1, 1) of a 3 by 3
    // table needs cell (2, 2).
    if (rowSpan < 1 || colSpan < 1 || !hasCell(row, column) || !hasCell(row + rowSpan - 1, column + colSpan - 1))
        return false;
    // Every cell is checked before any changes, so a refused merge leaves the table as it was.
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = column; c < column + colSpan; ++c) {
            const RichCell& x = cell(r, c);
            if (x.covered || x.rowSpan > 1 || x.colSpan > 1)
                return false;
        }
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = column; c < column + colSpan; ++c)
            cell(r, c).covered = (r != row || c != column);
    cell(row, column).rowSpan = rowSpan;
    cell(row, column).colSpan = colSpan;
    return true;
}

} // namespace platform

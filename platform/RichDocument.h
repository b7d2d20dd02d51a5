#pragma once
// The document model of the rich-text views: paragraphs of styled items,
// pictures and nested tables, each item carrying its style numbers and the tag
// the click handlers read. The model is built in full and then rendered into a
// fresh QTextDocument (RichRender.h); text enters only as plain text.
#include "platform/RichStyles.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class RichTable;

// The picture `bytes` hold in `format`, null when they hold none. Pictures
// shown again and again are decoded once: the latest decoded are kept while
// they take less than 64 MB.
QImage decodedPicture(const QByteArray& bytes, const char* format);

// Paragraph number of an item that continues the current paragraph.
inline constexpr int kRichContinue = -1;

enum class RichItemKind { Text, Picture, Table, Rule };

// How a picture sits on its line.
enum class RichVAlign { Baseline, Middle, Top, Bottom };

class RichItem {
public:
    RichItemKind kind = RichItemKind::Text;
    QString text;               // Text: shown as typed (an empty text still carries its style)
    int textStyle = 0;          // Text: number in the style sheet
    int paraStyle = kRichContinue; // a number begins a new paragraph in that style
    int tag = 0;                // integer tag: an id, an index (a table keeps its own)
    QString tagText;            // a text tag for links that carry one
    QString name;               // item name, e.g. "empty"
    QString hint;               // tooltip of the item
    bool unbroken = false;      // Text: a line does not break at its inner blanks (as far as the room allows)
    bool joinsNext = false;     // Text: a line does not break between it and the next item (when they fit together)
    QImage image;               // Picture: a null image shows the invalid-picture image
    QByteArray encoded;         // Picture: file bytes decoded only when shown, when `image` is null
    QByteArray encodedFormat;   // Picture: the format `encoded` is read in
    // Picture: the size `encoded` says it has (invalid when it says none),
    // read from its header when first asked for: a long list lays out only
    // the rows in view.
    mutable std::optional<QSize> encodedSize;
    int imageIndex = -1;        // Picture: index in an icon list, -1 for other pictures
    RichVAlign vAlign = RichVAlign::Baseline; // Picture
    QSizeF displaySize;         // Picture: the size it is shown at; empty for the picture's own
    int ruleWidth = 1;          // Rule: thickness in pixels
    QColor ruleColor = Qt::gray;

    RichItem() = default;
    RichItem(const RichItem& o);
    RichItem& operator=(const RichItem& o);
    RichItem(RichItem&&) noexcept = default;
    RichItem& operator=(RichItem&&) noexcept = default;
    ~RichItem();

    bool startsParagraph() const { return paraStyle != kRichContinue; }
    // Picture: the image, decoded from `encoded` when it has none; null when
    // neither gives one.
    QImage picture() const;
    // Picture: the size of its own, read from the file's header when encoded;
    // invalid when it has none.
    QSize pictureSize() const;
    RichTable* table() { return table_.get(); }
    const RichTable* table() const { return table_.get(); }

private:
    friend class RichContent;
    std::unique_ptr<RichTable> table_;
};

// The items of a document or of one table cell, in order. The item returned by
// an add is valid until the next add; a table returned by addTable stays
// valid while its item exists.
class RichContent {
public:
    std::vector<RichItem> items;

    RichItem& addText(const QString& text, int textStyle, int paraStyle = kRichContinue, int tag = 0);
    // A link: text in a jump style with an integer and/or text tag.
    RichItem& addLink(const QString& text, int textStyle, int tag, const QString& tagText = QString(),
                      int paraStyle = kRichContinue);
    // An item with no text that carries its style and tag (shown zero-width).
    RichItem& addEmpty(int textStyle, int paraStyle = kRichContinue, int tag = 0, const QString& name = QString());
    RichItem& addPicture(const QImage& image, int paraStyle = kRichContinue, int tag = 0,
                         RichVAlign vAlign = RichVAlign::Baseline);
    // A picture kept as the bytes of its file in `format`, decoded only when
    // it is shown: a list of thousands of organisations holds their pictures
    // without decoding them all.
    RichItem& addEncodedPicture(const QByteArray& bytes, const char* format, int paraStyle = kRichContinue,
                                int tag = 0, RichVAlign vAlign = RichVAlign::Baseline);
    // A picture of an icon list, remembered by its index.
    RichItem& addIcon(const QImage& image, int index, int paraStyle = kRichContinue, int tag = 0);
    // A horizontal rule across the container; always a paragraph of its own.
    RichItem& addRule(int width = 1, const QColor& color = Qt::gray);
    // Tables are block-level: a table always stands in a paragraph of its own.
    // Returns the table as stored, for filling after adding.
    RichTable& addTable(RichTable table);

    bool empty() const { return items.empty(); }
    int count() const { return static_cast<int>(items.size()); }
    // Tag of the first item, or 0 for empty content (the cell rule of the cards).
    int firstTag() const { return items.empty() ? 0 : items.front().tag; }
};

// A length in pixels or in per cent of the available width; 0 means free.
struct RichLength {
    enum Kind { Free, Pixels, Percent };
    Kind kind = Free;
    double value = 0;
    static RichLength pixels(double v) { return {Pixels, v}; }
    static RichLength percent(double v) { return {Percent, v}; }
    bool operator==(const RichLength&) const = default;
};

struct RichCell {
    RichContent content;
    QColor color;            // invalid: transparent
    QImage backgroundImage;  // tiled behind the content, over the colour; null for none
    int minHeight = 0;       // pixels the cell's row is at least high, borders and padding included
    QString hint;            // tooltip over the cell
    RichLength width;        // width of the cell's column
    Qt::Alignment vAlign = Qt::AlignTop;
    int rowSpan = 1;         // set on the top-left cell of a merge
    int colSpan = 1;
    bool covered = false;    // inside another cell's merge: not shown
    QColor bottomRule;       // a one-pixel line under the cell, invalid for none
};

class RichTable {
public:
    explicit RichTable(int columns = 1, int rows = 0);

    int tag = 0;
    RichLength width = RichLength::percent(100);
    int borderWidth = 0;
    QColor borderColor = Qt::gray;
    int cellBorderWidth = 0;           // lines between the cells
    QColor cellBorderColor = Qt::gray;
    int cellSpacingX = 0;              // between cells across, pixels
    int cellSpacingY = 0;              // between cells down, pixels
    int cellPadding = 0;
    QColor color;                      // background of the whole table
    // Lines between rows in this colour (invalid: none), one pixel thick.
    QColor horizontalRules;

    int rows() const { return static_cast<int>(cells_.size()) / columns_; }
    int columns() const { return columns_; }
    // Appends a row of empty cells; returns its number.
    int addRow();
    // Room for `count` rows in all, so that adding them moves no cell.
    void reserveRows(int count) { cells_.reserve(std::size_t(std::max(count, 0)) * std::size_t(columns_)); }
    // Throws std::out_of_range for a cell outside the table.
    RichCell& cell(int row, int column);
    const RichCell& cell(int row, int column) const;
    bool hasCell(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < rows() && column < columns_;
    }
    // Joins the cells of a rectangle into its top-left cell; false when the
    // rectangle leaves the table or overlaps an earlier merge.
    bool mergeCells(int row, int column, int rowSpan, int colSpan);

private:
    int columns_;
    std::vector<RichCell> cells_;
};

class RichDocument {
public:
    RichDocument() = default;
    explicit RichDocument(std::shared_ptr<RichStyleSheet> styles) : styles_(std::move(styles)) {}

    RichContent body;

    const std::shared_ptr<RichStyleSheet>& styles() const { return styles_; }
    void setStyles(std::shared_ptr<RichStyleSheet> styles) { styles_ = std::move(styles); }
    void clear() { body.items.clear(); }

private:
    std::shared_ptr<RichStyleSheet> styles_;
};

} // namespace platform

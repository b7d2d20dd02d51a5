#pragma once
// The rich-text view: shows a document model rendered into a fresh
// QTextDocument on every format(), reports clicks on links (style number,
// text, tags) and on table cells (the chain of tables around the click),
// shows link styles' hover looks and cursors, and keeps the scroll position
// across a rebuild when asked.
//
// A long table of the body (a list of thousands of cards) is rendered only
// around the part in view: the rows above and below are empty space of the
// height they take, measured once they were shown and estimated before. As
// the view scrolls, the rows coming into view are rendered in time for the
// next paint, so a list of any length shows and scrolls as fast as a short one.
#include "platform/RichDocument.h"
#include "platform/RichRender.h"

#include <QList>
#include <QTextEdit>

#include <optional>
#include <vector>

namespace platform {

struct RichCellHit {
    int tableTag = 0;
    int row = 0;
    int column = 0;
    int firstItemTag = 0; // tag of the cell's first item, 0 for an empty cell
    QString hint;
};

struct RichHit {
    int serial = -1; // rendered item under the point, -1 for none
    RichItemKind kind = RichItemKind::Text;
    int textStyle = -1;
    int tag = 0;
    QString text;
    QString tagText;
    QString name;
    QString hint;
    bool jump = false;
    QList<RichCellHit> cells; // the cell under the point first, then the cells around it

    bool onItem() const { return serial >= 0; }
    // The innermost cell of a table with that tag, or null.
    const RichCellHit* cellOfTable(int tableTag) const;
};

class RichView : public QTextEdit {
    Q_OBJECT
public:
    enum class Scroll { Top, Keep };

    explicit RichView(QWidget* parent = nullptr);
    ~RichView() override;

    // The model the view shows; callers clear and refill it. The view keeps
    // no copy of it (a list of thousands of cards would be held twice): what
    // is rendered points into it, so a caller that changes it calls format()
    // or formatRow() before the view gets an event again.
    RichDocument& model() { return model_; }
    const RichDocument& model() const { return model_; }
    void setModel(RichDocument doc) { model_ = std::move(doc); }

    // Renders the model into a new document and shows it: one layout per
    // rebuild.
    void format(Scroll scroll = Scroll::Top);
    // Shows the model again when, of a long table shown a part at a time,
    // only row `row` changed besides the items around the table (a card
    // opened): the other rows are not measured again. Keeps the scroll
    // position; anything else is a format(Scroll::Keep).
    void formatRow(int row);
    // What the view shows: its model as last formatted.
    const RichDocument& shownModel() const { return model_; }
    const RichRendering& rendering() const { return rendering_; }
    // Counts the rebuilds (also of the rows in view of a long table); a
    // handler can tell whether a click rebuilt the view.
    int generation() const { return generation_; }
    // A body table with more rows than this is rendered a part at a time.
    void setWholeTableRows(int rows) { wholeTableRows_ = rows; }
    // Whether the shown document holds only some rows of a long table, and which.
    bool windowed() const { return rows_.on; }
    int windowFirstRow() const { return rows_.on ? rows_.first : 0; }
    int windowLastRow() const { return rows_.on ? rows_.last : 0; }

    void scrollToTop();
    // The text is laid out to the view's width, but never narrower than this.
    void setMinTextWidth(int pixels);
    int minTextWidth() const { return minTextWidth_; }
    // Tiled behind the text.
    void setBackgroundImage(const QImage& image);

    RichHit hitAt(const QPoint& viewportPos) const;
    // Viewport rectangle of the rendered item's first character; empty when none.
    QRect itemRect(int serial) const;
    // Serial of the first rendered item with this text, or -1.
    int findItem(const QString& text) const;
    int hoveredItem() const { return hovered_; }

signals:
    // A link item was clicked (pressed and released on it with the left button).
    void jump(const platform::RichHit& hit);
    // Any button released over the view, after the jump; not sent when the
    // jump rebuilt the view, since the point then lies on other content.
    void mouseUp(const platform::RichHit& hit, Qt::MouseButton button, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    // The document keeps the style sheet's default font when the widget's
    // font changes (a skin comes or goes).
    void changeEvent(QEvent* e) override;

private:
    // A place in a long table: a row and how far the view's top lies below its top.
    struct RowAnchor {
        int row = 0;
        double offset = 0;
    };
    // The long table shown a part at a time.
    struct Rows {
        bool on = false;
        std::size_t item = 0;       // the table's index in the body
        int count = 0;              // its rows
        int first = 0, last = 0;    // the rows rendered
        double above = 0;           // the space rendered above them
        std::vector<float> heights; // each row's height, 0 while not measured
        double measured = 0;        // sum and number of the measured heights
        int measuredRows = 0;
    };

    int charUnder(const QPoint& viewportPos) const;
    void setHovered(int serial);
    void applyTextWidth();
    // Renders the shown model, or the rows of its long table around `anchor`.
    void render();
    // The view's top goes to `anchor`, or to `value` when given; with
    // `sameAbove` the rows above the view stay as they were rendered.
    void renderRows(const RowAnchor& anchor, std::optional<int> value = std::nullopt, bool sameAbove = false);
    // The long table of the shown model, or none.
    std::optional<std::size_t> longTable() const;
    double rowHeight(int row) const;
    // Top of a rendered row in document coordinates, up to a distance that
    // is the same for every row.
    double renderedRowTop(int row) const;
    void measureRenderedRows();
    void forgetHeights();
    RowAnchor anchorAtTop() const;
    // Renders other rows when the view has come to rows not rendered.
    void followScroll();

    RichDocument model_;
    RichRendering rendering_;
    Rows rows_;
    int wholeTableRows_ = 300;
    bool rendering_rows_ = false;
    bool narrowed_ = false; // the text width changed while rendering rows
    int generation_ = 0;
    int minTextWidth_ = 280;
    int hovered_ = -1;
    int pressed_ = -1;
};

} // namespace platform

/*
 * Shows a RichDocument by rendering it into a fresh QTextDocument and installing that document in
 * a read-only QTextEdit, with clicks, hover and tooltips handled here instead of by the editor.
 * format() chooses between rendering the whole model (render) and rendering only a window of rows
 * of one long body table (renderRows). The shared state is rows_, which holds the window and the
 * known row heights, and rendering_, which maps document positions back to model items.
 * measureRenderedRows turns laid-out rows into heights. followScroll and resizeEvent move the
 * window as the view scrolls or changes width, and rendering_rows_ keeps them out while a window
 * is being built. hitAt maps a viewport point to an item and to the chain of table cells around
 * it, and the mouse handlers use that hit to emit jump and mouseUp.
 */
#include "platform/RichView.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextTable>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// hitAt fills cells from the innermost table outward, so the first match is the innermost one. The
// pointer points into this hit's own list.
const RichCellHit* RichHit::cellOfTable(int tableTag) const
{
    for (const RichCellHit& c : cells)
        if (c.tableTag == tableTag)
            return &c;
    return nullptr;
}

// Read-only with no text interaction, so this class's own handlers do all clicking and hovering.
// Fixed pixel wrapping lets applyTextWidth set the layout width. Mouse tracking sends moves with
// no button held, which hover needs. The valueChanged connection makes every scroll, including one
// set from code, move the rendered rows.
RichView::RichView(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    applyTextWidth();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RichView::followScroll);
}

RichView::~RichView()
{
    // The shown document belongs to this view, not to the editor base.
    setDocument(nullptr);
}

// The scroll value and the anchor are read before applyTextWidth and the rebuild, while they still
// describe the old document. An anchor exists only if the old document was windowed.
void RichView::format(Scroll scroll)
{
    const int keep = verticalScrollBar()->value();
    const bool wasWindowed = rows_.on;
    const RowAnchor anchor = scroll == Scroll::Keep && wasWindowed ? anchorAtTop() : RowAnchor{};
    const std::size_t oldItem = rows_.item;
    const int oldCount = rows_.count;
    applyTextWidth();
    const std::optional<std::size_t> table = longTable();
    if (!table) {
        rows_ = Rows{};
        render();
        verticalScrollBar()->setValue(scroll == Scroll::Keep ? keep : 0);
        horizontalScrollBar()->setValue(0);
        return;
    }
    const int count = model_.body.items[*table].table()->rows();
    // A rebuild of the same list (a card toggled) keeps the heights seen so far
    // as the estimates of the rows that are not rendered.
    if (!(scroll == Scroll::Keep && wasWindowed && oldItem == *table && oldCount == count)) {
        rows_ = Rows{};
        rows_.heights.assign(std::size_t(count), 0.f);
    }
    rows_.on = true;
    rows_.item = *table;
    rows_.count = count;
    // With the old window known, the rows around the old top row are rendered and the rows above
    // stay as they were. Otherwise the window starts at row 0, and setting the scroll value below
    // goes through followScroll.
    if (scroll == Scroll::Keep && wasWindowed) {
        renderRows(anchor, std::nullopt, true);
    } else {
        renderRows({}, 0);
        // Kept from a document shown whole: the same distance from the top,
        // rendering the rows there.
        if (scroll == Scroll::Keep)
            verticalScrollBar()->setValue(keep);
    }
    horizontalScrollBar()->setValue(0);
}

// Anything that breaks the window falls back to a full format(Scroll::Keep): not windowed, a
// different table, a changed row count, or a row outside the range.
void RichView::formatRow(int row)
{
    const std::vector<RichItem>& model = model_.body.items;
    const RichTable* table = rows_.on && rows_.item < model.size() ? model[rows_.item].table() : nullptr;
    if (!table || table->rows() != rows_.count || row < 0 || row >= rows_.count) {
        format(Scroll::Keep);
        return;
    }
    const RowAnchor anchor = anchorAtTop();
    // Forgetting the row's height also takes it out of the running sum, so the average stays
    // right. For example, 400 over 20 rows with this row at 30 becomes 370 over 19.
    float& height = rows_.heights[std::size_t(row)];
    if (height > 0) {
        rows_.measured -= height;
        --rows_.measuredRows;
        height = 0;
    }
    renderRows(anchor, std::nullopt, true);
}

// Hover and press are cleared because their serials index the old rendering. generation_ rises so
// that mouseReleaseEvent can tell that a jump handler rebuilt the view.
void RichView::render()
{
    setHovered(-1);
    pressed_ = -1;
    RichRendering next = renderRichDocument(model_, lineWrapColumnOrWidth());
    setDocument(next.document.get());
    rendering_ = std::move(next); // the old document goes only once the editor has let it go
    ++generation_;
    // The scroll range follows the layout; finish it before restoring.
    document()->documentLayout()->documentSize();
}

// Picks the body table with the most rows above wholeTableRows_. Because the comparison is strict,
// a tie keeps the earlier table. With a threshold of 300 and tables of 500 and 800 rows, the
// 800-row table wins. A table that has any row span greater than 1 is skipped.
std::optional<std::size_t> RichView::longTable() const
{
    std::optional<std::size_t> found;
    int most = wholeTableRows_;
    const std::vector<RichItem>& items = model_.body.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RichTable* t = items[i].table();
        if (!t || t->rows() <= most)
            continue;
        // Rows joined down cannot be cut apart.
        bool joined = false;
        for (int r = 0; r < t->rows() && !joined; ++r)
            for (int c = 0; c < t->columns() && !joined; ++c)
                joined = !t->cell(r, c).covered && t->cell(r, c).rowSpan > 1;
        if (!joined) {
            found = i;
            most = t->rows();
        }
    }
    return found;
}

// Uses the measured height if there is one, else the mean of the measured rows, else 20. For
// example, 600 measured over 30 rows gives 20 per row. The row must lie in [0, count).
double RichView::rowHeight(int row) const
{
    const float h = rows_.heights[std::size_t(row)];
    if (h > 0)
        return h;
    // A collapsed card of the directory is about this high.
    return rows_.measuredRows > 0 ? rows_.measured / rows_.measuredRows : 20.0;
}

// Needs a window table, and the row must be among the rendered rows. The row is turned into a row
// of the rendered table by subtracting windowFirst. If no cell of the row is valid, the result
// stays at the largest double.
double RichView::renderedRowTop(int row) const
{
    // The tallest cell of a row has its first block at the row's top (plus
    // its top padding and border); the others may sit lower when centred.
    QTextTable* t = rendering_.windowTable;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    double top = std::numeric_limits<double>::max();
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row - rendering_.windowFirst, c);
        if (cell.isValid())
            top = std::min(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
    }
    return top;
}

// Each height is the gap between two consecutive rendered tops. So the last rendered row gets no
// measurement, and gaps that are not positive are skipped. A row measured again replaces its old
// value in the sum and the count.
void RichView::measureRenderedRows()
{
    if (!rendering_.windowTable)
        return;
    double previous = renderedRowTop(rows_.first);
    for (int r = rows_.first; r + 1 < rows_.last; ++r) {
        const double next = renderedRowTop(r + 1);
        const auto h = float(next - previous);
        previous = next;
        if (!(h > 0))
            continue;
        float& known = rows_.heights[std::size_t(r)];
        if (known > 0) {
            rows_.measured -= known;
            --rows_.measuredRows;
        }
        known = h;
        rows_.measured += h;
        ++rows_.measuredRows;
    }
}

// The view's top is found in one of three zones. Above the rendered rows it walks up with
// estimated heights. Inside them it uses the real tops. Below them it walks down with estimates.
RichView::RowAnchor RichView::anchorAtTop() const
{
    const double y = verticalScrollBar()->value();
    if (!rendering_.windowTable || rows_.first >= rows_.last)
        return {};
    const double firstTop = renderedRowTop(rows_.first);
    if (y < firstTop) {
        // In the space above the rendered rows, or in what precedes the table.
        double top = firstTop;
        // With firstTop 1000, first row 10, rows estimated at 20 and y 985, row 9 starts at 980,
        // which gives {9, 5}.
        for (int r = rows_.first - 1; r >= 0; --r) {
            top -= rowHeight(r);
            if (y >= top)
                return {r, y - top};
        }
        // The top lies above the estimated start of row 0, so the offset is negative.
        return {0, y - top};
    }
    double top = firstTop;
    for (int r = rows_.first; r < rows_.last; ++r) {
        // The last rendered row has no rendered successor, so its end is estimated.
        const double next = r + 1 < rows_.last ? renderedRowTop(r + 1) : top + rowHeight(r);
        if (y < next)
            return {r, y - top};
        top = next;
    }
    for (int r = rows_.last; r < rows_.count; ++r) {
        const double next = top + rowHeight(r);
        if (y < next)
            return {r, y - top};
        top = next;
    }
    // The view's top lies past every row, so the anchor is the last row with an offset beyond its
    // estimated height.
    return {rows_.count - 1, y - (top - rowHeight(rows_.count - 1))};
}

void RichView::renderRows(const RowAnchor& anchor, std::optional<int> value, bool sameAbove)
{
    // While this is set, followScroll and resizeEvent do not rebuild. Setting the document and the
    // scroll value inside this method fires both of them.
    const QScopedValueRollback<bool> busy(rendering_rows_, true);
    const int row = std::clamp(anchor.row, 0, std::max(0, rows_.count - 1));
    // Showing the document may bring the scroll bar and so narrow the text:
    // the rows are then measured again at the new width.
    for (int pass = 0; pass < 3; ++pass) {
        narrowed_ = false;
        const double view = std::max(100, viewport()->height());
        // Rows for half a view above the view's top and for two views below it.
        // A rebuild in place keeps the rows above as they were, so that what
        // is in view stays where it was.
        int first = row;
        double above = anchor.offset;
        // With a view of 600, an offset of 0 and rows of 20, this walk takes 15 rows above (300
        // pixels), and the walk below takes 60 rows (1200 pixels).
        while (first > 0 && above < view / 2)
            above += rowHeight(--first);
        // Only on the first pass, and only if the old window started at or above the anchor row.
        // Keeping the old first row and the old space above leaves everything above the view in
        // place.
        const bool keep = sameAbove && pass == 0 && rows_.first <= row && rows_.first < rows_.last;
        if (keep)
            first = rows_.first;
        int last = row;
        double below = -anchor.offset;
        while (last < rows_.count && below < 2 * view)
            below += rowHeight(last++);
        RichRowWindow window;
        window.item = rows_.item;
        window.first = first;
        window.last = last;
        if (keep) {
            window.above = rows_.above;
        } else {
            for (int r = 0; r < first; ++r)
                window.above += rowHeight(r);
        }
        // The space below is the sum of the estimates of the rows that are not rendered.
        for (int r = last; r < rows_.count; ++r)
            window.below += rowHeight(r);
        rows_.first = first;
        rows_.last = last;
        rows_.above = window.above;

        setHovered(-1);
        pressed_ = -1;
        RichRendering next = renderRichDocument(model_, lineWrapColumnOrWidth(), &window);
        setDocument(next.document.get());
        rendering_ = std::move(next);
        ++generation_;
        document()->documentLayout()->documentSize();
        // narrowed_ is set by resizeEvent when installing the document changed the text width. The
        // heights measured at the old width are then dropped, and the rows are built again, up to
        // three times.
        if (!narrowed_)
            break;
        forgetHeights();
    }
    measureRenderedRows();
    // With no value given, the view's top goes to the anchor row's rendered top plus its offset.
    // The clamp keeps the value within the range the new layout allows.
    if (!value)
        value = int(std::lround((rendering_.windowTable ? renderedRowTop(row) : 0) + anchor.offset));
    verticalScrollBar()->setValue(std::min(*value, verticalScrollBar()->maximum()));
    viewport()->update();
}

void RichView::forgetHeights()
{
    // From here on, rowHeight gives 20 until rows are measured again.
    std::fill(rows_.heights.begin(), rows_.heights.end(), 0.f);
    rows_.measured = 0;
    rows_.measuredRows = 0;
}

void RichView::followScroll()
{
    if (!rows_.on || rendering_rows_ || !rendering_.windowTable)
        return;
    QScrollBar* bar = verticalScrollBar();
    const double y = bar->value();
    const double bottom = y + viewport()->height();
    // A rebuild is needed when rows exist above the window and the view's top is above the first
    // rendered row. It is also needed when rows exist below and the view's bottom has passed the
    // top of the last rendered row.
    const bool aboveRendered = rows_.first > 0 && y < renderedRowTop(rows_.first);
    const bool belowRendered = rows_.last < rows_.count && bottom > renderedRowTop(rows_.last - 1);
    if (!aboveRendered && !belowRendered)
        return;
    // The heights of the rows not rendered are estimates: the ends of the
    // scroll range show the ends of the list whatever they were.
    if (bar->value() == bar->minimum())
        renderRows({}, bar->minimum());
    else if (bar->value() == bar->maximum())
        renderRows({rows_.count - 1, rowHeight(rows_.count - 1) - viewport()->height()},
                   std::numeric_limits<int>::max());
    else
        renderRows(anchorAtTop());
}

void RichView::changeEvent(QEvent* e)
{
    // QTextEdit's handler may put the widget's new font into the document; the font the document
    // had before is put back.
    const QFont kept = document()->defaultFont();
    QTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange && document()->defaultFont() != kept)
        document()->setDefaultFont(kept);
}

void RichView::scrollToTop()
{
    // In a windowed view this change of value goes through followScroll, which renders from row 0.
    verticalScrollBar()->setValue(0);
}

void RichView::setMinTextWidth(int pixels)
{
    // Negative widths count as 0.
    minTextWidth_ = std::max(0, pixels);
    applyTextWidth();
}

void RichView::setBackgroundImage(const QImage& image)
{
    QPalette pal = viewport()->palette();
    // A null image brings back the widget's own Base brush. Auto-fill makes the viewport paint the
    // Base brush, tiled image included.
    if (image.isNull())
        pal.setBrush(QPalette::Base, palette().brush(QPalette::Base));
    else
        pal.setBrush(QPalette::Base, QBrush(image));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

void RichView::applyTextWidth()
{
    // Setting the width lays the document out again, even when it is unchanged.
    const int w = std::max(minTextWidth_, viewport()->width());
    if (w != lineWrapColumnOrWidth())
        setLineWrapColumnOrWidth(w);
}

void RichView::resizeEvent(QResizeEvent* e)
{
    // The width is read before the base handler, which can change the viewport's size. Any change
    // of width, wider or narrower, counts as narrowed here.
    const int width = lineWrapColumnOrWidth();
    QTextEdit::resizeEvent(e);
    applyTextWidth();
    if (!rows_.on)
        return;
    const bool narrowed = lineWrapColumnOrWidth() != width;
    // During renderRows the change is only recorded, so that its loop renders again at the new
    // width.
    if (rendering_rows_) {
        narrowed_ = narrowed_ || narrowed;
        return;
    }
    if (narrowed) {
        // Rows laid out to another width have other heights.
        const RowAnchor anchor = anchorAtTop();
        forgetHeights();
        renderRows(anchor);
    } else {
        // Only the height changed, so newly uncovered space may need rows.
        followScroll();
    }
}

int RichView::charUnder(const QPoint& vp) const
{
    if (!rendering_.document)
        return -1;
    QTextDocument* doc = rendering_.document.get();
    // The point goes from viewport to document coordinates by adding the scroll offsets.
    const QPointF p = QPointF(vp) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int pos = doc->documentLayout()->hitTest(p, Qt::ExactHit);
    if (pos < 0)
        return -1;
    // The hit is the boundary nearest the point: the character is the one on
    // either side whose box holds the point.
    for (int k : {pos - 1, pos}) {
        // The check on characterCount leaves out the document's final position, which has no
        // character after it. Position 5, for example, tries characters 4 and 5.
        if (k < 0 || k + 1 >= doc->characterCount())
            continue;
        QTextCursor a(doc);
        a.setPosition(k);
        QTextCursor b(doc);
        b.setPosition(k + 1);
        const QRect ra = cursorRect(a);
        const QRect rb = cursorRect(b);
        // The two cursor edges must be on one line, or the pair spans a line break and forms no
        // box.
        if (ra.top() != rb.top())
            continue;
        const int x0 = std::min(ra.left(), rb.left());
        const int x1 = std::max(ra.left(), rb.left());
        if (vp.x() >= x0 && vp.x() < x1 && vp.y() >= ra.top() && vp.y() <= ra.bottom())
            return k;
    }
    return -1;
}

RichHit RichView::hitAt(const QPoint& vp) const
{
    RichHit h;
    if (!rendering_.document)
        return h;
    QTextDocument* doc = rendering_.document.get();

    int pos = -1;
    if (const int k = charUnder(vp); k >= 0) {
        pos = k;
        QTextCursor c(doc);
        // A cursor's charFormat is that of the character before it, so the cursor goes to k + 1 to
        // read character k. The serial is checked against the current rendering before it is used.
        c.setPosition(k + 1);
        const QTextCharFormat f = c.charFormat();
        bool ok = false;
        const int serial = f.property(RichItemSerial).toInt(&ok);
        if (ok && serial >= 0 && serial < int(rendering_.items.size())) {
            const RichItem& it = *rendering_.items[std::size_t(serial)].item;
            h.serial = serial;
            h.kind = it.kind;
            h.textStyle = it.kind == RichItemKind::Text ? f.intProperty(RichStyleNo) : -1;
            h.tag = it.tag;
            h.text = it.text;
            h.tagText = it.tagText;
            h.name = it.name;
            h.hint = it.hint;
            h.jump = f.boolProperty(RichJump);
        }
    }
    if (pos < 0) {
        const QPointF p = QPointF(vp) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // Off any character, a fuzzy hit still finds the table cell under the point.
        pos = doc->documentLayout()->hitTest(p, Qt::FuzzyHit);
    }
    if (pos < 0)
        return h;

    QTextCursor c(doc);
    c.setPosition(pos);
    QTextTable* t = c.currentTable();
    while (t) {
        const QTextTableCell cell = t->cellAt(pos);
        bool ok = false;
        const int serial = t->format().property(RichTableSerial).toInt(&ok);
        if (cell.isValid() && ok && serial >= 0 && serial < int(rendering_.tables.size())) {
            const RichTable& mt = *rendering_.tables[std::size_t(serial)];
            RichCellHit ch;
            ch.tableTag = mt.tag;
            // RichTableFirstRow moves the rendered row to the model's row, which matters when only
            // a window of a table is rendered.
            ch.row = cell.row() + t->format().intProperty(RichTableFirstRow);
            ch.column = cell.column();
            if (mt.hasCell(ch.row, ch.column)) {
                const RichCell& mc = mt.cell(ch.row, ch.column);
                ch.firstItemTag = mc.content.firstTag();
                ch.hint = mc.hint;
            }
            h.cells.append(ch);
        }
        // Moving to the table's first position makes the outer table's cellAt return the cell that
        // holds this table. Frames that are not tables are passed over on the way out.
        pos = t->firstPosition();
        QTextFrame* f = t->parentFrame();
        while (f && !qobject_cast<QTextTable*>(f))
            f = f->parentFrame();
        t = qobject_cast<QTextTable*>(f);
    }
    return h;
}

QRect RichView::itemRect(int serial) const
{
    if (!rendering_.document || serial < 0 || serial >= int(rendering_.items.size()))
        return {};
    const RichRenderedItem& ri = rendering_.items[std::size_t(serial)];
    // An item with no characters has no rectangle.
    if (ri.end <= ri.start)
        return {};
    QTextCursor a(rendering_.document.get());
    a.setPosition(ri.start);
    QTextCursor b(rendering_.document.get());
    b.setPosition(ri.start + 1);
    const QRect ra = cursorRect(a);
    const QRect rb = cursorRect(b);
    // The rectangle spans the first character only, between its two cursor edges, in viewport
    // coordinates.
    return QRect(QPoint(std::min(ra.left(), rb.left()), ra.top()),
                 QPoint(std::max(ra.left(), rb.left()), ra.bottom()));
}

int RichView::findItem(const QString& text) const
{
    // Linear search; the lowest serial wins.
    for (std::size_t i = 0; i < rendering_.items.size(); ++i)
        if (rendering_.items[i].item->text == text)
            return int(i);
    return -1;
}

void RichView::setHovered(int serial)
{
    if (serial == hovered_)
        return;
    hovered_ = serial;
    QList<QTextEdit::ExtraSelection> sel;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The serial must index the current rendering, as the serials from hitAt do. The cursor shape
    // comes from the item's text style. A hover look is added only if the style gives one.
    if (serial >= 0 && rendering_.document && model_.styles()) {
        const RichRenderedItem& ri = rendering_.items[std::size_t(serial)];
        const RichTextStyle& style = model_.styles()->textStyle(ri.item->textStyle);
        shape = style.cursor;
        const QTextCharFormat hover = richHoverFormat(style);
        if (!hover.properties().isEmpty()) {
            QTextEdit::ExtraSelection s;
            s.cursor = QTextCursor(rendering_.document.get());
            s.cursor.setPosition(ri.start);
            s.cursor.setPosition(ri.end, QTextCursor::KeepAnchor);
            s.format = hover;
            sel.append(s);
        }
    }
    setExtraSelections(sel);
    viewport()->setCursor(shape);
}

void RichView::mousePressEvent(QMouseEvent* e)
{
    const RichHit h = hitAt(e->position().toPoint());
    // Only a left press on a link item is remembered, so the release can be matched to it.
    pressed_ = (e->button() == Qt::LeftButton && h.jump) ? h.serial : -1;
    e->accept();
}

void RichView::mouseMoveEvent(QMouseEvent* e)
{
    const RichHit h = hitAt(e->position().toPoint());
    setHovered(h.jump ? h.serial : -1);
    e->accept();
}

void RichView::mouseReleaseEvent(QMouseEvent* e)
{
    const RichHit h = hitAt(e->position().toPoint());
    // The press is cleared whatever follows.
    const int pressed = std::exchange(pressed_, -1);
    e->accept();
    // A jump needs the release on the same link item as the press. If its handler rebuilt the
    // view, mouseUp is not sent.
    if (e->button() == Qt::LeftButton && h.jump && h.serial == pressed) {
        const int before = generation_;
        emit jump(h);
        if (generation_ != before)
            return;
    }
    emit mouseUp(h, e->button(), e->globalPosition().toPoint());
}

void RichView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click is a second press, so a link can be clicked again quickly.
    mousePressEvent(e);
}

void RichView::contextMenuEvent(QContextMenuEvent* e)
{
    // The owner opens its own menu from mouseUp; the editor's menu stays away.
    e->accept();
}

bool RichView::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ToolTip: {
        auto* he = static_cast<QHelpEvent*>(e);
        const RichHit h = hitAt(he->pos());
        // The item's hint comes first. Failing that, the first non-empty cell hint is used, from
        // the innermost cell outward. Returning true keeps the base class from handling the
        // tooltip.
        QString tip = h.hint;
        for (qsizetype i = 0; tip.isEmpty() && i < h.cells.size(); ++i)
            tip = h.cells[i].hint;
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), tip, viewport());
        return true;
    }
    case QEvent::Leave:
        // Leaving the viewport clears hover, so the link's look and cursor do not stay.
        setHovered(-1);
        break;
    default:
        break;
    }
    return QTextEdit::viewportEvent(e);
}

} // namespace platform

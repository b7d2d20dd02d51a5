#include "platform/RichView.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextTable>
#include <QToolTip>

#include <algorithm>

namespace platform {

const RichCellHit* RichHit::cellOfTable(int tableTag) const
{
    for (const RichCellHit& c : cells)
        if (c.tableTag == tableTag)
            return &c;
    return nullptr;
}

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
}

RichView::~RichView()
{
    // The shown document belongs to this view, not to the editor base.
    setDocument(nullptr);
}

void RichView::format(Scroll scroll)
{
    const int keep = verticalScrollBar()->value();
    setHovered(-1);
    pressed_ = -1;
    shown_ = model_;
    applyTextWidth();
    RichRendering next = renderRichDocument(shown_, lineWrapColumnOrWidth());
    setDocument(next.document.get());
    rendering_ = std::move(next); // the old document goes only once the editor has let it go
    ++generation_;
    // The scroll range follows the layout; finish it before restoring.
    document()->documentLayout()->documentSize();
    if (scroll == Scroll::Keep)
        verticalScrollBar()->setValue(keep);
    else
        verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void RichView::changeEvent(QEvent* e)
{
    const QFont kept = document()->defaultFont();
    QTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange && document()->defaultFont() != kept)
        document()->setDefaultFont(kept);
}

void RichView::scrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void RichView::setMinTextWidth(int pixels)
{
    minTextWidth_ = std::max(0, pixels);
    applyTextWidth();
}

void RichView::setBackgroundImage(const QImage& image)
{
    QPalette pal = viewport()->palette();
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
    QTextEdit::resizeEvent(e);
    applyTextWidth();
}

int RichView::charUnder(const QPoint& vp) const
{
    if (!rendering_.document)
        return -1;
    QTextDocument* doc = rendering_.document.get();
    const QPointF p = QPointF(vp) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int pos = doc->documentLayout()->hitTest(p, Qt::ExactHit);
    if (pos < 0)
        return -1;
    // The hit is the boundary nearest the point: the character is the one on
    // either side whose box holds the point.
    for (int k : {pos - 1, pos}) {
        if (k < 0 || k + 1 >= doc->characterCount())
            continue;
        QTextCursor a(doc);
        a.setPosition(k);
        QTextCursor b(doc);
        b.setPosition(k + 1);
        const QRect ra = cursorRect(a);
        const QRect rb = cursorRect(b);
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
            ch.row = cell.row();
            ch.column = cell.column();
            if (mt.hasCell(ch.row, ch.column)) {
                const RichCell& mc = mt.cell(ch.row, ch.column);
                ch.firstItemTag = mc.content.firstTag();
                ch.hint = mc.hint;
            }
            h.cells.append(ch);
        }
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
    if (ri.end <= ri.start)
        return {};
    QTextCursor a(rendering_.document.get());
    a.setPosition(ri.start);
    QTextCursor b(rendering_.document.get());
    b.setPosition(ri.start + 1);
    const QRect ra = cursorRect(a);
    const QRect rb = cursorRect(b);
    return QRect(QPoint(std::min(ra.left(), rb.left()), ra.top()),
                 QPoint(std::max(ra.left(), rb.left()), ra.bottom()));
}

int RichView::findItem(const QString& text) const
{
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
    if (serial >= 0 && rendering_.document && shown_.styles()) {
        const RichRenderedItem& ri = rendering_.items[std::size_t(serial)];
        const RichTextStyle& style = shown_.styles()->textStyle(ri.item->textStyle);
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
    const int pressed = std::exchange(pressed_, -1);
    e->accept();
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
        setHovered(-1);
        break;
    default:
        break;
    }
    return QTextEdit::viewportEvent(e);
}

} // namespace platform

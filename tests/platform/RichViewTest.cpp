/*
 * Exercises RichView, a widget that lays out a RichDocument built from a style sheet, tables and
 * tagged items, through simulated clicks, mouse moves, tooltip events and direct hitAt queries.
 * The helpers build cards whose item tags are 1000 plus the row, so any hit can be traced back to
 * its card. Each test calls setModel and then format before it reads the rendering, because format
 * is what builds the document that hits, item rectangles and the scroll range come from. The
 * long-list tests compare a view that lays out only a window of rows with one told to lay out
 * every row.
 */
#include "platform/RichView.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Styles are numbered in the order they are added: text style 0 is plain 9-point text, and style 1
// is the same text underlined in blue, red under the mouse and set to jump.
std::shared_ptr<RichStyleSheet> sheet()
{
    auto s = std::make_shared<RichStyleSheet>();
    RichTextStyle normal;
    normal.size = 9;
    s->addTextStyle(normal);
    RichTextStyle link = normal;
    link.underline = true;
    link.color = QColor(0, 0, 200);
    link.hoverColor = QColor(200, 0, 0);
    // Style 1 is the only style with jump set, and the tests expect clicks on its text to emit
    // jump while clicks on style 0 text emit only mouseUp.
    link.jump = true;
    s->addTextStyle(link);
    s->addParaStyle(RichParaStyle{});
    return s;
}

// A card list: table 100, each row holding a head and an inner table 200 with a link.
RichDocument cards(std::shared_ptr<RichStyleSheet> s, int count)
{
    RichDocument doc(std::move(s));
    doc.body.addText("Caption", 0, 0);
    RichTable list(1);
    list.tag = 100;
    for (int i = 0; i < count; ++i) {
        RichCell& cell = list.cell(list.addRow(), 0);
        // Each card starts with an empty item tagged 1000 plus the row, so the first item tag of a
        // hit cell names the card: row 1 reports 1001.
        cell.content.addEmpty(0, 0, 1000 + i, "empty");
        QImage icon(14, 14, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        cell.content.addIcon(icon, 10, kRichContinue, 1000 + i);
        cell.content.addText(QString("Organisation %1 with a long enough title").arg(i), 0, kRichContinue, 1000 + i);
        RichTable inner(1, 1);
        inner.tag = 200;
        // The link gets no hint of its own, so the tooltip test sees this cell's hint in its
        // place.
        inner.cell(0, 0).hint = "details";
        inner.cell(0, 0).content.addLink(QString("www.site%1.ru").arg(i), 1, 1000 + i, QString(), 0);
        inner.cell(0, 0).content.addText(" plain", 0);
        cell.content.addTable(inner);
    }
    doc.body.addTable(list);
    return doc;
}

struct ViewFixture : ::testing::Test {
    RichView view;
    void SetUp() override
    {
        view.resize(400, 300);
        view.show();
        view.setModel(cards(sheet(), 20));
        view.format();
    }
    QPoint centre(const QString& text)
    {
        // findItem gives a negative serial for text it cannot find, and the check then names that
        // text; itemRect is in viewport coordinates, ready for QTest on the viewport.
        const int serial = view.findItem(text);
        EXPECT_GE(serial, 0) << text.toStdString();
        return view.itemRect(serial).center();
    }
};

} // namespace

TEST_F(ViewFixture, ClickOnALinkJumpsThenReportsTheCellChain)
{
    QSignalSpy jumps(&view, &RichView::jump);
    QSignalSpy ups(&view, &RichView::mouseUp);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre("www.site1.ru"));
    ASSERT_EQ(jumps.size(), 1);
    const auto j = jumps[0][0].value<RichHit>();
    EXPECT_EQ(j.textStyle, 1);
    EXPECT_EQ(j.text, "www.site1.ru");
    EXPECT_EQ(j.tag, 1001);
    ASSERT_EQ(ups.size(), 1);
    const auto h = ups[0][0].value<RichHit>();
    EXPECT_EQ(ups[0][1].value<Qt::MouseButton>(), Qt::LeftButton);
    // The chain of cells runs from the innermost outward: inner table 200 with its hint, then row
    // 1 of list 100, whose first item tag 1001 names the card holding the link.
    ASSERT_EQ(h.cells.size(), 2);
    EXPECT_EQ(h.cells[0].tableTag, 200);
    EXPECT_EQ(h.cells[0].hint, "details");
    EXPECT_EQ(h.cells[1].tableTag, 100);
    EXPECT_EQ(h.cells[1].row, 1);
    EXPECT_EQ(h.cells[1].firstItemTag, 1001);
    // cellOfTable looks a table tag up in that chain and gives null for a tag that is not on it,
    // such as 700.
    ASSERT_NE(h.cellOfTable(100), nullptr);
    EXPECT_EQ(h.cellOfTable(700), nullptr);
}

TEST_F(ViewFixture, ClickOnPlainTextOrBesideItReportsOnlyTheCell)
{
    QSignalSpy jumps(&view, &RichView::jump);
    QSignalSpy ups(&view, &RichView::mouseUp);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre("Organisation 0 with a long enough title"));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centre("Organisation 2 with a long enough title"));
    EXPECT_EQ(jumps.size(), 0);
    ASSERT_EQ(ups.size(), 2);
    const auto left = ups[0][0].value<RichHit>();
    // The title is outside the inner table, so only the list cell is in the chain, while the item
    // itself carries tag 1000.
    EXPECT_TRUE(left.onItem());
    EXPECT_EQ(left.tag, 1000);
    ASSERT_EQ(left.cells.size(), 1);
    EXPECT_EQ(left.cells[0].tableTag, 100);
    EXPECT_EQ(left.cells[0].row, 0);
    EXPECT_EQ(ups[1][1].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(ups[1][0].value<RichHit>().cells.value(0).firstItemTag, 1002);
    // Beside the text, in the blank part of the card: the cell without an item.
    const QPoint title = centre("Organisation 0 with a long enough title");
    // Four pixels inside the right edge, on the title's line, lies past the text but inside the
    // card, so hitAt finds the cell but no item.
    const RichHit blank = view.hitAt(QPoint(view.viewport()->width() - 4, title.y()));
    EXPECT_FALSE(blank.onItem());
    ASSERT_EQ(blank.cells.size(), 1);
    EXPECT_EQ(blank.cells[0].tableTag, 100);
    EXPECT_EQ(blank.cells[0].firstItemTag, 1000);
    // On a picture: the picture item with its tag.
    int icon = -1;
    // The first picture in rendering order is card 0's icon, hence tag 1000 below.
    for (std::size_t k = 0; k < view.rendering().items.size() && icon < 0; ++k)
        if (view.rendering().items[k].item->kind == RichItemKind::Picture)
            icon = int(k);
    const RichHit pic = view.hitAt(view.itemRect(icon).center());
    EXPECT_EQ(pic.kind, RichItemKind::Picture);
    EXPECT_EQ(pic.tag, 1000);
    EXPECT_EQ(pic.cells.value(0).tableTag, 100);
    // On the caption: an item but no cell.
    const RichHit caption = view.hitAt(centre("Caption"));
    EXPECT_EQ(caption.text, "Caption");
    EXPECT_TRUE(caption.cells.isEmpty());
}

TEST_F(ViewFixture, AJumpThatRebuildsTheViewEndsTheClick)
{
    QSignalSpy ups(&view, &RichView::mouseUp);
    // The handler replaces the model and builds again while the click is still being handled.
    QObject::connect(&view, &RichView::jump, &view, [this](const RichHit&) {
        view.setModel(cards(sheet(), 3));
        view.format();
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre("www.site1.ru"));
    // With the document rebuilt under the click, no mouseUp follows; generation 2 shows that the
    // handler's build came after the fixture's.
    EXPECT_EQ(ups.size(), 0);
    EXPECT_EQ(view.generation(), 2);
}

TEST_F(ViewFixture, LinksShowTheirHoverLookAndTheHand)
{
    const int revision = view.rendering().document->revision();
    QTest::mouseMove(view.viewport(), centre("www.site0.ru"));
    // Hovering a link puts one extra selection with the hover colour over the link's text and sets
    // the pointing hand, leaving the document's own formats, and so its revision, untouched.
    ASSERT_EQ(view.extraSelections().size(), 1);
    EXPECT_EQ(view.extraSelections()[0].format.foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(view.extraSelections()[0].cursor.selectedText(), "www.site0.ru");
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The document itself is not edited for the hover.
    EXPECT_EQ(view.rendering().document->revision(), revision);
    // The caption uses style 0, which does not jump, so moving onto it clears the selection and
    // restores the arrow.
    QTest::mouseMove(view.viewport(), centre("Caption"));
    EXPECT_TRUE(view.extraSelections().isEmpty());
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewFixture, RebuildKeepsOrResetsTheScrollPosition)
{
    QScrollBar* bar = view.verticalScrollBar();
    // The range must exceed 150, or setValue would clamp and the Keep check would prove nothing.
    ASSERT_GT(bar->maximum(), 150);
    bar->setValue(150);
    view.format(RichView::Scroll::Keep);
    EXPECT_EQ(bar->value(), 150);
    // Each build replaces the QTextDocument, so a pointer taken before format() must not be used
    // after it.
    const QTextDocument* first = view.document();
    view.format();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_NE(view.document(), first) << "every rebuild lays out a fresh document";
    EXPECT_EQ(view.document(), view.rendering().document.get());
}

TEST_F(ViewFixture, TextIsLaidOutToTheViewButNotNarrowerThanTheMinimum)
{
    EXPECT_GE(view.document()->textWidth(), view.viewport()->width());
    view.resize(150, 300);
    // The resize is handled through events, so these are processed before the width is read; at
    // 150 pixels the view is narrower than the minimum, and the text width stays at 280.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.document()->textWidth(), 280);
}

TEST_F(ViewFixture, TooltipsShowItemHintsThenCellHints)
{
    const QPoint p = centre("www.site0.ru");
    QHelpEvent onLink(QEvent::ToolTip, p, view.viewport()->mapToGlobal(p));
    QCoreApplication::sendEvent(view.viewport(), &onLink);
    EXPECT_EQ(QToolTip::text(), "details") << "the link has no hint, its cell has";
    QToolTip::hideText();
}

namespace {

// A list of `count` cards, every `tallEvery`-th of them taller (0: all alike).
RichDocument longList(int count, int tallEvery)
{
    // With no rows, cards gives the caption followed by an empty list table 100, which is the
    // body's last item and is filled here.
    RichDocument doc = cards(sheet(), 0);
    RichTable& list = *doc.body.items.back().table();
    list.borderWidth = 1;
    list.horizontalRules = Qt::gray;
    for (int i = 0; i < count; ++i) {
        RichCell& cell = list.cell(list.addRow(), 0);
        cell.color = i % 2 ? QColor(230, 240, 250) : QColor(250, 250, 250);
        // Every row is at least 19 pixels high, the bound the first long-list test checks the
        // scroll range against.
        cell.minHeight = 19;
        cell.content.addEmpty(0, 0, 1000 + i, "empty");
        cell.content.addLink(QString("Card %1").arg(i), 1, 1000 + i);
        // Every tallEvery-th card gets two more lines, so row heights differ and the heights
        // guessed for rows not yet laid out can be off.
        if (tallEvery > 0 && i % tallEvery == 0)
            cell.content.addText("second line\nthird line", 0, 0, 1000 + i);
    }
    return doc;
}

struct LongListFixture : ::testing::Test {
    RichView view;
    void SetUp() override
    {
        view.resize(400, 300);
        view.show();
    }
    // The tag of the card at a point of the viewport.
    int cardAt(const QPoint& p)
    {
        const RichHit hit = view.hitAt(p);
        const RichCellHit* cell = hit.cellOfTable(100);
        return cell ? cell->firstItemTag : -1;
    }
};

} // namespace

TEST_F(LongListFixture, ALongListRendersTheRowsInViewAndKeepsItsLength)
{
    view.setModel(longList(20000, 0));
    view.format();
    // With 20000 rows the view lays out only a window of rows; at the top that window starts at
    // row 0 and ends before row 200.
    ASSERT_TRUE(view.windowed());
    EXPECT_EQ(view.windowFirstRow(), 0);
    EXPECT_LT(view.windowLastRow(), 200);
    // Twenty thousand rows of at least 19 pixels.
    EXPECT_GT(view.verticalScrollBar()->maximum(), 20000 * 19);
    EXPECT_EQ(cardAt({50, 28}), 1000);

    view.setModel(longList(100, 0));
    view.format();
    EXPECT_FALSE(view.windowed()) << "a short list is rendered whole";
}

TEST_F(LongListFixture, AnyScrollPositionShowsWhatTheWholeListShowsThere)
{
    RichView whole;
    // The largest threshold makes this view lay out every row, so it gives the reference image for
    // each position.
    whole.setWholeTableRows(std::numeric_limits<int>::max());
    whole.resize(view.size());
    whole.show();
    const RichDocument doc = longList(1500, 4);
    view.setModel(doc);
    view.format();
    whole.setModel(doc);
    whole.format();
    // The whole list's scroll range follows its layout a moment later.
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.windowed());
    ASSERT_FALSE(whole.windowed());
    // The rows not yet shown have estimated heights: the whole list is put
    // so that the card under the point stands where the windowed one has it
    // (to a pixel, which the rounding of the item's place may miss).
    const auto compareAt = [&](int value) {
        view.verticalScrollBar()->setValue(value);
        const QImage shown = view.viewport()->grab().toImage();
        // The windowed view's card under y 100 is named from its tag, so tag 1234 gives "Card
        // 234", which the whole view can then find.
        const QString text = QString("Card %1").arg(cardAt({50, 100}) - 1000);
        whole.verticalScrollBar()->setValue(view.verticalScrollBar()->value());
        // shift is how much lower the card sits in the whole view at the same scroll value; if it
        // is at 40 in the view and 55 in the whole one, the whole one scrolls 15 further.
        const int shift = whole.itemRect(whole.findItem(text)).top() - view.itemRect(view.findItem(text)).top();
        const int aligned = whole.verticalScrollBar()->value() + shift;
        bool same = false;
        for (int d = -1; d <= 1 && !same; ++d) {
            whole.verticalScrollBar()->setValue(aligned + d);
            same = whole.viewport()->grab().toImage() == shown;
        }
        EXPECT_TRUE(same) << "at " << value << ", " << text.toStdString();
    };
    const int end = view.verticalScrollBar()->maximum();
    // The positions cover the top, small and large steps, the middle and near the end, where the
    // windowed layout leans most on estimated heights.
    for (const int value : {0, 37, 900, 12345, end / 2, end - 500})
        compareAt(value);
    // Back up from the end, a little at a time.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // Each step goes 250 pixels up from where the last one left the bar, so rows above the end
    // enter the window one after another.
    for (int step = 0; step < 12; ++step)
        compareAt(view.verticalScrollBar()->value() - 250);
    // The ends show the ends.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    whole.verticalScrollBar()->setValue(whole.verticalScrollBar()->maximum());
    EXPECT_EQ(view.viewport()->grab().toImage(), whole.viewport()->grab().toImage());
    view.verticalScrollBar()->setValue(0);
    whole.verticalScrollBar()->setValue(0);
    EXPECT_EQ(view.viewport()->grab().toImage(), whole.viewport()->grab().toImage());
}

TEST_F(LongListFixture, ClicksFarDownTheListReachTheirCardAndARebuildKeepsItInView)
{
    view.setModel(longList(6000, 3));
    view.format();
    QScrollBar* bar = view.verticalScrollBar();
    // The check only bounds the card to rows 1000 to 5000 and requires a window that does not
    // start at row 0.
    bar->setValue(bar->maximum() / 2);
    const int middle = cardAt({50, 100});
    ASSERT_GT(middle, 1000 + 1000);
    ASSERT_LT(middle, 1000 + 5000);
    EXPECT_GT(view.windowFirstRow(), 0);
    // The card toggled is built anew with the others; it stays where it was.
    const QImage before = view.viewport()->grab().toImage();
    // A rebuild with Keep must leave the same card under y 100 and the same pixels, even though
    // every row is laid out anew.
    view.format(RichView::Scroll::Keep);
    EXPECT_EQ(cardAt({50, 100}), middle);
    EXPECT_EQ(view.viewport()->grab().toImage(), before);
    // A new list starts at its top.
    view.format();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(cardAt({50, 40}), 1000);
    bar->setValue(bar->maximum());
    // At the maximum, five pixels above the bottom edge shows the last card, row 5999.
    EXPECT_EQ(cardAt({50, view.viewport()->height() - 5}), 1000 + 5999);
}

#include "platform/RichView.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace platform;

namespace {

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
        cell.content.addEmpty(0, 0, 1000 + i, "empty");
        QImage icon(14, 14, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        cell.content.addIcon(icon, 10, kRichContinue, 1000 + i);
        cell.content.addText(QString("Organisation %1 with a long enough title").arg(i), 0, kRichContinue, 1000 + i);
        RichTable inner(1, 1);
        inner.tag = 200;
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
    ASSERT_EQ(h.cells.size(), 2);
    EXPECT_EQ(h.cells[0].tableTag, 200);
    EXPECT_EQ(h.cells[0].hint, "details");
    EXPECT_EQ(h.cells[1].tableTag, 100);
    EXPECT_EQ(h.cells[1].row, 1);
    EXPECT_EQ(h.cells[1].firstItemTag, 1001);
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
    EXPECT_TRUE(left.onItem());
    EXPECT_EQ(left.tag, 1000);
    ASSERT_EQ(left.cells.size(), 1);
    EXPECT_EQ(left.cells[0].tableTag, 100);
    EXPECT_EQ(left.cells[0].row, 0);
    EXPECT_EQ(ups[1][1].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(ups[1][0].value<RichHit>().cells.value(0).firstItemTag, 1002);
    // Beside the text, in the blank part of the card: the cell without an item.
    const QPoint title = centre("Organisation 0 with a long enough title");
    const RichHit blank = view.hitAt(QPoint(view.viewport()->width() - 4, title.y()));
    EXPECT_FALSE(blank.onItem());
    ASSERT_EQ(blank.cells.size(), 1);
    EXPECT_EQ(blank.cells[0].tableTag, 100);
    EXPECT_EQ(blank.cells[0].firstItemTag, 1000);
    // On a picture: the picture item with its tag.
    int icon = -1;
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
    QObject::connect(&view, &RichView::jump, &view, [this](const RichHit&) {
        view.setModel(cards(sheet(), 3));
        view.format();
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre("www.site1.ru"));
    EXPECT_EQ(ups.size(), 0);
    EXPECT_EQ(view.generation(), 2);
}

TEST_F(ViewFixture, LinksShowTheirHoverLookAndTheHand)
{
    const int revision = view.rendering().document->revision();
    QTest::mouseMove(view.viewport(), centre("www.site0.ru"));
    ASSERT_EQ(view.extraSelections().size(), 1);
    EXPECT_EQ(view.extraSelections()[0].format.foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(view.extraSelections()[0].cursor.selectedText(), "www.site0.ru");
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The document itself is not edited for the hover.
    EXPECT_EQ(view.rendering().document->revision(), revision);
    QTest::mouseMove(view.viewport(), centre("Caption"));
    EXPECT_TRUE(view.extraSelections().isEmpty());
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewFixture, RebuildKeepsOrResetsTheScrollPosition)
{
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 150);
    bar->setValue(150);
    view.format(RichView::Scroll::Keep);
    EXPECT_EQ(bar->value(), 150);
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

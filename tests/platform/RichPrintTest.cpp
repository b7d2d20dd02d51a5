// Printing a rich-text document: pages of a body under a header, the page
// hook, pictures fitted to the page, page ranges, copies and collation.
#include "platform/RichPrint.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace {

// One text style and one paragraph style, both at index 0.
std::shared_ptr<RichStyleSheet> sheet()
{
    auto s = std::make_shared<RichStyleSheet>();
    RichTextStyle text;
    text.name = QStringLiteral("Normal text");
    s->addTextStyle(text);
    RichParaStyle para;
    para.name = QStringLiteral("Paragraph Style");
    s->addParaStyle(para);
    return s;
}

// Each numbered line starts its own paragraph in paragraph style 0, so count sets the body's
// height.
RichDocument lines(int count)
{
    RichDocument doc(sheet());
    for (int i = 0; i < count; ++i)
        doc.body.addText(QStringLiteral("Строка %1").arg(i + 1), 0, 0);
    return doc;
}

QPageLayout a4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

// An A4 page at the layout's resolution.
QImage pageImage()
{
    QImage img(794, 1123, QImage::Format_RGB32); // 210 x 297 mm at 96 dpi
    // 3780 dots per metre is 96 dpi: 96 / 0.0254 is about 3779.5.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    return img;
}

bool blank(const QImage& img, const QRect& r)
{
    // Both edges of the rectangle are included. Any pixel that is not pure white counts as ink.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

TEST(RichPrintTest, PaginatesTheBodyUnderTheHeaderOnEveryPage)
{
    RichPrintLayout layout;
    // The expected values below treat the margins as millimetres at 96 dpi. 20 mm is 75.6 px and
    // 25 mm is 94.5 px, and A4's 210 by 297 mm is 793.7 by 1122.5 px.
    layout.margins = QMarginsF(20, 25, 20, 20);
    layout.setHeader(lines(2));
    layout.setBody(lines(160));
    std::vector<std::pair<int, int>> hooked;
    // The hook runs for each page drawn and gets that page's number and the page count. Here it
    // draws a black strip just below the print area.
    layout.onPagePrepaint = [&](QPainter& p, const RichPageInfo& info) {
        hooked.emplace_back(info.page, info.pageCount);
        p.fillRect(QRectF(info.printArea.left(), info.printArea.bottom(), 20, 10), Qt::black);
    };
    // format lays everything out for the page and returns the number of pages. It must come before
    // any drawPage call.
    const int pages = layout.format(a4());
    ASSERT_GE(pages, 3);
    EXPECT_NEAR(layout.paperSize().width(), 793.7, 0.5);
    EXPECT_NEAR(layout.printArea().left(), 75.6, 0.5);
    EXPECT_NEAR(layout.printArea().top(), 94.5, 0.5);
    EXPECT_NEAR(layout.printArea().bottom(), 1122.5 - 75.6, 0.5);
    EXPECT_GT(layout.headerHeight(), 20);

    const QRect area = layout.printArea().toAlignedRect();
    QImage first = pageImage(), second = pageImage();
    {
        QPainter p(&first);
        layout.drawPage(p, 1);
    }
    {
        QPainter p(&second);
        layout.drawPage(p, 2);
    }
    // The header band is shrunk by 2 pixels so that body text just below it does not spoil the
    // comparison.
    const QRect header(area.left(), area.top(), area.width(), int(layout.headerHeight()) - 2);
    EXPECT_EQ(first.copy(header), second.copy(header)) << "the same header on every page";
    EXPECT_FALSE(blank(first, header));
    const QRect body(area.left(), area.top() + int(layout.headerHeight()) + 2, area.width(),
                     area.height() - int(layout.headerHeight()) - 4);
    EXPECT_NE(first.copy(body), second.copy(body)) << "the next slice of the body";
    EXPECT_TRUE(blank(first, QRect(0, 0, area.left() - 1, first.height()))) << "nothing in the left margin";
    // The hook draws outside the print area.
    EXPECT_FALSE(blank(first, QRect(area.left(), area.bottom() + 2, 20, 6))) << "the hook draws below the print area";
    EXPECT_EQ(hooked, (std::vector<std::pair<int, int>>{{1, pages}, {2, pages}}));

    QImage none = pageImage();
    {
        QPainter p(&none);
        // Page numbers outside 1 to pages draw nothing at all, and the hook does not draw for them
        // either.
        layout.drawPage(p, pages + 1);
        layout.drawPage(p, 0);
    }
    EXPECT_TRUE(blank(none, none.rect()));
}

TEST(RichPrintTest, AnEmptyBodyStillHasOnePage)
{
    RichPrintLayout layout;
    layout.setHeader(lines(1));
    // Even with no body, format reports one page.
    EXPECT_EQ(layout.format(a4()), 1);
}

TEST(RichPrintTest, PicturesLargerThanThePageAreShownScaledToFit)
{
    RichContent content;
    content.addPicture(QImage(2000, 1000, QImage::Format_RGB32));
    content.addPicture(QImage(100, 50, QImage::Format_RGB32));
    RichTable t(1, 1);
    t.cell(0, 0).content.addPicture(QImage(300, 3000, QImage::Format_RGB32));
    content.addTable(std::move(t));
    RichItem& shown = content.addPicture(QImage(100, 100, QImage::Format_RGB32));
    shown.displaySize = QSizeF(650, 650);
    // Each picture that does not fit is scaled to fit within 600 by 800, keeping its shape.
    // 2000x1000 becomes 600x300 at a factor of 0.3, and 300x3000 becomes 80x800 at 800/3000.
    fitPictures(content, {600, 800});
    EXPECT_EQ(content.items[0].displaySize, QSizeF(600, 300));
    // An empty displaySize means the picture is drawn at its natural size.
    EXPECT_TRUE(content.items[1].displaySize.isEmpty()) << "a picture that fits keeps its size";
    EXPECT_EQ(content.items[2].table()->cell(0, 0).content.items[0].displaySize, QSizeF(80, 800));
    // A display size set beforehand is fitted as well: 650x650 becomes 600x600.
    EXPECT_EQ(content.items[3].displaySize, QSizeF(600, 600));

    // A map taller than a page is laid out whole on one page.
    RichPrintLayout layout;
    RichDocument body(sheet());
    // A picture 1200 high is scaled down, so the body fits on a single page.
    body.body.addPicture(QImage(650, 1200, QImage::Format_RGB32), 0);
    layout.setBody(std::move(body));
    EXPECT_EQ(layout.format(a4()), 1);
}

TEST(RichPrintTest, PrintsTheRangeWithCopiesInCollationOrder)
{
    QTemporaryDir dir;
    RichPrintLayout layout;
    layout.setBody(lines(160));
    std::vector<int> order;
    layout.onPagePrepaint = [&order](QPainter&, const RichPageInfo& info) { order.push_back(info.page); };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    printer.setPageLayout(a4());
    const int pages = layout.format(printer.pageLayout());
    ASSERT_GE(pages, 3);
    // Because the PDF writer cannot make copies itself, print has to repeat the pages, which is
    // what the hook order shows.
    ASSERT_FALSE(printer.supportsMultipleCopies()) << "the PDF writer leaves the copies to us";
    printer.setCopyCount(2);

    // With collation, the whole range of pages 2 to 3 is printed once per copy.
    printer.setCollateCopies(true);
    ASSERT_TRUE(layout.print(printer, 2, 3));
    EXPECT_EQ(order, (std::vector<int>{2, 3, 2, 3}));
    order.clear();
    printer.setCollateCopies(false);
    // Without collation, each page is printed twice in a row. An end of 99 stops at the last page.
    ASSERT_TRUE(layout.print(printer, 2, 99));
    std::vector<int> expected;
    for (int p = 2; p <= pages; ++p)
        expected.insert(expected.end(), {p, p});
    EXPECT_EQ(order, expected) << "a range beyond the document ends at its last page";
}

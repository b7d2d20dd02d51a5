/*
 * Lays out a header document and a body document for one paper size at a fixed layout resolution,
 * then paints them page by page on any painter. format() must run before drawing. It copies both
 * documents, shrinks oversized pictures, renders the copies on a one-pixel image set to the layout
 * resolution, and records the paper, print area, header height and page count. drawPage() uses
 * that state to paint the header and one body slice, drawPages() orders pages and copies, and
 * print() runs drawPages() on a printer.
 */
#include "platform/RichPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72;

double mmToLayout(double mm)
{
    // Example: 25.4 mm is one inch, which is 96 layout pixels.
    return mm / MmPerInch * RichPrintLayout::LayoutDpi;
}

// Lays the rendered document out for the layout device at `width`.
void layOut(QTextDocument& doc, QPaintDevice& device, double width)
{
    // Text is measured on `device`, so the sizes come out in layout pixels.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setTextWidth(width);
}

} // namespace

void fitPictures(RichContent& content, const QSizeF& box)
{
    // A box with no area would scale pictures to nothing, so such a box leaves them as they are.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    for (RichItem& it : content.items) {
        if (it.kind == RichItemKind::Table && it.table()) {
            RichTable& t = *it.table();
            for (int row = 0; row < t.rows(); ++row)
                for (int col = 0; col < t.columns(); ++col)
                    fitPictures(t.cell(row, col).content, box);
            continue;
        }
        if (it.kind != RichItemKind::Picture || !it.pictureSize().isValid())
            continue;
        // A picture without a display size is compared at its own size. Example: 800x600 in a
        // 400x400 box becomes 400x300.
        const QSizeF shown = it.displaySize.isEmpty() ? QSizeF(it.pictureSize()) : it.displaySize;
        if (shown.width() > box.width() || shown.height() > box.height())
            it.displaySize = shown.scaled(box, Qt::KeepAspectRatio);
    }
}

RichPrintLayout::RichPrintLayout() : device_(1, 1, QImage::Format_RGB32)
{
    // Example: 96 / 25.4 * 1000 is about 3779.5, which rounds to 3780 dots per metre.
    const int dotsPerMeter = qRound(LayoutDpi / MmPerInch * 1000);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

QFont RichPrintLayout::layoutFont(const QFont& font) const
{
    // A painter takes point sizes at its device's resolution, then scales
    // them again: the size in layout pixels stays as it is.
    QFont f(font);
    if (f.pointSizeF() > 0)
        f.setPixelSize(std::max(1, qRound(f.pointSizeF() * LayoutDpi / PointsPerInch)));
    return f;
}

int RichPrintLayout::format(const QPageLayout& page)
{
    const QRectF paper = page.fullRect(QPageLayout::Point);
    // Example: 595 points across is 595 * 96 / 72, about 793 layout pixels.
    paper_ = paper.size() * (LayoutDpi / PointsPerInch);
    area_ = QRectF(QPointF(mmToLayout(margins.left()), mmToLayout(margins.top())),
                   QPointF(paper_.width() - mmToLayout(margins.right()), paper_.height() - mmToLayout(margins.bottom())));
    // Margins that leave no paper print on the whole sheet.
    if (area_.width() < 1 || area_.height() < 1)
        area_ = QRectF(QPointF(0, 0), paper_);

    // The renderings point into these copies, so they are members. Copying again on each format()
    // starts from the unfitted pictures.
    shownHeader_ = header_;
    // Header pictures get half the area, matching the cap on the header height below.
    fitPictures(shownHeader_.body, area_.size() / 2);
    headerRendering_ = renderRichDocument(shownHeader_, area_.width(), nullptr, &device_);
    layOut(*headerRendering_.document, device_, area_.width());
    // The header takes at most half the print area, whatever it holds.
    headerHeight_ = std::min(headerRendering_.document->size().height(), area_.height() / 2);
    bodyHeight_ = area_.height() - headerHeight_;

    shownBody_ = body_;
    fitPictures(shownBody_.body, {area_.width(), bodyHeight_});
    bodyRendering_ = renderRichDocument(shownBody_, area_.width(), nullptr, &device_);
    QTextDocument& body = *bodyRendering_.document;
    layOut(body, device_, area_.width());
    // With a page as high as the space under the header, pageCount() counts body slices.
    body.setPageSize({area_.width(), bodyHeight_});
    pageCount_ = std::max(1, body.pageCount());
    return pageCount_;
}

void RichPrintLayout::drawPage(QPainter& painter, int page) const
{
    // Before the first format() the documents are null, and nothing is drawn.
    if (page < 1 || page > pageCount_ || !bodyRendering_.document || !headerRendering_.document)
        return;
    painter.save();
    const QPaintDevice* device = painter.device();
    // Example: on a 600 dpi device, layout pixels are scaled by 6.25.
    if (device)
        painter.scale(device->logicalDpiX() / LayoutDpi, device->logicalDpiY() / LayoutDpi);

    painter.save();
    painter.translate(area_.topLeft());
    headerRendering_.document->drawContents(&painter, QRectF(0, 0, area_.width(), headerHeight_));
    painter.restore();

    painter.save();
    // Example: page 3 with a body height of 900 shows body rows 1800 to 2700, shifted up to sit
    // under the header.
    const double top = (page - 1) * bodyHeight_;
    painter.translate(area_.left(), area_.top() + headerHeight_ - top);
    bodyRendering_.document->drawContents(&painter, QRectF(0, top, area_.width(), bodyHeight_));
    painter.restore();

    if (onPagePrepaint)
        onPagePrepaint(painter, {page, pageCount_, area_});
    painter.restore();
}

void RichPrintLayout::drawPages(QPainter& painter, QPagedPaintDevice& device, int from, int to, int copies,
                                bool collate) const
{
    from = std::clamp(from, 1, pageCount_);
    to = std::clamp(to, from, pageCount_);
    copies = std::max(1, copies);
    std::vector<int> order;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = from; p <= to; ++p)
                order.push_back(p);
    } else {
        // With 2 copies of pages 1 to 2, the order is 1,1,2,2 here and 1,2,1,2 when collated.
        for (int p = from; p <= to; ++p)
            order.insert(order.end(), size_t(copies), p);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        // begin() already opened the first page, so a new page is needed only between pages.
        if (i > 0)
            device.newPage();
        drawPage(painter, order[i]);
    }
}

bool RichPrintLayout::print(QPrinter& printer, int from, int to) const
{
    // With full-page mode the painter's origin is the paper's corner, which is where area_ is
    // measured from.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // When the print system makes the copies itself, the pages are drawn once.
    drawPages(painter, printer, from, to, printer.supportsMultipleCopies() ? 1 : printer.copyCount(),
              printer.collateCopies());
    return painter.end();
}

} // namespace platform

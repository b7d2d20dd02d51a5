#pragma once
// Printing of a rich-text document: a body paginated under a page header.
// Both documents are laid out at 96 layout pixels per inch for the print
// area of a paper (its size less the margins); every page shows the header at
// the top of the print area and the slice of the body that fits in the
// height left under it, and a page hook draws what the page adds (a page
// number). Pictures larger than a page are shown scaled down to fit. Pages
// are drawn on any painter whose device has the paper's size (a printer, the
// print preview, a picture), scaled from layout pixels to the device's
// resolution.
#include "platform/RichDocument.h"
#include "platform/RichRender.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace platform {

struct RichPageInfo {
    int page = 0; // from 1
    int pageCount = 0;
    QRectF printArea; // in layout pixels from the paper's top left
};

class RichPrintLayout {
public:
    static constexpr double LayoutDpi = 96;

    RichPrintLayout();
    RichPrintLayout(const RichPrintLayout&) = delete;
    RichPrintLayout& operator=(const RichPrintLayout&) = delete;

    // Left, top, right and bottom, in millimetres.
    QMarginsF margins{20, 20, 20, 20};
    // Runs on every page after the header and the body are drawn, with the
    // painter in layout pixels from the paper's top left.
    std::function<void(QPainter&, const RichPageInfo&)> onPagePrepaint;

    // The documents take effect with the next format().
    void setHeader(RichDocument doc) { header_ = std::move(doc); }
    void setBody(RichDocument doc) { body_ = std::move(doc); }
    const RichDocument& header() const { return header_; }
    const RichDocument& body() const { return body_; }

    // Lays both out for the paper of `page`; returns the page count, at least 1.
    int format(const QPageLayout& page);
    int pageCount() const { return pageCount_; }
    // In layout pixels, as the last format() found them.
    QSizeF paperSize() const { return paper_; }
    QRectF printArea() const { return area_; }
    double headerHeight() const { return headerHeight_; }
    // The font sized in layout pixels, for drawing on the page painter.
    QFont layoutFont(const QFont& font) const;

    // Draws page `page` (from 1); nothing for a page beyond the count.
    void drawPage(QPainter& painter, int page) const;
    // Pages `from` to `to` (clamped to the document) on a painter begun on
    // `device`, a new page between them, `copies` times: collated, the range
    // after the range, else each page its copies in turn.
    void drawPages(QPainter& painter, QPagedPaintDevice& device, int from, int to, int copies = 1,
                   bool collate = true) const;
    // Begins a painter on the printer (paper coordinates, no margins of its
    // own) and draws the pages, with the printer's number of copies and
    // collation when the print system does not make the copies itself;
    // false when the printer cannot start.
    bool print(QPrinter& printer, int from, int to) const;

private:
    RichDocument header_;
    RichDocument body_;
    // The copies the renderings point into, with pictures fitted to the page.
    RichDocument shownHeader_;
    RichDocument shownBody_;
    RichRendering headerRendering_;
    RichRendering bodyRendering_;
    // The paint device the documents are laid out for.
    QImage device_;
    QSizeF paper_;
    QRectF area_;
    double headerHeight_ = 0;
    double bodyHeight_ = 0;
    int pageCount_ = 0;
};

// `content` with every picture larger than `box` shown scaled down to fit it.
void fitPictures(RichContent& content, const QSizeF& box);

} // namespace platform

/*
 * Copies the stored page margins onto a QPrinter, in millimetres, with negative margins raised to
 * zero.
 */
#include "map/print/PrinterSettings.h"

#include <QPrinter>

#include <algorithm>

void tZybMapPrinterSettings::ApplyTo(QPrinter& printer) const
{
    const auto mm = [](int v) { return double(std::max(v, 0)); };
    printer.setPageMargins(QMarginsF(mm(LeftMargin), mm(TopMargin), mm(RightMargin), mm(BottomMargin)),
                           QPageLayout::Millimeter);
}

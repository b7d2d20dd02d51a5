/*
 * Lays the icons of one library out in a grid sized to the client area, draws the grid into an
 * image and keeps a selection. Rebuild recomputes columns, rows and the icon count, redraws every
 * cell and then calls OnRepaint. DrawNumber redraws one cell in place when the selection changes.
 * Mouse presses and keys change the selected number, and SetNomerSelect scrolls FFirst, the number
 * in the top-left cell, so that the selection stays in view. Registering with the TZybIcon lets
 * the icon source call ZybIconChanged and ZybIconDetached.
 */
#include "map/control/ZybViewIconLayout.h"

#include "map/Geometry.h"
#include "platform/TextUtil.h"

#include <QPainter>
#include <QPalette>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// The icon scaled to fit `rect` with its proportions, centred.
QRect fitStretched(const QRect& rect, QSize size)
{
    // Converts QRect's inclusive corners to left, top, left + width, top + height, and converts
    // back by subtracting 1; for example, QRect(10, 10, 20, 20) goes out as (10, 10, 30, 30).
    const TRect fit = FitGraphic({rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()},
                                 size, true);
    return QRect(QPoint(fit.Left, fit.Top), QPoint(fit.Right - 1, fit.Bottom - 1));
}

} // namespace

TZybViewIconLayout::TZybViewIconLayout() : FColor(QPalette().color(QPalette::Button))
{
    FOptions.OnChange = [this] { Rebuild(); };
}

TZybViewIconLayout::~TZybViewIconLayout()
{
    // Unregisters so the icon source stops calling back into this layout.
    if (FZybIcon)
        FZybIcon->Unregister(this);
}

void TZybViewIconLayout::SetColor(const QColor& value)
{
    if (FColor == value)
        return;
    FColor = value;
    Rebuild();
}

void TZybViewIconLayout::SetZybIcon(TZybIcon* value)
{
    if (FZybIcon)
        FZybIcon->Unregister(this);
    FZybIcon = value;
    if (FZybIcon)
        FZybIcon->Register(this);
    Rebuild();
}

void TZybViewIconLayout::ZybIconDetached(TZybIcon* icon)
{
    if (icon == FZybIcon)
        SetZybIcon(nullptr);
}

void TZybViewIconLayout::SetNameLib(const QString& value)
{
    // Library names are stored and compared upper-cased. A change scrolls back to the first icon.
    // Names are ignored while no icon source is set.
    const QString upper = platform::upperText(value);
    if (upper == FNameLib || !FZybIcon)
        return;
    FNameLib = upper;
    FFirst = 0;
    Rebuild();
}

void TZybViewIconLayout::SetNamePic(const QString& value)
{
    // An unknown picture name is stored but leaves the selection where it was.
    if (value == FNamePic || !FZybIcon)
        return;
    FNamePic = value;
    const int index = FZybIcon->IconIndex(FNameLib, value);
    if (index >= 0)
        SetNomerSelect(index);
}

void TZybViewIconLayout::SetClientSize(QSize size)
{
    FClientSize = size.expandedTo(QSize(0, 0));
}

void TZybViewIconLayout::Recompute()
{
    const int cw = FOptions.XSizeThumbnail() + FOptions.StepThumbnail();
    const int ch = FOptions.YSizeThumbnail() + FOptions.StepThumbnail();
    // Integer division counts only whole cells. For example, a 305-pixel width with 30-pixel
    // thumbnails and step 1 gives 305 / 31 = 9 columns. A non-positive cell size gives 0.
    FColumns = cw > 0 ? FClientSize.width() / cw : 0;
    FRows = ch > 0 ? FClientSize.height() / ch : 0;
    // The libraries may have changed since the name was chosen.
    FIconCount = FZybIcon ? FZybIcon->IconCount(FNameLib) : 0;
}

QRect TZybViewIconLayout::CellRect(int column, int row) const
{
    // The step is the gap after each cell; for example, column 2 with size 30 and step 1 starts at
    // x = 62.
    const int left = column * (FOptions.XSizeThumbnail() + FOptions.StepThumbnail());
    const int top = row * (FOptions.YSizeThumbnail() + FOptions.StepThumbnail());
    return QRect(left, top, FOptions.XSizeThumbnail(), FOptions.YSizeThumbnail());
}

QRect TZybViewIconLayout::InnerRect(int column, int row) const
{
    // For example, the 30×30 cell at (0, 0) gives an inner rectangle from (2, 1) to (28, 28) in
    // inclusive corners, which is 27 by 28 pixels.
    const QRect c = CellRect(column, row);
    // (left + 2, top + 1) to (right - 1, bottom - 1), right and bottom exclusive.
    return QRect(QPoint(c.left() + 2, c.top() + 1), QPoint(c.right() - 1, c.bottom() - 1));
}

QPoint TZybViewIconLayout::CellAt(QPoint pos) const
{
    // Divisors are at least 1 and results are clamped, so a point in the right or bottom margin,
    // or at negative coordinates, maps to an edge cell. When no whole cell fits, every point maps
    // to (0, 0).
    const int cw = std::max(1, FOptions.XSizeThumbnail() + FOptions.StepThumbnail());
    const int ch = std::max(1, FOptions.YSizeThumbnail() + FOptions.StepThumbnail());
    const int column = std::clamp(pos.x() / cw, 0, ColumnsOr1() - 1);
    const int row = std::clamp(pos.y() / ch, 0, RowsOr1() - 1);
    return QPoint(column, row);
}

void TZybViewIconLayout::Rebuild()
{
    // The scope guard is declared after the rollback, so Repaint runs while FRebuilding is still
    // true, even on the early return. A Rebuild reached from OnRepaint therefore returns at once.
    if (FRebuilding)
        return;
    const QScopedValueRollback rebuilding(FRebuilding, true);
    const auto repaint = qScopeGuard([this] { Repaint(); });

    Recompute();
    // A fresh image filled with the background on every rebuild keeps the picture the size of the
    // client area. A zero size gives a null image, and no cells are drawn.
    FPicture = QImage(FClientSize, QImage::Format_RGB32);
    FPicture.fill(FColor);
    if (FPicture.isNull())
        return;
    QPainter p(&FPicture);
    for (int r = 0; r < FRows; ++r)
        for (int c = 0; c < FColumns; ++c)
            DrawCell(p, c, r);
}

const QImage& TZybViewIconLayout::Paint()
{
    // Rebuilds lazily after a resize, because SetClientSize does not redraw.
    if (FPicture.size() != FClientSize)
        Rebuild();
    return FPicture;
}

void TZybViewIconLayout::DrawCell(QPainter& p, int column, int row)
{
    const QRect cell = CellRect(column, row);
    const QPalette pal;
    const QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Dark);
    const bool raised = FOptions.Grid3DStyle() == zybRaised;
    const QColor topLeft = raised ? light : shadow, bottomRight = raised ? shadow : light;
    p.fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), topLeft);
    p.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), topLeft);
    p.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), bottomRight);
    p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), bottomRight);

    // Numbers count row by row from FFirst; for example, with 9 columns and FFirst 18, cell (2, 1)
    // shows icon 29.
    const int number = FFirst + column + ColumnsOr1() * row;
    // Cells past the library's last icon keep only their frame on the background.
    if (!FZybIcon || number < 0 || number >= FIconCount)
        return;
    const QRect inner = InnerRect(column, row);
    p.fillRect(inner, FColor);
    if (number == FNomerSelect)
        p.fillRect(inner, QBrush(FOptions.ColorSelect(), FOptions.StyleBrushSelect()));
    const QImage icon = FZybIcon->GetIconByIndex(FNameLib, number);
    const int b = FOptions.SizeBorder();
    // SizeBorder pixels of padding on each side. A border too wide for the cell leaves no room,
    // and no icon is drawn.
    const QRect room = inner.adjusted(b, b, -b, -b);
    if (!icon.isNull() && !room.isEmpty())
        p.drawImage(fitStretched(room, icon.size()), icon);
}

void TZybViewIconLayout::DrawNumber(int number)
{
    if (FPicture.isNull() || FColumns <= 0 || FRows <= 0)
        return;
    // Only cells currently in view are redrawn. For example, with FFirst 18 and a 9×3 grid, number
    // 50 gives 32, which is not below 27, so it is skipped. Number -1 is skipped too.
    const int shown = number - FFirst;
    if (shown < 0 || shown >= FColumns * FRows)
        return;
    QPainter p(&FPicture);
    DrawCell(p, shown % FColumns, shown / FColumns);
}

void TZybViewIconLayout::Repaint()
{
    if (OnRepaint)
        OnRepaint();
}

void TZybViewIconLayout::DoClickThumbnail()
{
    if (OnClickThumbnail)
        OnClickThumbnail(FSelColumn, FSelRow, FNameLib, FNamePic, FNomerSelect);
}

void TZybViewIconLayout::MouseDown(QPoint pos)
{
    const QPoint cell = CellAt(pos);
    const int old = FNomerSelect;
    FSelColumn = cell.x();
    FSelRow = cell.y();
    // A hit on an empty cell past the last icon still stores that number. OnClickThumbnail fires
    // only for a real icon.
    FNomerSelect = FSelColumn + ColumnsOr1() * FSelRow + FFirst;
    FNamePic = FZybIcon ? FZybIcon->IconName(FNameLib, FNomerSelect) : QString();
    DrawNumber(old);
    DrawNumber(FNomerSelect);
    Repaint();
    if (FNomerSelect < FIconCount)
        DoClickThumbnail();
}

void TZybViewIconLayout::KeyDown(int key)
{
    switch (key) {
    // Every move goes through SetNomerSelect, which clamps it; for example, Left at icon 0 stays
    // at 0.
    case Qt::Key_End: SetNomerSelect(FIconCount - 1); break;
    case Qt::Key_Home: SetNomerSelect(0); break;
    case Qt::Key_Left: SetNomerSelect(FNomerSelect - 1); break;
    case Qt::Key_Right: SetNomerSelect(FNomerSelect + 1); break;
    case Qt::Key_Up: SetNomerSelect(FNomerSelect - ColumnsOr1()); break;
    case Qt::Key_Down: SetNomerSelect(FNomerSelect + ColumnsOr1()); break;
    default: break;
    }
}

void TZybViewIconLayout::SetNomerSelect(int value)
{
    if (!FZybIcon)
        return;
    // Recomputes first, so the clamp below uses the library's current icon count.
    Recompute();
    const int old = FNomerSelect;
    if (FIconCount <= 0) {
        // An empty library has nothing to select.
        FNomerSelect = -1;
        FNamePic.clear();
        DrawNumber(old);
        Repaint();
        return;
    }
    value = std::clamp(value, 0, FIconCount - 1);
    FNomerSelect = value;

    const int columns = ColumnsOr1(), rows = RowsOr1();
    // f and s are the rows, counted over the whole library, of the first shown number and of the
    // selection.
    const int f = FFirst / columns, s = value / columns;
    const bool shown = value >= FFirst && value < FFirst + rows * columns;
    int first = FFirst;
    // When the selection is above the view, the view scrolls back by whole rows so its row becomes
    // the top row, never below 0. When it is below, the view scrolls forward so its row becomes
    // the bottom row. For example, with 9 columns, 3 rows, FFirst 18 and selection 50: first = 18
    // + (5 − 2 − 3 + 1) × 9 = 27, showing 27 to 53.
    if (s < f)
        first = std::max(0, FFirst - (f - s) * columns);
    else if (!shown)
        first = FFirst + (s - f - rows + 1) * columns;
    // A first number left off the column raster by a resize: start at the
    // selected row.
    if (value < first || value >= first + rows * columns)
        first = s * columns;

    FSelColumn = (value - first) % columns;
    FSelRow = (value - first) / columns;
    FNamePic = FZybIcon->IconName(FNameLib, value);
    // A scroll redraws the whole grid; otherwise only the old and new cells are redrawn.
    if (first != FFirst) {
        FFirst = first;
        Rebuild();
    } else {
        DrawNumber(old);
        DrawNumber(value);
        Repaint();
    }
    // Fires for every selection that reaches this point, key moves and SetNamePic included.
    DoClickThumbnail();
}

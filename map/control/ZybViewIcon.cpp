/*
 * Connects the thumbnail control to its layout. The constructor gives the layout the control's
 * size and routes the layout's repaint and click callbacks to update() and OnClickThumbnail. Paint
 * shows the layout's picture. Presses, keys and resizes reach the layout before the control's own
 * callbacks.
 */
#include "map/control/ZybViewIcon.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

TZybViewIcon::TZybViewIcon(QWidget* parent) : TMyImage(parent)
{
    FLayout.SetClientSize(size());
    FLayout.OnRepaint = [this] { update(); };
    FLayout.OnClickThumbnail = [this](int column, int row, const QString& lib, const QString& pic, int pos) {
        if (OnClickThumbnail)
            OnClickThumbnail(column, row, lib, pic, pos);
    };
}

void TZybViewIcon::Paint(QPainter& window)
{
    window.drawImage(QPoint(0, 0), FLayout.Paint());
}

void TZybViewIcon::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Takes the focus first, so later arrow, Home and End keys reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    FLayout.MouseDown(QPoint(x, y));
    TMyImage::MouseDown(button, shift, x, y);
}

void TZybViewIcon::keyPressEvent(QKeyEvent* e)
{
    FLayout.KeyDown(e->key());
    if (OnKeyDown)
        OnKeyDown(*this, e->key(), ShiftOf(e->modifiers(), Qt::NoButton));
    if (OnKeyPress && !e->text().isEmpty())
        OnKeyPress(*this, e->text());
    // Accepted even when no callback is set, so the key is not passed on to the parent.
    e->accept();
}

void TZybViewIcon::wheelEvent(QWheelEvent* e)
{
    if (OnMouseWheel) {
        const QPoint pos = e->position().toPoint();
        OnMouseWheel(*this, ShiftOf(e->modifiers(), e->buttons()), e->angleDelta().y(), pos.x(), pos.y());
        e->accept();
    } else {
        TMyImage::wheelEvent(e);
    }
}

void TZybViewIcon::resizeEvent(QResizeEvent* e)
{
    FLayout.SetClientSize(e->size());
    TMyImage::resizeEvent(e);
}

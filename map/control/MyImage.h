#pragma once
// The back-buffered control base of the map views: everything is drawn into an
// image through its canvas, and the window only shows that image. The control
// paints every pixel itself, takes the keyboard focus and keeps every key,
// Tab included.
#include "map/render/Canvas.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QMenu;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held during an input event.
using TShiftState = uint16_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;
inline constexpr TShiftState ssDouble = 64;

class TMyImage : public QWidget {
public:
    explicit TMyImage(QWidget* parent = nullptr);
    ~TMyImage() override;

    // The back buffer, changed only through its canvas. The canvas keeps
    // drawing into the buffer's memory, so a snapshot that must not follow
    // later drawing is taken with QImage::copy().
    const QImage& Picture() const { return buffer_; }
    TCanvas& BufferCanvas() { return canvas_; }
    // Resizes the back buffer, keeping what it shows at the top left.
    void SetBufferSize(int width, int height);

    // Shown on a right click when set (not owned).
    QMenu* PopupMenu = nullptr;

    std::function<void(TMyImage&)> OnClick;
    std::function<void(TMyImage&)> OnDblClick;
    std::function<void(TMyImage&, TMouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void(TMyImage&, TShiftState, int, int)> OnMouseMove;
    std::function<void(TMyImage&, TMouseButton, TShiftState, int, int)> OnMouseUp;

    QSize sizeHint() const override { return {305, 305}; }

protected:
    // Shows the control; the default shows the back buffer at (0, 0).
    virtual void Paint(QPainter& window);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();

    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

    static TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

private:
    QImage buffer_;
    TCanvas canvas_;
    bool clicked_ = false;
};

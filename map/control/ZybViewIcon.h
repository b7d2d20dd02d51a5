#pragma once
// The icon thumbnail grid control: shows the icons of one library of a
// TZybIcon as a grid of cells and lets the user pick one with the mouse or the
// keys. The layout, selection and drawing live in TZybViewIconLayout; the
// control feeds it its size and input and shows its picture.
#include "map/control/MyImage.h"
#include "map/control/ZybViewIconLayout.h"

#include <functional>

class TZybViewIcon : public TMyImage {
public:
    explicit TZybViewIcon(QWidget* parent = nullptr);

    QColor Color() const { return FLayout.Color(); }
    void SetColor(const QColor& value) { FLayout.SetColor(value); }
    TZybIcon* ZybIcon() const { return FLayout.ZybIcon(); }
    void SetZybIcon(TZybIcon* value) { FLayout.SetZybIcon(value); }
    QString NameLib() const { return FLayout.NameLib(); }
    void SetNameLib(const QString& value) { FLayout.SetNameLib(value); }
    QString NamePic() const { return FLayout.NamePic(); }
    void SetNamePic(const QString& value) { FLayout.SetNamePic(value); }
    int NomerSelect() const { return FLayout.NomerSelect(); }
    void SetNomerSelect(int value) { FLayout.SetNomerSelect(value); }
    TZybViewOptions& Options() { return FLayout.Options(); }
    const TZybViewIconLayout& Layout() const { return FLayout; }

    TClickThumbnail OnClickThumbnail;
    // The platform's key and wheel events, after the control's own handling.
    std::function<void(TZybViewIcon&, int key, TShiftState shift)> OnKeyDown;
    std::function<void(TZybViewIcon&, const QString& text)> OnKeyPress;
    std::function<void(TZybViewIcon&, TShiftState shift, int delta, int x, int y)> OnMouseWheel;

    // Redraws every cell.
    void Rebuild() { FLayout.Rebuild(); }

protected:
    void Paint(QPainter& window) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TZybViewIconLayout FLayout;
};

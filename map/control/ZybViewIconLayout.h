#pragma once
// The icon thumbnail grid without its window: layout, selection, keys and hit
// testing, and the drawing of the grid into its back buffer. The thumbnail
// control forwards its size, mouse presses and keys here and shows Picture().
#include "map/render/ZybIcon.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

enum TZyb3DStyle { zybRaised, zybLowered };

// Sizes and colours of the grid. Each setter stores only a changed value and
// then, while notification is on, calls OnChange.
class TZybViewOptions {
public:
    int XSizeThumbnail() const { return FXSizeThumbnail; }
    int YSizeThumbnail() const { return FYSizeThumbnail; }
    int StepThumbnail() const { return FStepThumbnail; }
    int SizeBorder() const { return FSizeBorder; }
    QColor ColorSelect() const { return FColorSelect; }
    Qt::BrushStyle StyleBrushSelect() const { return FStyleBrushSelect; }
    TZyb3DStyle Grid3DStyle() const { return FGrid3DStyle; }

    void SetXSizeThumbnail(int v) { set(FXSizeThumbnail, v); }
    void SetYSizeThumbnail(int v) { set(FYSizeThumbnail, v); }
    void SetStepThumbnail(int v) { set(FStepThumbnail, v); }
    void SetSizeBorder(int v) { set(FSizeBorder, v); }
    void SetColorSelect(const QColor& v) { set(FColorSelect, v); }
    void SetStyleBrushSelect(Qt::BrushStyle v) { set(FStyleBrushSelect, v); }
    void SetGrid3DStyle(TZyb3DStyle v) { set(FGrid3DStyle, v); }

    bool Notify = true;
    std::function<void()> OnChange;

private:
    template <class T> void set(T& field, const T& v)
    {
        if (field == v)
            return;
        field = v;
        if (Notify && OnChange)
            OnChange();
    }

    int FXSizeThumbnail = 30;
    int FYSizeThumbnail = 30;
    int FStepThumbnail = 1;
    int FSizeBorder = 5;
    QColor FColorSelect = QColor(0, 0, 0x80); // navy
    Qt::BrushStyle FStyleBrushSelect = Qt::SolidPattern;
    TZyb3DStyle FGrid3DStyle = zybRaised;
};

using TClickThumbnail = std::function<void(int Column, int Row, const QString& NameLib,
                                           const QString& PicName, int Position)>;

class TZybViewIconLayout : public TZybIconClient {
public:
    TZybViewIconLayout();
    ~TZybViewIconLayout() override;
    TZybViewIconLayout(const TZybViewIconLayout&) = delete;
    TZybViewIconLayout& operator=(const TZybViewIconLayout&) = delete;

    // Properties of the control.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& value);
    TZybIcon* ZybIcon() const { return FZybIcon; }
    void SetZybIcon(TZybIcon* value);
    QString NameLib() const { return FNameLib; }
    void SetNameLib(const QString& value);
    QString NamePic() const { return FNamePic; }
    void SetNamePic(const QString& value);
    int NomerSelect() const { return FNomerSelect; }
    void SetNomerSelect(int value);
    TZybViewOptions& Options() { return FOptions; }

    TClickThumbnail OnClickThumbnail;
    // The control shows Picture() again.
    std::function<void()> OnRepaint;

    // Layout. Columns and rows are 0 when the control is narrower or lower
    // than one cell; the grid then shows no cells.
    void SetClientSize(QSize size);
    QSize ClientSize() const { return FClientSize; }
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    int FirstShown() const { return FFirst; }
    int SelectedColumn() const { return FSelColumn; }
    int SelectedRow() const { return FSelRow; }
    int IconCount() const { return FIconCount; }
    QRect CellRect(int column, int row) const;
    // The part of a cell inside its frame.
    QRect InnerRect(int column, int row) const;
    // The cell under a point of the control, limited to the last column and row.
    QPoint CellAt(QPoint pos) const;

    // Input forwarded by the control (after it has taken the focus).
    void MouseDown(QPoint pos);
    // Qt key codes; keys other than End, Home and the arrows do nothing.
    void KeyDown(int key);

    // Recomputes the layout and draws every cell into the back buffer.
    void Rebuild();
    // The back buffer for showing, rebuilt first when its size is not the
    // control's.
    const QImage& Paint();
    const QImage& Picture() const { return FPicture; }

    void ZybIconDetached(TZybIcon* icon) override;
    void ZybIconChanged() override { Rebuild(); }

private:
    int ColumnsOr1() const { return FColumns > 0 ? FColumns : 1; }
    int RowsOr1() const { return FRows > 0 ? FRows : 1; }
    void Recompute();
    void DrawCell(QPainter& p, int column, int row);
    void DrawNumber(int number);
    void Repaint();
    void DoClickThumbnail();

    TZybViewOptions FOptions;
    QColor FColor;
    TZybIcon* FZybIcon = nullptr;
    QString FNameLib;
    QString FNamePic;
    int FNomerSelect = 0;
    QSize FClientSize;
    int FFirst = 0;
    int FColumns = 0;
    int FRows = 0;
    int FSelColumn = 0;
    int FSelRow = 0;
    int FIconCount = 0;
    bool FRebuilding = false;
    QImage FPicture;
};

#pragma once
// The option set of a map control: switches and values for editing, house numbers,
// the lens, scrolling, 3D, measuring, undo depth, fonts, selection colours and the
// drawing back end.
//
// The options know nothing of the control. Setters of options that affect drawing
// call OnChange (when set and while notification is on); the control binds it to
// its own reaction (re-apply to the drawing states, measure, redraw). Other setters
// only store, some after correcting the value. Colours are TColor values
// (0x00BBGGRR), as everywhere in the map.
#include <QBrush>
#include <QFont>
#include <QPaintDevice>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>

// Smoothing of the anti-aliased back end; the numbers are the drawing object's codes.
enum zybSmothing : int {
    zybSmoothingModeDefault = 0,
    zybSmoothingModeHighSpeed = 1,
    zybSmoothingModeHighQuality = 2,
    zybSmoothingModeNone = 3,
    zybSmoothingModeAntiAlias = 4,
};

enum tMeasureType : int { zybMeasureLastSegment, zybMeasureAllSegments, zybMeasureHint };

enum tZybCancelAction : int { zybRightButton, zybDblClick };

class TZybMapOptions {
public:
    // Every option takes the value the map starts with; notification is on.
    TZybMapOptions();
    // One set per map: a copy would carry the owner's callback along.
    TZybMapOptions(const TZybMapOptions&) = delete;
    TZybMapOptions& operator=(const TZybMapOptions&) = delete;

    // The control's reaction to a drawing option. Called synchronously from the
    // setter, after the value is stored.
    std::function<void()> OnChange;

    bool Notify() const { return FNotify; }
    // Off while a caller sets several options and redraws once itself.
    void SetNotify(bool value) { FNotify = value; }

    // Editing and house numbers
    bool mpEdit() const { return FmpEdit; }
    void SetmpEdit(bool v);
    bool mpGrid() const { return FmpGrid; }
    void SetmpGrid(bool v);
    bool mpDelete() const { return FmpDelete; }
    void SetmpDelete(bool v) { FmpDelete = v; }
    bool mpGuideLines() const { return FmpGuideLines; }
    void SetmpGuideLines(bool v);
    bool mpHint() const { return FmpHint; }
    void SetmpHint(bool v) { FmpHint = v; }
    bool mpNumberDom() const { return FmpNumberDom; }
    void SetmpNumberDom(bool v);
    int mpNumberDomSizeFont() const { return FmpNumberDomSizeFont; }
    void SetmpNumberDomSizeFont(int v);          // below 6 becomes 6
    bool mpNumberDomFill() const { return FmpNumberDomFill; }
    void SetmpNumberDomFill(bool v);
    bool mpNumberDomBold() const { return FmpNumberDomBold; }
    void SetmpNumberDomBold(bool v);
    bool mpNumberDomBorder() const { return FmpNumberDomBorder; }
    void SetmpNumberDomBorder(bool v);
    qint32 mpNumberDomBorderColor() const { return FmpNumberDomBorderColor; }
    void SetmpNumberDomBorderColor(qint32 v);
    bool mpLinzaDouble() const { return FmpLinzaDouble; }
    void SetmpLinzaDouble(bool v) { FmpLinzaDouble = v; }
    bool mpAllMapAfterLoad() const { return FmpAllMapAfterLoad; }
    void SetmpAllMapAfterLoad(bool v);
    bool mpNoScroll() const { return FmpNoScroll; }
    void SetmpNoScroll(bool v) { FmpNoScroll = v; }
    bool mpLocked() const { return FmpLocked; }
    void SetmpLocked(bool v) { FmpLocked = v; }
    float mpLineWidthMin() const { return FmpLineWidthMin; }
    void SetmpLineWidthMin(float v);

    // 3D and scale thresholds
    bool View3D() const { return FView3D; }
    void SetView3D(bool v);
    int View3DAngle() const { return FView3DAngle; }
    void SetView3DAngle(int v);                  // outside 0..359: remainder of /360, sign kept
    float MinScale3D() const { return FMinScale3D; }
    void SetMinScale3D(float v);
    double MinScaleAddress() const { return FMinScaleAddress; }
    void SetMinScaleAddress(double v);
    double MinScaleIcon() const { return FMinScaleIcon; }
    void SetMinScaleIcon(double v);

    // Measuring
    int MeasureFontSize() const { return FMeasureFontSize; }
    void SetMeasureFontSize(int v);
    bool ShowMeasure() const { return FShowMeasure; }
    void SetShowMeasure(bool v);
    tMeasureType MeasureType() const { return FMeasureType; }
    void SetMeasureType(tMeasureType v);
    qint32 MeasureColor() const { return FMeasureColor; }
    void SetMeasureColor(qint32 v);
    qint32 MeasureHintColor() const { return FMeasureHintColor; }
    void SetMeasureHintColor(qint32 v);

    bool RefreshLink() const { return FRefreshLink; }
    void SetRefreshLink(bool v) { FRefreshLink = v; }
    bool Texture() const { return FTexture; }
    void SetTexture(bool v);

    // Fonts: face names, cut to the 255 characters the stored form holds.
    QString FontSystem() const { return FFontSystem; }
    void SetFontSystem(const QString& v);
    QString FontSystem1() const { return FFontSystem1; }
    void SetFontSystem1(const QString& v);

    int ObjectView() const { return FObjectView; }
    void SetObjectView(int v);

    // Selection handles
    const QPen& RectPen() const { return FRectPen; }
    void SetRectPen(const QPen& v) { FRectPen = v; }
    const QBrush& RectBrush() const { return FRectBrush; }
    void SetRectBrush(const QBrush& v) { FRectBrush = v; }
    int SizeRect() const { return FSizeRect; }
    void SetSizeRect(int v);

    // Lens and scrolling
    double StepLinza() const { return FStepLinza; }
    void SetStepLinza(double v);                 // outside 0..<100 becomes 50
    int WidthRectLinza() const { return FWidthRectLinza; }
    void SetWidthRectLinza(int v) { FWidthRectLinza = v; }
    int StepScroll() const { return FStepScroll; }
    void SetStepScroll(int v) { FStepScroll = v; }
    int DelayScroll() const { return FDelayScroll; }
    void SetDelayScroll(int v) { FDelayScroll = v; }
    int ZoneScroll() const { return FZoneScroll; }
    void SetZoneScroll(int v) { FZoneScroll = v; }
    bool MoveCell() const { return FMoveCell; }
    void SetMoveCell(bool v) { FMoveCell = v; }
    bool LockScrollOutMap() const { return FLockScrollOutMap; }
    void SetLockScrollOutMap(bool v) { FLockScrollOutMap = v; }

    bool BorderSelectedObject() const { return FBorderSelectedObject; }
    void SetBorderSelectedObject(bool v) { FBorderSelectedObject = v; }
    int UndoLevels() const { return FUndoLevels; }
    void SetUndoLevels(int v) { FUndoLevels = v; }
    bool ShowPointsObject() const { return FShowPointsObject; }
    void SetShowPointsObject(bool v);

    // Drawing back end
    bool UseGDIPlus() const { return FUseGDIPlus; }
    void SetUseGDIPlus(bool v);
    quint8 AlphaBlending() const { return FAlphaBlending; }
    void SetAlphaBlending(quint8 v);
    zybSmothing AntiAliasing() const { return FAntiAliasing; }
    void SetAntiAliasing(zybSmothing v);

    bool SystemPopUpMenu() const { return FSystemPopUpMenu; }
    void SetSystemPopUpMenu(bool v) { FSystemPopUpMenu = v; }
    tZybCancelAction CancelAction() const { return FCancelAction; }
    void SetCancelAction(tZybCancelAction v) { FCancelAction = v; }
    int ZoneFindLine() const { return FZoneFindLine; }
    void SetZoneFindLine(int v);                 // negative values are ignored
    bool ShowRegion() const { return FShowRegion; }
    void SetShowRegion(bool v) { FShowRegion = v; }

    // Work-area margins in pixels
    int BorderLeft() const { return FBorderLeft; }
    void SetBorderLeft(int v) { FBorderLeft = v; }
    int BorderRight() const { return FBorderRight; }
    void SetBorderRight(int v) { FBorderRight = v; }
    int BorderTop() const { return FBorderTop; }
    void SetBorderTop(int v) { FBorderTop = v; }
    int BorderBottom() const { return FBorderBottom; }
    void SetBorderBottom(int v) { FBorderBottom = v; }

    // Region selection
    const QPen& SelectRegionPen() const { return FSelectRegionPen; }
    void SetSelectRegionPen(const QPen& v) { FSelectRegionPen = v; }
    const QBrush& SelectRegionBrush() const { return FSelectRegionBrush; }
    void SetSelectRegionBrush(const QBrush& v) { FSelectRegionBrush = v; }
    quint8 SelectRegionAlpha() const { return FSelectRegionAlpha; }
    void SetSelectRegionAlpha(quint8 v);

    bool AddressUpperCase() const { return FAddressUpperCase; }
    void SetAddressUpperCase(bool v) { FAddressUpperCase = v; }

    // Helpers for the control's reaction to a change.

    // The two far points of the 3D reference line for a view centred on (cx, cy):
    // (cx - 1e9, cy - 1e9) and (cx - 1e9, cy + 1e9) turned about the centre by
    // View3DAngle degrees (the map's point rotation). Double precision: the centre
    // offset would vanish in single precision at that distance.
    std::pair<QPointF, QPointF> FarPoints3D(double cx, double cy) const;

    // The house-number box: the size of twelve "W" in FontSystem at
    // mpNumberDomSizeFont points, measured for `device` (the back buffer; the
    // screen's resolution when null). No window is needed; repeated calls with
    // the same font and resolution are answered from the last measurement.
    QSizeF HouseNumberBoxSize(const QPaintDevice* device = nullptr) const;

    // Cuts a face name to the length the stored form holds, never inside a
    // surrogate pair.
    static QString CutFontName(const QString& name);

private:
    void Changed();

    bool FNotify = true;

    bool FmpEdit = true;
    bool FmpGrid = false;
    bool FmpDelete = false;
    bool FmpGuideLines = true;
    bool FmpHint = false;
    bool FmpNumberDom = false;
    int FmpNumberDomSizeFont = 8;
    bool FmpNumberDomFill = true;
    bool FmpNumberDomBold = false;
    bool FmpNumberDomBorder = true;
    qint32 FmpNumberDomBorderColor = 0xFFFFFF;
    bool FmpLinzaDouble = false;
    bool FmpAllMapAfterLoad = false;
    bool FmpNoScroll = false;
    bool FmpLocked = false;
    float FmpLineWidthMin = 0.0001f;
    bool FView3D = false;
    int FView3DAngle = 0;
    float FMinScale3D = 299;
    double FMinScaleAddress = 299;
    double FMinScaleIcon = 1;
    int FMeasureFontSize = 12;
    bool FRefreshLink = false;
    bool FTexture = false;
    QString FFontSystem;
    QString FFontSystem1;
    int FObjectView = 3;
    QPen FRectPen;
    QBrush FRectBrush;
    int FSizeRect = 4;
    double FStepLinza = 50.0;
    int FWidthRectLinza = 3;
    int FStepScroll = 50;
    int FDelayScroll = 50;
    int FZoneScroll = 30;
    bool FMoveCell = false;
    bool FBorderSelectedObject = true;
    int FUndoLevels = 20;
    bool FShowMeasure = true;
    tMeasureType FMeasureType = zybMeasureLastSegment;
    qint32 FMeasureColor;
    qint32 FMeasureHintColor = 0xFFFFFF;
    bool FShowPointsObject = false;
    bool FUseGDIPlus = false;
    quint8 FAlphaBlending = 255;
    zybSmothing FAntiAliasing = zybSmoothingModeDefault;
    bool FLockScrollOutMap = false;
    bool FSystemPopUpMenu = true;
    tZybCancelAction FCancelAction = zybRightButton;
    int FZoneFindLine = 3;
    bool FShowRegion = true;
    int FBorderLeft = 0;
    int FBorderRight = 0;
    int FBorderTop = 0;
    int FBorderBottom = 0;
    QPen FSelectRegionPen;
    QBrush FSelectRegionBrush;
    quint8 FSelectRegionAlpha = 200;
    bool FAddressUpperCase = true;

    struct BoxCache {
        QString Family;
        int Points = 0;
        int Dpi = 0;
        QSizeF Size;
    };
    mutable BoxCache FBoxCache;
};

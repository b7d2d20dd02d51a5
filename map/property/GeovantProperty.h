#pragma once
// The object property frame: an editor panel for the object in a map's edit
// buffer (identity, plane, height, lock, line and fill, transparency, address,
// and the text, icon or raster of its kind). The map asks it to reload
// whenever the buffer changes; every change in the frame is written straight
// back into the object through the edit buffer, with an undo record.
#include "map/MapColor.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;
class TGeovant;
class TZybViewIcon;
struct TZYBMapObjectMem;

// A colour cell that opens a choice when pressed.
class TColorShape : public QFrame {
public:
    explicit TColorShape(QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    std::function<void()> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    TColor FColor = clWhite;
};

// The raster preview: the image scaled to fit with its proportions; a press
// reports the colour of the pixel under it.
class TImagePreview : public QWidget {
public:
    explicit TImagePreview(QWidget* parent = nullptr);
    // The background (the group's colour) and the scaled picture.
    void Clear(const QColor& background);
    void SetImage(const QImage& image);
    const QImage& Shown() const { return FShown; }
    std::function<void(TColor)> OnPickColor;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Compose();
    QColor FBackground;
    QImage FImage;
    QImage FShown;
};

// An editable drop-down list that is filled just before it opens.
class TDropDownCombo : public QComboBox {
public:
    explicit TDropDownCombo(QWidget* parent = nullptr);
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TGeovantProperty : public QFrame {
public:
    explicit TGeovantProperty(QWidget* parent = nullptr);
    ~TGeovantProperty() override;

    TGeovant* Map() const;
    // A different map linked before is told to forget the frame; the new one
    // is linked and the controls are loaded from its buffer.
    void SetMap(TGeovant* map);
    // Forgets the map and the grid's icon component.
    void Unlink();
    // Fills every control from the map's edit buffer.
    void Load();
    // Writes every control into the edit-buffer object and redraws it.
    void Apply();
    // Every control but the group boxes; Locked stays enabled.
    void EnableControls(bool value);
    // Black on colours whose strongest component is 150 or more, else white.
    static TColor ContrastColor(TColor color);

    // After the address was applied.
    std::function<void()> OnAfterApply;
    // When the street or town list drops down, after the map's dictionary
    // was copied into it.
    std::function<void(QStringList& list, bool& active)> OnBeforeLoadStreet;
    std::function<void(QStringList& list, bool& active)> OnBeforeLoadTown;
    // The questions and choices the frame asks for; unset, the standard
    // dialogs ask.
    std::function<bool(const QString& text)> AskQuestion;
    std::function<bool(TColor& color)> ChooseColor;
    std::function<QString(const QString& title, const QString& filter)> ChooseLoadFile;
    std::function<QString(const QString& title, const QString& filter, const QString& suffix)> ChooseSaveFile;

    // ---- Controls ----
    QGroupBox* GroupBox1;
    QLineEdit* ID;
    QCheckBox* Locked;
    QSlider* Ploskost; // plane + 64
    QSpinBox* Ploskost1; // plane
    QDoubleSpinBox* HeightObject;
    QDoubleSpinBox* ZYBSpinEdit1; // line width
    QSlider* TrackBar1;
    TColorShape* Shape1; // line colour
    QComboBox* PenStyle;
    QComboBox* PenCaps;
    QCheckBox* Border;
    TColorShape* Shape2; // fill colour
    QComboBox* BrushStyle;
    QSlider* AlphaTrack;
    QGroupBox* AddressGroup;
    TDropDownCombo* Town;
    TDropDownCombo* STREET;
    QLineEdit* House;
    TDropDownCombo* STREET1;
    QLineEdit* House1;
    QPushButton* Button1;
    QStackedWidget* PageControl1;
    QWidget* TabText;
    QWidget* TabIcon;
    QWidget* TabImage;
    QWidget* TabNone;
    QComboBox* FontName;
    QDoubleSpinBox* FontSize;
    QSpinBox* AngleText;
    QSlider* AngleText1;
    QLineEdit* EditText;
    QComboBox* NameLib;
    TZybViewIcon* ViewIcon;
    TImagePreview* ImagePreview;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    TColorShape* AlphaColorShape;
    QCheckBox* AlphaCheckBox;

    // ---- Handlers ----
    void Button1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Shape1MouseDown();
    void Shape2MouseDown();

private:
    void BuildControls();
    void BindHandlers();
    // Apply, unless the controls are being filled.
    void Changed();
    // Apply; for a group also every object inside it, nested groups
    // included, takes the change, and the group is applied again.
    void ChangedSpread(const std::function<void(TZYBMapObjectMem&)>& change);
    void LoadPage();
    // ChooseColor, or the colour dialog preset to the colour.
    bool PickColor(TColor& color);
    QStringList DropDownItems(bool towns);

    QPointer<TGeovant> FMap;
    // Off while the controls are filled: the change handlers do nothing then.
    bool FLoaded = false;
};

#pragma once
// The options dialog "Настройки": the current city's display settings (map
// moving, panel position, smoothing, 3D, the card colours) and the program's
// skin. The skin and the panel position show at once while the dialog is up;
// "Применить" keeps them, "Отмена" takes them back. The dialog also lays the
// main window out for the directory panel on the left or on the right.
#include <QDialog>
#include <QToolButton>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class TForm1;
class TSkinManager;
class TWorld;
struct TOptions;

// A colour choice: a swatch that opens the colour dialog. The value is a
// stored colour, 0x00BBGGRR.
class TColorBox : public QToolButton {
public:
    explicit TColorBox(QWidget* parent, const char* name);
    int Value() const { return value_; }
    void SetValue(int bgr);

private:
    int value_ = 0;
};

// A group of radio buttons with the item index of the form: -1 when none is
// checked.
class TRadioGroup {
public:
    TRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items);
    QGroupBox* Box = nullptr;
    QButtonGroup* Buttons = nullptr;
    int ItemIndex() const;
    // Values without a button check none.
    void SetItemIndex(int index);
};

class TfOptions : public QDialog {
public:
    // The window's frame is not part of its size here; the layout counts it
    // as this many pixels across, so that the right margin (W - 15) equals the
    // left one.
    static constexpr int FrameAllowance = 10;
    static constexpr int PanelTop = 34;
    static constexpr int Margin = 5;
    static constexpr int TownPanelWidth = 360;
    static constexpr int TownPanelHeight = 340;
    static constexpr int SliderTop = 2 * PanelTop;
    static constexpr int SliderRightX = 40;

    TfOptions(TForm1& window, TWorld& world);

    TSkinManager* Skins = nullptr;
    // The position the window was last laid out for.
    int LastPosition = 0;

    QTabWidget* sPageControl1 = nullptr;
    QWidget* sTabSheet1 = nullptr; // "Общие"
    QWidget* sTabSheet3 = nullptr; // "Внешний вид"
    TRadioGroup sMapViewCh;
    TRadioGroup sSprPosition;
    QSlider* stbAntiAliasing = nullptr;
    TColorBox* sColorSelected = nullptr;
    QCheckBox* scbPsevdo3d = nullptr;
    QPushButton* sBitBtn3 = nullptr; // "Восстановить настройки по-умолчанию"
    QLineEdit* sEdit2 = nullptr;     // hidden: the cap of the search drop-down lists
    QLabel* sLabel2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QListWidget* SkinsListBox = nullptr;
    TColorBox* sColorCollapsed = nullptr;
    TColorBox* sColorCollapsed2 = nullptr;
    TColorBox* sColorExpanded = nullptr; // hidden
    TColorBox* sColorEven = nullptr;
    TColorBox* sColorOdd = nullptr;
    TColorBox* sColorMain = nullptr;
    TColorBox* sColorSelect1 = nullptr; // shown, not stored
    QPushButton* sBitBtn1 = nullptr;     // "Применить"
    QPushButton* sBitBtn2 = nullptr;     // "Отмена"

    // Fills the skin list from the skin manager's folder.
    void GenerateSkinsList();
    // The controls from the current city's settings.
    void FormShow();
    void SkinsListBoxClick();
    void sSprPositionClick();
    // The defaults of the city's Town row, then closes as cancelled.
    void sBitBtn3Click();
    // Lays out the main window for the directory on the left (0) or on the
    // right (1); other values do nothing. The second form takes the width W
    // the layout counts with (the window's width and its frame).
    void changeSprPosition(int position);
    void changeSprPosition(int position, int W);

    // The main window's "Настройки": the dialog, then the settings kept or
    // the skin and the panel position taken back.
    void sbOptionsClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TOptions* currentOptions() const;
    // The 3D switch, the smoothing and the card colours of the current city
    // on its map and its cards.
    void applyToCity();

    TForm1& window_;
    TWorld& world_;
    bool restored_ = false; // "Восстановить ..." closed the dialog
};

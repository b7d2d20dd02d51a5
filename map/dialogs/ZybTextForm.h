#pragma once
// The text dialog: edits the text label in the map's edit buffer (angle,
// font, size and text), posting the object at every change so that the label
// changes on the map while the user types.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSlider;
class TGeovant;

class TZybTextForm : public QDialog {
public:
    explicit TZybTextForm(QWidget* parent = nullptr);

    // Fills the dialog from the edit buffer's text and shows it modally.
    void Execute(TGeovant& Map);
    // Fills it without showing it.
    void Load(TGeovant& Map);

    QSlider* Ugol; // tenths of a degree
    QDoubleSpinBox* SizeFont;
    QComboBox* VybFont; // the map's FontSystem and FontSystem1
    QLineEdit* Edit1;
    QPushButton* BitBtn1;

    // Any change of the four controls: the object takes them, is posted and
    // redrawn.
    void Edit1Change();

private:
    QPointer<TGeovant> FMap;
    bool FLoading = false;
};

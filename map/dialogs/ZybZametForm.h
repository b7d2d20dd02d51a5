#pragma once
// The note dialog: edits the note in the map's edit buffer (its icon, type
// category, street and house, and text). "Запись" writes the edits into the
// object and posts it; "Отмена" (and closing the window) gives the note back
// as it was when the dialog opened.
#include "map/MapObject.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TGeovant;
class TZybViewIcon;

class TZybZametForm : public QDialog {
public:
    explicit TZybZametForm(QWidget* parent = nullptr);

    // Fills the dialog from the map's edit buffer and shows it modally; the
    // result is TGeovantEvents::DialogRecorded or DialogCancelled.
    int Execute(TGeovant& Map);
    // Fills the dialog from the map's edit buffer without showing it.
    void Load(TGeovant& Map);

    QComboBox* NameLib;
    TZybViewIcon* ZybViewIcon;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();
    void Button2Click();
    void NameLibChange();
    // Esc and the window's close button cancel.
    void reject() override;

private:
    void Finish(int result);

    QPointer<TGeovant> FMap;
    // The note as read at opening, and the copy being edited.
    TZYBMapZametka FPristine;
    TZYBMapZametka FNote;
};

/*
 * Builds and runs the note dialog for the note in the map's edit buffer. Load reads the note
 * twice: FNote is the copy being edited and FPristine is kept as it was. It also fills the
 * category and library lists and points the icon grid at the note's library and icon. Changing the
 * library moves both the grid and FNote to the new library. Button1Click merges the edits into the
 * buffer and posts it, while Button2Click and reject write FPristine back. Both end in Finish.
 */
#include "map/dialogs/ZybZametForm.h"

#include "map/control/Geovant.h"
#include "map/control/ZybViewIcon.h"
#include "map/dialogs/CapitalsEdit.h"
#include "platform/Cp1251.h"
#include "platform/TextUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The names hold at most 30 bytes of code page 1251, the house 12.
constexpr int NameBytes = 30;
constexpr int HouseBytes = 12;

} // namespace

TZybZametForm::TZybZametForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Заметка"));
    setFixedSize(559, 498);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Имя библиотеки значков")));
    NameLib = new QComboBox;
    NameLib->setObjectName(QStringLiteral("NameLib"));
    top->addWidget(NameLib, 1);
    layout->addLayout(top);

    ZybViewIcon = new TZybViewIcon;
    ZybViewIcon->setObjectName(QStringLiteral("ZybViewIcon"));
    TZybViewOptions& grid = ZybViewIcon->Options();
    grid.SetXSizeThumbnail(42);
    grid.SetYSizeThumbnail(42);
    grid.SetSizeBorder(1);
    grid.SetColorSelect(Qt::red);
    grid.SetStyleBrushSelect(Qt::SolidPattern);
    grid.SetGrid3DStyle(zybRaised);
    layout->addWidget(ZybViewIcon, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Категория объекта")), 0, 0);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    fields->addWidget(ComboBox1, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Адрес:")), 1, 0);
    fields->addWidget(new QLabel(QStringLiteral("Улица")), 2, 0);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    fields->addWidget(Edit1, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Дом")), 2, 2);
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    fields->addWidget(Edit2, 2, 3);
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(3, 1);
    layout->addLayout(fields);
    TurnIntoCapitals(*Edit1);
    TurnIntoCapitals(*Edit2);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Запись"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Отмена"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(NameLib, &QComboBox::currentIndexChanged, this, [this] { NameLibChange(); });
}

void TZybZametForm::Load(TGeovant& Map)
{
    FMap = &Map;
    // Reset first, so any field that GetZametka does not fill starts from its default rather than
    // from a previous opening.
    FNote = TZYBMapZametka{};
    Map.GetZametka(FNote);
    FPristine = FNote;
    Memo1->setPlainText(FNote.Text);
    Edit1->setText(Map.BufferStreet);
    Edit2->setText(Map.BufferHouse);

    // The category items carry codes as item data; findData below and Button1Click both compare
    // that data with Buffer.TypeCode.
    TGeovant::FillCategories(*ComboBox1);
    // Pins and logos carry codes that are no category: nothing is selected then.
    ComboBox1->setCurrentIndex(ComboBox1->findData(Map.Buffer.TypeCode));

    TZybIcon& icons = Map.IconLibrary();
    ZybViewIcon->SetZybIcon(&icons);
    {
        // Filling the list would otherwise fire NameLibChange, which would overwrite FNote.LibName
        // with the first library's name before the note's own library is looked up.
        const QSignalBlocker blocker(NameLib);
        NameLib->clear();
        for (int i = 0; i < icons.LibraryCount(); ++i)
            NameLib->addItem(icons.LibraryName(i));
        // The first library is the fallback; the note's own library replaces it when it is loaded.
        NameLib->setCurrentIndex(NameLib->count() > 0 ? 0 : -1);
        const int own = icons.LibraryIndex(FNote.LibName);
        if (own >= 0)
            NameLib->setCurrentIndex(own);
    }
    // A library that is not loaded stays the note's own until another is chosen.
    const bool known = icons.LibraryIndex(FNote.LibName) >= 0;
    ZybViewIcon->SetNameLib(known ? FNote.LibName : NameLib->currentText());
    if (known)
        ZybViewIcon->SetNamePic(FNote.IconName);
    ZybViewIcon->Rebuild();
}

int TZybZametForm::Execute(TGeovant& Map)
{
    Load(Map);
    // Centres the dialog in the primary screen's free area; with no screen the position stays as
    // it was.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

void TZybZametForm::NameLibChange()
{
    const QString name = NameLib->currentText();
    ZybViewIcon->SetNameLib(name);
    ZybViewIcon->Rebuild();
    // The edited copy takes the new library name, cut by cp1251Left to NameBytes; the grid already
    // shows the new library.
    FNote.LibName = platform::cp1251Left(name, NameBytes);
}

void TZybZametForm::Button1Click()
{
    // FMap is a QPointer, so it reads null if the map was destroyed while the dialog was open;
    // such a write turns into a cancel.
    TGeovant* map = FMap;
    if (!map) {
        Finish(TGeovantEvents::DialogCancelled);
        return;
    }
    // EditObject is called on the buffer's own index before anything is written, and the check
    // below then runs on the buffer as it is after that call.
    map->EditObject(map->BufferIndex);
    if (!map->BufferActive || map->Buffer.Kind != cZametka) {
        // The note is gone from the list meanwhile: nothing to write.
        Finish(TGeovantEvents::DialogCancelled);
        return;
    }
    // The copy starts from FNote, which already holds any library change made in NameLibChange.
    TZYBMapZametka note = FNote;
    note.Text = Memo1->toPlainText();
    // The grid names an icon of the note's library only while it shows that
    // library: a note whose library is not loaded keeps its icon.
    const QString icon = ZybViewIcon->NamePic();
    if (!icon.isEmpty() && platform::sameText(ZybViewIcon->NameLib(), note.LibName))
        note.IconName = icon;
    map->SetZametka(note);
    // The street is only trimmed, while the house is trimmed and then cut to HouseBytes.
    map->BufferStreet = platform::trimText(Edit1->text());
    map->BufferHouse = platform::cp1251Left(platform::trimText(Edit2->text()), HouseBytes);
    // With no category selected, as with a pin code that is missing from the list, the object
    // keeps its code.
    if (ComboBox1->currentIndex() >= 0)
        map->Buffer.TypeCode = ComboBox1->currentData().toInt();
    // After the object is posted, NeedRedraw, Redraw and update make the map show the changed note
    // at once.
    map->PostObject();
    map->NeedRedraw = true;
    map->Redraw();
    map->update();
    Finish(TGeovantEvents::DialogRecorded);
}

void TZybZametForm::Button2Click()
{
    // The old note is restored only while the buffer still holds a note, so a cancel never writes
    // note data into an object of another kind.
    if (TGeovant* map = FMap; map && map->BufferActive && map->Buffer.Kind == cZametka)
        map->SetZametka(FPristine);
    Finish(TGeovantEvents::DialogCancelled);
}

void TZybZametForm::reject()
{
    Button2Click();
}

void TZybZametForm::Finish(int result)
{
    // The grid drops its pointer to the map's icon library before the dialog closes; Load sets it
    // again on the next opening.
    ZybViewIcon->SetZybIcon(nullptr);
    done(result);
}

// The note and the text dialog, driven through their widgets: typing,
// choosing, "Запись", "Отмена", closing; the object they post is read back
// from the map's list. The note and text instruments open them.
#include "map/dialogs/ZybTextForm.h"
#include "map/dialogs/ZybZametForm.h"

#include "map/control/Geovant.h"
#include "map/control/ZybViewIcon.h"
#include "tests/map/control/MapInputTestUtil.h"
#include "tests/support/IconLibraryWriter.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Two libraries: "mirv-tl" with pins, "Город" with bus and tram.
struct NoteMap {
    // Builds the two icon libraries and a shown map with one note. The note has type code 105,
    // sits at (40,50) and uses "flag" from "mirv-tl". EditObject(0) then puts that note into the
    // edit buffer the dialog loads from.
    NoteMap()
    {
        const auto add = [this](const char* library, std::initializer_list<const char*> names) {
            TZybIconList& list = icons.AddEmptyLibrary(QString::fromUtf8(library));
            int shade = 0;
            for (const char* name : names) {
                QImage img(32, 32, QImage::Format_RGB32);
                // Shades step by 60 so each icon in a library has its own colour.
                img.fill(QColor(200, shade += 60, 0));
                list.AddEntry({QString::fromUtf8(name), 0x00FFFF00, true, IconLibraryWriter::encodeBmp(img)});
            }
        };
        add("mirv-tl", {"pin", "flag"});
        add("Город", {"bus", "tram", "metro"});
        map = shownMap(100, 400, 300);
        map->SetZybMapIcon(&icons);
        map->Options.SetZoneScroll(0);
        TZYBMapObjectMem note;
        note.Kind = cZametka;
        note.TypeCode = 105;
        map->SetObjectZametka(note, {40, 50, QStringLiteral("mirv-tl"), QStringLiteral("flag"), QStringLiteral("Аптека")});
        // The frame is computed on the local copy before it is pushed, and the extent only after
        // the list holds it.
        map->CalcObjectFrame(note);
        map->Objects().push_back(note);
        map->ComputeExtent();
        map->EditObject(0);
    }
    // Read through the object's Note, so it shows what the dialog actually wrote into the list.
    const TZYBMapZametka& stored() const { return *map->Objects()[0].Note; }

    TZybIcon icons;
    std::unique_ptr<TGeovant> map;
};

void type(QLineEdit* edit, const QString& text)
{
    // Selecting all first makes the typed text replace the field instead of being inserted into
    // it.
    edit->selectAll();
    typeText(edit, text);
}

} // namespace

TEST(NoteDialog, FillsFromTheBufferAndRecordsTheEditsIntoTheObject)
{
    NoteMap f;
    TZybZametForm& form = f.map->ZametForm();
    form.Load(*f.map);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Заметка"));
    EXPECT_EQ(form.size(), QSize(559, 498));
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("Аптека"));
    // Type code 105 is shown as its category name in ComboBox1.
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Аптеки"));
    EXPECT_EQ(form.NameLib->currentText(), QStringLiteral("mirv-tl"));
    EXPECT_EQ(form.NameLib->count(), 2);
    // The libraries keep their icon names in capitals.
    EXPECT_EQ(form.ZybViewIcon->NamePic(), QStringLiteral("FLAG"));

    form.Memo1->setPlainText(QStringLiteral("Аптека №5, круглосуточно"));
    type(form.Edit1, QStringLiteral("ленина"));
    // The street field upper-cases what is typed.
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("ЛЕНИНА"));
    // Spaces around the house text are trimmed and the rest upper-cased when recorded, as the
    // address check below shows.
    type(form.Edit2, QStringLiteral("  12а корпус 3  "));
    // Two names occur twice: the entry is the one with the code.
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findData(111));
    form.NameLib->setCurrentIndex(1);
    // Library 1 is "Город", where index 1 is "tram"; its name is recorded upper-cased.
    form.ZybViewIcon->SetNomerSelect(1);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), TGeovantEvents::DialogRecorded);

    const TZYBMapObjectMem& o = f.map->Objects()[0];
    EXPECT_EQ(f.stored().Text, QStringLiteral("Аптека №5, круглосуточно"));
    EXPECT_EQ(f.stored().LibName, QStringLiteral("Город"));
    EXPECT_EQ(f.stored().IconName, QStringLiteral("TRAM"));
    EXPECT_EQ(o.TypeCode, 111);
    TAdres address;
    f.map->GetAddress(o, address);
    EXPECT_EQ(address.Street, QStringLiteral("ЛЕНИНА"));
    EXPECT_EQ(address.House, QStringLiteral("12А КОРПУС 3"));
    // Recording the note also adds the new street to the map's street list.
    EXPECT_EQ(f.map->Streets().IdOf(QStringLiteral("ЛЕНИНА")).has_value(), true);
    // The grid lets go of the icon component.
    EXPECT_EQ(form.ZybViewIcon->ZybIcon(), nullptr);
}

TEST(NoteDialog, CancelAndClosingGiveTheNoteBackEvenAfterAnotherLibrary)
{
    // Runs once cancelling with Button2 and once closing with Escape; both must end the same way.
    for (bool close : {false, true}) {
        NoteMap f;
        const TZYBMapZametka before = f.stored();
        TZybZametForm& form = f.map->ZametForm();
        form.Load(*f.map);
        // A library switch, new text and another category are all made before cancelling, and none
        // of them may reach the object.
        form.NameLib->setCurrentIndex(1);
        form.Memo1->setPlainText(QStringLiteral("черновик"));
        form.ComboBox1->setCurrentIndex(0);
        if (close)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(form.result(), TGeovantEvents::DialogCancelled);
        EXPECT_EQ(f.stored(), before);
        EXPECT_EQ(f.map->Objects()[0].TypeCode, 105);
        // The next post of the buffer writes the note as it was.
        f.map->PostObject();
        EXPECT_EQ(f.stored(), before);
    }
}

TEST(NoteDialog, CodesWithoutCategoryLongNamesAndUnknownLibrariesAreKept)
{
    NoteMap f;
    // A pin: type code 50 is no category; its library is not loaded here.
    f.map->Objects()[0].TypeCode = 50;
    f.map->Objects()[0].Note->LibName = QStringLiteral("старая библиотека");
    f.map->EditObject(0);
    TZybZametForm& form = f.map->ZametForm();
    form.Load(*f.map);
    EXPECT_EQ(form.ComboBox1->currentIndex(), -1);
    // The house holds 12 bytes of code page 1251; a character the code page
    // cannot hold counts as one.
    form.Edit1->setText(QStringLiteral("САДОВАЯ"));
    // Ten digits and the euro sign fill 11 bytes. The check mark, which code page 1251 lacks,
    // becomes "?" as the 12th, and the rest is cut.
    form.Edit2->setText(QStringLiteral("1234567890€✓ДОМ"));
    form.Button1Click();
    const TZYBMapObjectMem& o = f.map->Objects()[0];
    EXPECT_EQ(o.TypeCode, 50);
    EXPECT_EQ(f.stored().LibName, QStringLiteral("старая библиотека"));
    // With the stored library not loaded, the icon name stays as it was, without upper-casing.
    EXPECT_EQ(f.stored().IconName, QStringLiteral("flag"));
    TAdres address;
    f.map->GetAddress(o, address);
    EXPECT_EQ(address.House, QStringLiteral("1234567890€?"));

    // A library name beyond 30 bytes is cut when chosen.
    const QString longName = QStringLiteral("Библиотека значков торговых центров");
    f.icons.AddEmptyLibrary(longName);
    f.map->EditObject(0);
    form.Load(*f.map);
    // The long library was added last, so it is the combo's last entry.
    form.NameLib->setCurrentIndex(form.NameLib->count() - 1);
    form.Button1Click();
    EXPECT_EQ(f.stored().LibName, longName.left(30));
}

TEST(NoteDialog, TheNoteToolPlacesANoteThroughTheModalDialog)
{
    NoteMap f;
    f.map->Options.SetmpEdit(true);
    f.map->SetInstrument(iZametka);
    bool shown = false;
    // A zero timer runs inside the modal dialog's event loop, because the map click below does not
    // return until the dialog is closed.
    QTimer::singleShot(0, [&] {
        TZybZametForm& form = f.map->ZametForm();
        shown = form.isVisible() && form.isModal();
        form.Memo1->setPlainText(QStringLiteral("Вход со двора"));
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findData(17));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    QTest::mouseClick(f.map.get(), Qt::LeftButton, {}, QPoint(250, 200));
    EXPECT_TRUE(shown);
    ASSERT_EQ(f.map->Objects().size(), 2u);
    const TZYBMapObjectMem& placed = f.map->Objects()[1];
    EXPECT_EQ(placed.Kind, cZametka);
    EXPECT_EQ(placed.TypeCode, 17);
    EXPECT_EQ(placed.Note->Text, QStringLiteral("Вход со двора"));
    // The note is placed at the clicked point, with one undo record for the placement.
    EXPECT_EQ(placed.Note->X, 250);
    EXPECT_EQ(f.map->UndoRecords().size(), 1u);

    // Cancelled, the new note goes again.
    QTimer::singleShot(0, [&] { QTest::mouseClick(f.map->ZametForm().Button2, Qt::LeftButton); });
    QTest::mouseClick(f.map.get(), Qt::LeftButton, {}, QPoint(350, 250));
    // Cancelling the dialog drops the note just placed, so the list keeps its two objects.
    EXPECT_EQ(f.map->Objects().size(), 2u);
}

TEST(TextDialog, EveryChangeUpdatesTheLabelOnTheMapAtOnce)
{
    auto m = shownMap(100, 400, 300);
    m->Options.SetZoneScroll(0);
    m->SetInstrument(iText);
    m->AppendObject();
    // A label with empty text: posting it leaves the object list empty.
    m->SetBufferText({100, 100, 0, 0, 10, QString()});
    m->PostObject();
    ASSERT_TRUE(m->Objects().empty());
    // Armed, so the first change made through the dialog creates the label and records its
    // creation once.
    m->UndoArmed = true;

    TZybTextForm& form = m->TextForm();
    form.Load(*m);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Текстовая метка"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Two fonts are offered, the second being the map's FontSystem1.
    EXPECT_EQ(form.VybFont->count(), 2);
    EXPECT_EQ(form.VybFont->itemText(1), m->Options.FontSystem1());
    EXPECT_EQ(form.SizeFont->value(), 10.0);

    // The first typed letter adds the label to the list; later letters only update it.
    typeText(form.Edit1, QStringLiteral("Парк"));
    ASSERT_EQ(m->Objects().size(), 1u);
    EXPECT_EQ(m->Objects()[0].Text->Text, QStringLiteral("Парк"));
    // One record for the creation, not one a letter.
    EXPECT_EQ(m->UndoRecords().size(), 1u);
    EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Added);

    form.Ugol->setValue(900);
    EXPECT_EQ(m->Objects()[0].Text->Angle, 900);
    form.VybFont->setCurrentIndex(1);
    EXPECT_EQ(m->Objects()[0].Text->FontChoice, 1);
    form.SizeFont->setValue(0);
    // A size of 0 is stored as the minimum of 1.
    EXPECT_EQ(m->Objects()[0].Text->FontSize, 1.0f);
    // None of the edits moved the label from where the buffer placed it.
    EXPECT_EQ(m->Objects()[0].Text->X, 100);
    EXPECT_EQ(m->UndoRecords().size(), 1u);
    EXPECT_EQ(m->Objects().size(), 1u);

    // Loading the controls changes nothing.
    m->Objects()[0].Text->Text = QStringLiteral("Сквер");
    m->EditObject(0);
    form.Load(*m);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("Сквер"));
    EXPECT_EQ(form.Ugol->value(), 900);
    EXPECT_EQ(m->UndoRecords().size(), 1u);
}

TEST(TextDialog, TheTextToolOpensItModally)
{
    auto m = shownMap(100, 400, 300);
    m->Options.SetZoneScroll(0);
    m->Options.SetmpEdit(true);
    m->SetInstrument(iText);
    // As with the note tool, the zero timer acts inside the modal loop started by the click below;
    // BitBtn1 closes the dialog and records the label.
    QTimer::singleShot(0, [&] {
        TZybTextForm& form = m->TextForm();
        EXPECT_TRUE(form.isModal() && form.isVisible());
        typeText(form.Edit1, QStringLiteral("Река"));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, QPoint(120, 80));
    ASSERT_EQ(m->Objects().size(), 1u);
    EXPECT_EQ(m->Objects()[0].Text->Text, QStringLiteral("Река"));
    // The dialog is hidden again once it has recorded.
    EXPECT_FALSE(m->TextForm().isVisible());
}

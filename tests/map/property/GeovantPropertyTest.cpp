// The object property frame bound to a map: it loads the edit buffer's
// object, writes every change straight back through the buffer with an undo
// record, spreads changes into groups, applies addresses, and follows the
// map's selection. Driven through its widgets.
#include "map/property/GeovantProperty.h"

#include "map/control/Geovant.h"
#include "map/control/ZybViewIcon.h"
#include "tests/map/control/MapInputTestUtil.h"
#include "tests/support/IconLibraryWriter.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct Frame {
    Frame()
    {
        map = shownMap(100, 500, 400);
        // SetmpEdit(true) leaves the frame's controls enabled. The lock test turns it off and sees
        // Ploskost disabled without any new selection.
        map->Options.SetZoneScroll(0);
        map->Options.SetmpEdit(true);
        TZYBMapObjectMem a = rect(*map, 100, 100, 200, 200);
        a.ID = 1;
        // The first test reads these back: width 2 in ZYBSpinEdit1, psSolid in PenStyle, this
        // colour in Shape1, Height 12 in HeightObject and Plane 3 through Ploskost1.
        a.Pen = {0x0000FF, psSolid, 2, 0};
        a.Height = 12;
        a.Plane = 3;
        map->Objects().push_back(a);
        TZYBMapObjectMem b = rect(*map, 300, 100, 400, 200);
        b.ID = 2;
        // Flags 3 sets both bit zero and bit one. The line-end test overwrites this value case by
        // case on the second object.
        b.Pen.Flags = 3;
        map->Objects().push_back(b);
        map->ComputeExtent();
        frame.resize(318, 587);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // Binding last, once both objects are in the list, lets later selections on the map reload
        // the frame. MapAndFrameForgetEachOther checks the binding from both sides.
        map->SetGeovantProperty(&frame);
    }
    const TZYBMapObjectMem& listed(int i) const { return map->Objects()[size_t(i)]; }
    // Selection goes through the map's own hit test at the midpoint of the object's Frame points 0
    // and 2, rather than naming the edit object directly.
    void select(int i)
    {
        const TZYBMapObjectMem& o = listed(i);
        map->LocateAt((o.Frame[0].X + o.Frame[2].X) / 2, (o.Frame[0].Y + o.Frame[2].Y) / 2);
    }

    // map is declared before frame, so frame is destroyed first. The last test shows that a
    // destroyed frame leaves the map's GeovantProperty null.
    std::unique_ptr<TGeovant> map;
    TGeovantProperty frame;
};

} // namespace

TEST(GeovantProperty, FollowsTheSelectionAndWritesChangesBackWithOneUndoRecord)
{
    Frame f;
    f.select(0);
    EXPECT_EQ(f.frame.ID->text(), QStringLiteral("1"));
    // Ploskost shows Plane plus 64. Plane 3 reads 67 here, setting Ploskost to 0 below writes
    // Plane -64, and the second object reads 64.
    EXPECT_EQ(f.frame.Ploskost->value(), 67);
    EXPECT_EQ(f.frame.Ploskost1->value(), 3);
    EXPECT_EQ(f.frame.HeightObject->value(), 12.0);
    EXPECT_EQ(f.frame.ZYBSpinEdit1->value(), 2.0);
    EXPECT_EQ(f.frame.PenStyle->currentText(), QStringLiteral("psSolid"));
    EXPECT_EQ(f.frame.Shape1->Color(), 0x0000FF);
    // A plain rectangle has no kind page of its own, so TabNone is the current page.
    EXPECT_EQ(f.frame.PageControl1->currentWidget(), f.frame.TabNone);
    // Loading and showing an object writes no undo record.
    EXPECT_EQ(f.map->UndoRecords().size(), 0u);

    // UndoArmed is set before the edits. All six edits below then yield a single Changed record,
    // which holds the object as it was before the first edit, with Plane 3.
    f.map->UndoArmed = true;
    f.frame.Ploskost->setValue(0);
    EXPECT_EQ(f.frame.Ploskost1->value(), -64);
    EXPECT_EQ(f.listed(0).Plane, -64);
    f.frame.ZYBSpinEdit1->setValue(2.5);
    // TrackBar1 follows the width spin box in whole steps: a width of 2.5 shows as 3.
    EXPECT_EQ(f.frame.TrackBar1->value(), 3);
    EXPECT_EQ(f.listed(0).Pen.Width, 2.5f);
    f.frame.PenStyle->setCurrentIndex(f.frame.PenStyle->findText(QStringLiteral("psDot")));
    EXPECT_EQ(f.listed(0).Pen.Style, psDot);
    f.frame.BrushStyle->setCurrentIndex(f.frame.BrushStyle->findText(QStringLiteral("bsDiagCross")));
    EXPECT_EQ(f.listed(0).Brush.Style, bsDiagCross);
    f.frame.AlphaTrack->setValue(128);
    EXPECT_EQ(f.listed(0).Alpha, 128);
    // A height below ground is none.
    f.frame.HeightObject->setValue(-5);
    // The spin box itself is clamped as well, so the widget and the object agree on 0.
    EXPECT_EQ(f.frame.HeightObject->value(), 0.0);
    EXPECT_EQ(f.listed(0).Height, 0.0f);
    ASSERT_EQ(f.map->UndoRecords().size(), 1u);
    EXPECT_EQ(f.map->UndoRecords()[0].Operation, TOperationUndo::Changed);
    EXPECT_EQ(f.map->UndoRecords()[0].Objects[0].Plane, 3);

    // Selecting the second object replaces the loaded fields with its own values.
    f.select(1);
    EXPECT_EQ(f.frame.ID->text(), QStringLiteral("2"));
    EXPECT_EQ(f.frame.Ploskost->value(), 64);
}

TEST(GeovantProperty, TheLineEndsFollowBitZeroWhateverTheBorder)
{
    struct Case {
        qint32 Flags;
        const char* Caps;
        bool Border;
    } cases[] = {{0, "Standart", false}, {1, "Square", false}, {2, "Standart", true}, {3, "Square", true}, {-1, "Custom", true}};
    Frame f;
    for (const Case& c : cases) {
        f.map->Objects()[1].Pen.Flags = c.Flags;
        // Selecting object 0 and then 1 forces the frame to reload object 1 after its flags were
        // changed directly in the list.
        f.select(0);
        f.select(1);
        EXPECT_EQ(f.frame.PenCaps->currentText(), QString::fromLatin1(c.Caps)) << c.Flags;
        EXPECT_EQ(f.frame.Border->isChecked(), c.Border) << c.Flags;
        // Any change writes the flags back as they were.
        f.frame.AlphaTrack->setValue(f.frame.AlphaTrack->value() - 1);
        // The alpha change writes the whole pen, so a flag the controls cannot express, such as
        // -1, must survive unchanged.
        EXPECT_EQ(f.listed(1).Pen.Flags, c.Flags);
    }
    // Starting from -1, choosing caps index 1 clears only bit zero and gives -2. The Border click
    // then clears bit one and gives -4, so the bits the controls do not show are kept.
    f.frame.PenCaps->setCurrentIndex(1);
    EXPECT_EQ(f.listed(1).Pen.Flags, -2);
    QTest::mouseClick(f.frame.Border, Qt::LeftButton);
    EXPECT_EQ(f.listed(1).Pen.Flags, -4);
}

TEST(GeovantProperty, ALockedObjectLeavesOnlyTheLockEnabledUntilItIsUnlocked)
{
    Frame f;
    // Locked is set in the list before the selection, so the load sees the object already locked.
    f.map->Objects()[0].Locked = 1;
    f.select(0);
    EXPECT_FALSE(f.frame.Ploskost->isEnabled());
    EXPECT_FALSE(f.frame.Button1->isEnabled());
    EXPECT_FALSE(f.frame.Shape1->isEnabled());
    EXPECT_TRUE(f.frame.Locked->isEnabled());
    // Clicking the lock writes Locked 0 to the object and re-enables the other controls at once.
    QTest::mouseClick(f.frame.Locked, Qt::LeftButton);
    EXPECT_EQ(f.listed(0).Locked, 0);
    EXPECT_TRUE(f.frame.Ploskost->isEnabled());
    EXPECT_TRUE(f.frame.HeightObject->isEnabled());

    // Editing off: nothing but the lock.
    f.map->Options.SetmpEdit(false);
    // Turning the option off disables the frame immediately, with no new selection and no Load
    // call.
    EXPECT_FALSE(f.frame.Ploskost->isEnabled());
}

TEST(GeovantProperty, GroupChangesReachNestedMembersAndTheAddressAsksFirst)
{
    Frame f;
    // Object 2 is added to the two rectangles. The two Group calls then nest one group inside
    // another and leave a single object in the list.
    TZYBMapObjectMem inner = rect(*f.map, 500, 100, 600, 200);
    f.map->Objects().push_back(inner);
    f.map->Group(std::vector<int>{1, 2});
    f.map->Group(std::vector<int>{0, 1});
    ASSERT_EQ(f.map->Objects().size(), 1u);
    // EditObject followed by Load loads the group without a hit test on the map.
    f.map->EditObject(0);
    f.frame.Load();
    // ChooseColor is called when a colour is wanted. This one writes a colour and returns true, as
    // a confirmed choice.
    f.frame.ChooseColor = [](TColor& c) {
        c = 0x00FF00;
        return true;
    };
    // The chosen colour reaches the group, its first child and each member of the nested group.
    f.frame.Shape1MouseDown();
    const TZYBMapObjectMem& group = f.listed(0);
    ASSERT_EQ(group.Children->size(), 2u);
    EXPECT_EQ(group.Pen.Color, 0x00FF00);
    EXPECT_EQ((*group.Children)[0].Pen.Color, 0x00FF00);
    const TZYBMapObjectMem& nested = (*group.Children)[1];
    ASSERT_EQ(nested.Kind, cGroup);
    for (const TZYBMapObjectMem& member : *nested.Children)
        EXPECT_EQ(member.Pen.Color, 0x00FF00);

    // asked counts AskQuestion calls and answer is what they return. applied counts OnAfterApply
    // calls.
    int asked = 0, applied = 0;
    bool answer = false;
    f.frame.AskQuestion = [&](const QString& text) {
        EXPECT_EQ(text, QStringLiteral("Вы действительно хотите присвоить адрес всем объектам группы?"));
        ++asked;
        return answer;
    };
    f.frame.OnAfterApply = [&] { ++applied; };
    // With AddressUpperCase on, text typed into STREET is upper-cased as it is entered.
    f.map->Options.SetAddressUpperCase(true);
    typeText(f.frame.STREET->lineEdit(), QStringLiteral("мира"));
    EXPECT_EQ(f.frame.STREET->currentText(), QStringLiteral("МИРА"));
    typeText(f.frame.House, QStringLiteral("7"));
    // Return in House applies the address. The question is asked once and answered no, so only the
    // group itself gets the address and its first child has none.
    QTest::keyClick(f.frame.House, Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(applied, 1);
    TAdres address;
    f.map->GetAddress(f.listed(0), address);
    EXPECT_EQ(address.Street, QStringLiteral("МИРА"));
    EXPECT_FALSE((*f.listed(0).Children)[0].Address);

    // Answered yes, Button1 spreads the street and house typed above down to the members of the
    // nested group.
    answer = true;
    QTest::mouseClick(f.frame.Button1, Qt::LeftButton);
    f.map->GetAddress((*(*f.listed(0).Children)[1].Children)[0], address);
    EXPECT_EQ(address.Street, QStringLiteral("МИРА"));
    EXPECT_EQ(address.House, QStringLiteral("7"));
}

TEST(GeovantProperty, KindPagesEditTextsNotesAndRasters)
{
    Frame f;
    TZYBMapObjectMem text;
    text.Kind = cText;
    f.map->SetObjectText(text, {50, 300, 0, 0, 10, QStringLiteral("Площадь")});
    f.map->CalcObjectFrame(text);
    f.map->Objects().push_back(text);
    // Index 2 is the text, after the two rectangles from Frame.
    f.map->EditObject(2);
    f.frame.Load();
    EXPECT_EQ(f.frame.PageControl1->currentWidget(), f.frame.TabText);
    EXPECT_EQ(f.frame.EditText->text(), QStringLiteral("Площадь"));
    // AngleText1 and AngleText mirror each other, and the angle is written into the object's Text.
    f.frame.AngleText1->setValue(450);
    EXPECT_EQ(f.frame.AngleText->value(), 450);
    EXPECT_EQ(f.listed(2).Text->Angle, 450);
    // setText writes the object's text without any typing or Return.
    f.frame.EditText->setText(QStringLiteral("Площадь Победы"));
    EXPECT_EQ(f.listed(2).Text->Text, QStringLiteral("Площадь Победы"));

    TZybIcon icons;
    // An in-memory library named mirv-tl gets two entries, pin and flag, each a 32 by 32 picture
    // encoded as BMP.
    TZybIconList& lib = icons.AddEmptyLibrary(QStringLiteral("mirv-tl"));
    for (const char* name : {"pin", "flag"}) {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(Qt::red);
        lib.AddEntry({QString::fromLatin1(name), 0, false, IconLibraryWriter::encodeBmp(img)});
    }
    f.map->SetZybMapIcon(&icons);
    TZYBMapObjectMem note;
    note.Kind = cZametka;
    f.map->SetObjectZametka(note, {60, 60, QStringLiteral("mirv-tl"), QStringLiteral("pin"), QString()});
    f.map->CalcObjectFrame(note);
    f.map->Objects().push_back(note);
    f.map->EditObject(3);
    f.frame.Load();
    EXPECT_EQ(f.frame.PageControl1->currentWidget(), f.frame.TabIcon);
    EXPECT_EQ(f.frame.NameLib->currentText(), QStringLiteral("mirv-tl"));
    // SetNomerSelect(1) picks the second entry, flag. Apply stores it as FLAG, upper-cased.
    f.frame.ViewIcon->SetNomerSelect(1);
    f.frame.Apply();
    EXPECT_EQ(f.listed(3).Note->IconName, QStringLiteral("FLAG"));
    // icons is destroyed before f, so the map is given null instead of keeping the address of
    // icons.
    f.map->SetZybMapIcon(nullptr);

    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("plan.bmp"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    TZYBMapObjectMem raster;
    raster.Kind = cBitmap;
    TZybMapRaster r;
    // All four corners are equal and there is no picture yet, which leaves SpeedButton2 disabled.
    r.Corners = {TZybMapPoint{10, 10}, {10, 10}, {10, 10}, {10, 10}};
    f.map->SetObjectRaster(raster, r);
    f.map->Objects().push_back(raster);
    f.map->EditObject(4);
    f.frame.Load();
    EXPECT_EQ(f.frame.PageControl1->currentWidget(), f.frame.TabImage);
    EXPECT_FALSE(f.frame.SpeedButton2->isEnabled());
    // ChooseLoadFile supplies the path. The test also checks the title and the filter it is called
    // with.
    f.frame.ChooseLoadFile = [&](const QString& title, const QString& filter) {
        EXPECT_EQ(title, QStringLiteral("Загрузить растр"));
        EXPECT_EQ(filter, QStringLiteral("Bitmaps (*.bmp)"));
        return bmp;
    };
    // SpeedButton1Click reads the BMP into the object with Format 0 and enables saving.
    f.frame.SpeedButton1Click();
    EXPECT_FALSE(f.listed(4).Raster->Image.isEmpty());
    EXPECT_EQ(f.listed(4).Raster->Format, 0);
    EXPECT_TRUE(f.frame.SpeedButton2->isEnabled());
    const QString saved = dir.filePath(QStringLiteral("copy.bmp"));
    f.frame.ChooseSaveFile = [&](const QString&, const QString& filter, const QString& suffix) {
        EXPECT_EQ(filter, QStringLiteral("Bitmaps (*.bmp)"));
        EXPECT_EQ(suffix, QStringLiteral("bmp"));
        return saved;
    };
    // SpeedButton2Click writes the object's Image bytes unchanged, so the saved file equals them
    // byte for byte.
    f.frame.SpeedButton2Click();
    QFile copy(saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), f.listed(4).Raster->Image);

    // The transparent colour picked from the preview.
    const QPoint middle = f.frame.ImagePreview->rect().center();
    // AlphaCheckBox turns Transparent on. The click at the preview's centre then takes the colour
    // shown there as TransparentColor.
    f.frame.AlphaCheckBox->click();
    QTest::mouseClick(f.frame.ImagePreview, Qt::LeftButton, {}, middle);
    EXPECT_EQ(f.listed(4).Raster->Transparent, 1);
    EXPECT_EQ(f.listed(4).Raster->TransparentColor, 0xFF0000);
}

TEST(GeovantProperty, LoadingAPictureKeepsTheRastersCornersAndSavingNeedsOnlyAPicture)
{
    Frame f;
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("plan.bmp"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    QImage old(8, 8, QImage::Format_RGB32);
    old.fill(Qt::gray);
    const QByteArray oldBytes = IconLibraryWriter::encodeBmp(old);
    // A turned and stretched raster.
    const std::array<TZybMapPoint, 4> corners{TZybMapPoint{100, 100}, {300, 150}, {250, 350}, {50, 300}};
    TZYBMapObjectMem raster;
    raster.Kind = cBitmap;
    // The raster starts with an 8 by 8 grey picture, Transparent 1 and TransparentColor 0x00FF00.
    // The checks below show that a new picture keeps those values and the corners.
    f.map->SetObjectRaster(raster, {corners, 0, 1, 0x00FF00, oldBytes});
    f.map->CalcObjectFrame(raster);
    f.map->Objects().push_back(raster);
    f.map->EditObject(2);
    f.frame.Load();
    f.frame.ChooseLoadFile = [&](const QString&, const QString&) { return bmp; };
    f.frame.SpeedButton1Click();
    const TZybMapRaster& loaded = *f.listed(2).Raster;
    EXPECT_EQ(loaded.Corners, corners);
    EXPECT_EQ(loaded.Format, 0);
    // The stored image is the 40 by 20 file, not the old 8 by 8 picture.
    EXPECT_EQ(QImage::fromData(loaded.Image, "BMP").size(), QSize(40, 20));
    EXPECT_EQ(loaded.Transparent, 1);
    EXPECT_EQ(loaded.TransparentColor, 0x00FF00);
    // Removing the transformations is the third button's job.
    f.frame.SpeedButton3Click();
    // After SpeedButton3Click, corner 0 stays at (100, 100), the top edge is level and the left
    // edge is upright.
    const auto& fitted = f.listed(2).Raster->Corners;
    EXPECT_EQ(fitted[0], (TZybMapPoint{100, 100}));
    EXPECT_EQ(fitted[1].Y, 100);
    EXPECT_EQ(fitted[3].X, 100);
    EXPECT_NE(fitted, corners);

    // Saving changes nothing in the object: a locked raster, or one on a map
    // that is not edited, saves its picture too.
    f.map->Objects()[2].Locked = 1;
    // EditObject and Load run again so the frame sees the lock: loading becomes disabled while
    // saving stays enabled.
    f.map->EditObject(2);
    f.frame.Load();
    EXPECT_FALSE(f.frame.SpeedButton1->isEnabled());
    EXPECT_TRUE(f.frame.SpeedButton2->isEnabled());
    f.map->Objects()[2].Locked = 0;
    f.map->Options.SetmpEdit(false);
    f.map->EditObject(2);
    f.frame.Load();
    EXPECT_TRUE(f.frame.SpeedButton2->isEnabled());
}

TEST(GeovantProperty, MapAndFrameForgetEachOther)
{
    Frame f;
    EXPECT_EQ(f.map->GeovantProperty(), &f.frame);
    EXPECT_EQ(f.frame.Map(), f.map.get());
    auto other = hiddenMap();
    // SetMap moves the frame to another map. The old map's pointer is cleared and its
    // ReloadPropertyFrame is left false.
    f.frame.SetMap(other.get());
    EXPECT_EQ(f.map->GeovantProperty(), nullptr);
    EXPECT_FALSE(f.map->ReloadPropertyFrame);
    EXPECT_EQ(other->GeovantProperty(), &f.frame);
    // Destroying the bound map clears the frame's Map().
    other.reset();
    EXPECT_EQ(f.frame.Map(), nullptr);
    // Load is called with no map bound and must simply return.
    f.frame.Load();
    {
        // second takes over the binding and is destroyed at the end of the block, which clears the
        // map's pointer.
        TGeovantProperty second;
        f.map->SetGeovantProperty(&second);
        EXPECT_EQ(second.Map(), f.map.get());
    }
    EXPECT_EQ(f.map->GeovantProperty(), nullptr);
    EXPECT_FALSE(f.map->ReloadPropertyFrame);
}

TEST(GeovantProperty, ContrastColorTurnsAtTheStrongestComponent)
{
    struct Case {
        TColor Color;
        TColor Contrast;
    } cases[] = {{0x000000, clWhite}, {0x000095, clWhite}, {0x000096, clBlack}, {0x960000, clBlack}, {0xFFFFFF, clBlack}};
    for (const Case& c : cases)
        EXPECT_EQ(TGeovantProperty::ContrastColor(c.Color), c.Contrast) << c.Color;
}

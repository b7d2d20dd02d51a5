// The tools that place one object at a press: text, note and raster. Each
// opens its dialog through the hook the program binds (here a stand-in that
// answers as the user would) and leaves the object, its one creation record
// and one OnAfterCreateObject, or nothing at all.
#include "map/control/Geovant.h"

#include "map/ObjectEdit.h"
#include "map/render/ZybIcon.h"
#include "map/tools/NoteInstrument.h"
#include "map/tools/RasterInstrument.h"
#include "tests/map/tools/GestureTestUtil.h"
#include "tests/support/MessageRecorder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the OnAfterCreateObject calls and keeps the kind of the last object created.
struct Created {
    int count = 0;
    quint8 kind = 0;
};

std::unique_ptr<TGeovant> placeMap(TInstrument instrument, Created& c)
{
    auto m = toolMap(instrument);
    // The hook holds c by reference, so c must outlive the map. In each caller c is declared
    // before m, so m is destroyed first.
    m->OnAfterCreateObject = [&c](TZYBMapObjectMem& o) {
        ++c.count;
        c.kind = o.Kind;
    };
    return m;
}

} // namespace

TEST(PlaceTools, ATextIsCreatedOnlyWhenTheDialogGivesItAText)
{
    for (const QString& typed : {QStringLiteral("ул. Ленина"), QString()}) {
        Created c;
        auto m = placeMap(iText, c);
        // A non-default font size lets the dialog check that the buffer starts as a copy of
        // DefaultText.
        m->DefaultText.FontSize = 14;
        int dialogs = 0;
        // The dialog finds the press point in the buffer text. Only a non-empty text is stored and
        // posted; returning without PostObject must leave no object, no record and no event.
        m->ExecuteTextDialog = [&](TGeovant& g) {
            ++dialogs;
            TZYBMapText t;
            ASSERT_TRUE(g.GetBufferText(t));
            EXPECT_EQ(t.X, 30);
            EXPECT_EQ(t.Y, 40);
            EXPECT_EQ(t.FontSize, 14) << "a copy of the default text";
            EXPECT_TRUE(t.Text.isEmpty());
            if (typed.isEmpty())
                return;
            t.Text = typed;
            g.SetBufferText(t);
            g.PostObject();
        };
        // "L 30,40" is a left click at (30, 40).
        play(*m, QStringLiteral("L 30,40"));
        EXPECT_EQ(dialogs, 1);
        if (typed.isEmpty()) {
            EXPECT_TRUE(m->Objects().empty());
            EXPECT_EQ(c.count, 0);
            EXPECT_TRUE(m->UndoRecords().empty());
            continue;
        }
        ASSERT_EQ(m->Objects().size(), 1u);
        EXPECT_EQ(c.count, 1);
        EXPECT_EQ(c.kind, cText);
        // It shows on the map at once, in the default pen's white.
        const QImage shown = m->Picture();
        int white = 0;
        // Counts white pixels in the area around the text's point; more than ten show that the
        // text was drawn.
        for (int y = 0; y < 80; ++y)
            for (int x = 20; x < 200; ++x)
                white += shown.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_GT(white, 10);
        ASSERT_EQ(m->UndoRecords().size(), 1u);
        EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Added);

        // A press on the text opens the dialog on it and creates nothing.
        m->NeedRedraw = true;
        m->Redraw();
        m->ExecuteTextDialog = [&](TGeovant& g) {
            ++dialogs;
            TZYBMapText t;
            ASSERT_TRUE(g.GetBufferText(t));
            EXPECT_EQ(t.Text, typed);
        };
        // (31, 41) falls on the new text. The dialog opens with its text, and nothing is created
        // or recorded.
        play(*m, QStringLiteral("L 31,41"));
        EXPECT_EQ(dialogs, 2);
        EXPECT_EQ(m->Objects().size(), 1u);
        EXPECT_EQ(c.count, 1);
        EXPECT_EQ(m->UndoRecords().size(), 1u);
    }
}

TEST(PlaceTools, ANoteStaysWhenTheDialogRecordsIt)
{
    for (int answer : {TGeovantEvents::DialogRecorded, TGeovantEvents::DialogCancelled}) {
        Created c;
        auto m = placeMap(iZametka, c);
        // The dialog expects the note's library to be the first one, so at least one library must
        // be present.
        ASSERT_GT(m->IconLibrary().LibraryCount(), 0);
        int dialogs = 0;
        m->ExecuteNoteDialog = [&](TGeovant& g) {
            ++dialogs;
            TZYBMapZametka note;
            EXPECT_TRUE(g.GetObjectZametka(g.Buffer, note));
            EXPECT_EQ(note.LibName, g.IconLibrary().LibraryName(0));
            EXPECT_FALSE(note.IconName.isEmpty());
            EXPECT_TRUE(note.Text.isEmpty());
            // The note tool puts the buffer in mode 1 while its dialog runs.
            EXPECT_EQ(g.TypeOperand(), 1);
            return answer;
        };
        play(*m, QStringLiteral("L 50,60"));
        EXPECT_EQ(dialogs, 1);
        if (answer == TGeovantEvents::DialogCancelled) {
            EXPECT_TRUE(m->Objects().empty());
            EXPECT_EQ(c.count, 0);
            EXPECT_TRUE(m->UndoRecords().empty());
            continue;
        }
        ASSERT_EQ(m->Objects().size(), 1u);
        EXPECT_EQ(m->Objects()[0].Kind, cZametka);
        EXPECT_EQ(c.count, 1);
        ASSERT_EQ(m->UndoRecords().size(), 1u);
        EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Added);
        const auto& tool = dynamic_cast<const TNoteInstrument&>(m->CurrentInstrument());
        // The tool remembers the library of the note it last placed.
        EXPECT_EQ(tool.LastLibrary(), m->IconLibrary().LibraryName(0));

        // A press on the note opens the dialog on it: no second note, no
        // creation, and cancelling it deletes nothing.
        m->NeedRedraw = true;
        m->Redraw();
        // The dialog hook reads answer by reference, so this makes the second dialog cancel.
        answer = TGeovantEvents::DialogCancelled;
        play(*m, QStringLiteral("L 50,60"));
        EXPECT_EQ(dialogs, 2);
        EXPECT_EQ(m->Objects().size(), 1u);
        EXPECT_EQ(c.count, 1);
        EXPECT_EQ(m->UndoRecords().size(), 1u);
        break;
    }
}

TEST(PlaceTools, ARasterIsPlacedFromItsFile)
{
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A bitmap's size counts in millimetres of its resolution: here a pixel each.
    picture.setDotsPerMeterX(1000);
    picture.setDotsPerMeterY(1000);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    struct Case {
        const char* what;
        QString file;
        int format; // -1: nothing placed
    };
    const Case cases[] = {
        {"a bitmap", write(QStringLiteral("plan.bmp"), encoded("BMP")), 0},
        {"a JPEG named .jpeg", write(QStringLiteral("plan.jpeg"), encoded("JPG")), 1},
        {"no picture", write(QStringLiteral("notes.bmp"), "not a picture"), -1},
        {"no such file", dir.filePath(QStringLiteral("gone.bmp")), -1},
        {"the dialog cancelled", QString(), -1},
    };
    for (const Case& c : cases) {
        Created created;
        auto m = placeMap(iBitmap, created);
        MessageRecorder messages;
        // ChooseFile replaces the file dialog, answering with this case's path.
        dynamic_cast<TRasterInstrument&>(m->CurrentInstrument()).ChooseFile = [&] { return c.file; };
        // The click places the raster. The later move to (200, 200) must not change its size.
        play(*m, QStringLiteral("L 20,10; M 200,200"));
        if (c.format < 0) {
            EXPECT_TRUE(m->Objects().empty()) << c.what;
            EXPECT_EQ(created.count, 0) << c.what;
            EXPECT_TRUE(m->UndoRecords().empty()) << c.what;
            EXPECT_EQ(messages.messages.size(), c.file.isEmpty() ? 0u : 1u) << c.what;
            continue;
        }
        ASSERT_EQ(m->Objects().size(), 1u) << c.what;
        TZybMapRaster raster;
        ASSERT_TRUE(GetObjectRaster(m->Objects()[0], raster)) << c.what;
        EXPECT_EQ(raster.Format, c.format) << c.what;
        // In its own size from the press; the pointer does not size it.
        EXPECT_EQ(raster.Corners[0], (TZybMapPoint{20, 10})) << c.what;
        EXPECT_EQ(raster.Corners[2], (TZybMapPoint{60, 40})) << c.what;
        EXPECT_EQ(created.count, 1) << c.what;
        EXPECT_EQ(created.kind, cBitmap) << c.what;
        ASSERT_EQ(m->UndoRecords().size(), 1u) << c.what;
        EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Added) << c.what;
        EXPECT_TRUE(messages.messages.empty()) << c.what;
    }
}

TEST(PlaceTools, EditingOffPlacesNothing)
{
    for (TInstrument instrument : {iText, iZametka, iBitmap}) {
        Created c;
        auto m = placeMap(instrument, c);
        // With editing off, none of the three tools opens a dialog or places anything.
        m->Options.SetmpEdit(false);
        int dialogs = 0;
        m->ExecuteTextDialog = [&](TGeovant&) { ++dialogs; };
        // The comma operator counts the call and then returns DialogRecorded.
        m->ExecuteNoteDialog = [&](TGeovant&) { return ++dialogs, TGeovantEvents::DialogRecorded; };
        if (instrument == iBitmap)
            dynamic_cast<TRasterInstrument&>(m->CurrentInstrument()).ChooseFile = [&] { return ++dialogs, QString(); };
        play(*m, QStringLiteral("L 30,30"));
        EXPECT_TRUE(m->Objects().empty()) << instrument;
        EXPECT_EQ(dialogs, 0) << instrument;
    }
}

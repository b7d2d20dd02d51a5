/*
 * Places a raster read from a chosen file at the press: read the bytes, build the raster, then
 * append, post and record its creation for undo, repainting after. The map is checked for survival
 * after the dialog and after the after-create handler, since either may outlive it.
 */
#include "map/tools/RasterInstrument.h"

#include "map/control/Geovant.h"
#include "map/ObjectEdit.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

TRasterInstrument::TRasterInstrument(TGeovant& map) : TMapInstrument(map)
{
    ChooseFile = [this] {
        // File names are case-sensitive here: both spellings of each extension.
        return QFileDialog::getOpenFileName(&Map, QStringLiteral("Загрузить растр из файла"), QString(),
                                            QStringLiteral("Bitmaps (*.bmp *.BMP);;JPEG (*.jpg *.JPG)"));
    };
}

void TRasterInstrument::MouseDown(TMouseButton button, TShiftState)
{
    if (button != mbLeft || !Map.Options.mpEdit() || !ChooseFile)
        return;
    const QPointer<TGeovant> map(&Map);
    const TSinglePoint at = Map.PressMapPos();
    // getOpenFileName runs a modal loop, so the map may be gone on return.
    const QString fileName = ChooseFile();
    if (!map)
        return;
    // The dialog took the release of the press.
    Map.StateMouseDown = false;
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    TZybMapRaster raster;
    // A failed open also leaves file.error() set, so one test covers open, read and decode
    // failures.
    if (file.error() != QFileDevice::NoError || !RasterFromFileBytes(fileName, bytes, at.X, at.Y, raster)) {
        qCWarning(lcMap) << "raster not placed:" << fileName << file.errorString();
        platform::showMessage(QStringLiteral("Не удалось загрузить растр из файла ") +
                                  QFileInfo(fileName).fileName(),
                              platform::MessageIcon::Error);
        return;
    }
    Map.AppendObject();
    Map.SetRaster(raster);
    Map.PostObject();
    // Taken before DoAfterCreateObject so the undo record names the posted raster.
    const int index = Map.BufferIndex;
    Map.DoAfterCreateObject();
    if (!map)
        return;
    Map.UndoArmed = true;
    Map.PushUndo(index, TOperationUndo::Added);
    Map.UndoArmed = false;
    Map.NeedRedraw = true;
    Map.Redraw();
    Map.update();
}

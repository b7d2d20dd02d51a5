#pragma once
// Placing a raster picture (iBitmap). A left press asks for a BMP or JPEG
// file; its picture is placed with its top left corner at the press in its
// own size, posted, and its creation recorded at once. A file that cannot be
// read, or that holds no picture of its kind, places nothing.
#include "map/tools/Instrument.h"

#include <QString>

#include <functional>

class TRasterInstrument : public TMapInstrument {
public:
    explicit TRasterInstrument(TGeovant& map);

    void MouseDown(TMouseButton button, TShiftState shift) override;

    // The file to place, or empty: by default the open dialog "Загрузить
    // растр из файла".
    std::function<QString()> ChooseFile;
};

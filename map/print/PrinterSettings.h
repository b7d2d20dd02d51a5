#pragma once
// The print settings a map carries for an outer print module. The map stores
// them; nothing of the map reads them while drawing.
#include "map/MapColor.h"

#include <QFont>
#include <QImage>

class QPrinter;

enum TPrintRegion : int { CurrentEkran, AllMap };
enum tScalePrint : int { S_x1, S_Current, S_Custom };

class tZybMapPrinterSettings {
public:
    int LeftMargin = 20;
    int RightMargin = 10;
    int TopMargin = 10;
    int BottomMargin = 20;
    bool Border = true;
    float BorderWidth = 0.5f;
    TColor BorderColor = clBlack;
    bool Title = true;
    QFont TitleFont{QStringLiteral("Arial Cyr"), 13};
    TColor TitleFontColor = clBlack; // a font here carries no colour
    bool ScaleBar = true;
    TColor PaperColor = clWhite;
    QImage PaperTexture; // a value copy: the setter's copy of the given picture
    bool Grid = false;
    TColor GridColor = clBlack;
    bool Mashtab = false;
    QFont MashtabFont{QStringLiteral("Arial Cyr"), 11};
    TColor MashtabFontColor = clBlack;
    TPrintRegion PrintRegion = CurrentEkran;
    tScalePrint MashtabPrint = S_Custom;
    int PageX = 0;
    int PageY = 0;
    bool NumberDom = false;
    bool ConturOnly = false;
    bool ShowDialogPrint = true;
    double PixelSize = 0.2;

    int CustomMashtab() const { return FCustomMashtab; }
    // Negative values are ignored.
    void SetCustomMashtab(int value)
    {
        if (value >= 0)
            FCustomMashtab = value;
    }
    // The margins, in millimetres (negative ones as 0), on the printer's page.
    void ApplyTo(QPrinter& printer) const;

private:
    int FCustomMashtab = 0;
};

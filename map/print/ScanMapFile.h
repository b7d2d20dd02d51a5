#pragma once
// The tile source of the raster layer: an XML index file beside the pictures
// it names, in a folder of its own data (a city folder holds "scanmap.xml"):
//
//   <ScanMap Enabled="True" LayerType="Back" AlphaBlending="255">
//     <Tile File="scan/plan.jpg" Left="-300" Top="-200" Right="4100" Bottom="3000">text</Tile>
//   </ScanMap>
//
// Each tile is a picture (any format the image readers know) stretched over
// its rectangle in map units; LayerType is "Back" (under the objects, the
// default) or "Front"; a tile with Enabled="0" is kept but not drawn.
#include "map/print/HugeBitmap.h"

#include <QString>

#include <memory>

// The index file's name in a city folder.
inline constexpr auto ScanMapFileName = "scanmap.xml";

// The layer the index file describes; null when the file is missing, is not
// an index, names no picture that can be read or names pictures that decode
// to more than 64 Mpx together. A tile whose picture lies outside the index
// file's folder, is no regular file, cannot be read, is larger than the image
// limit or has an empty or non-finite rectangle is left out (and logged).
// Tiles that name one picture share it.
std::unique_ptr<TZybHugeBitmap> LoadScanMap(const QString& indexFile);

#pragma once
// Edits of one map object record: its points, its text, note and raster
// blocks, and the geometric operations of the editing instruments (move,
// resize, rotate, local centre). They change the record's blocks in place, so
// an edit buffer that shares its blocks with a listed record changes the
// listed object too (the shape is the listed one's until the buffer is
// posted), and every loop is bounded by the block's own length.
//
// The changes are refused for a record that is locked while `lockOption` (the
// map's mpLocked) is on.
#include "map/MapObject.h"

#include <QByteArray>

#include <array>

using TZybFrameCorners = std::array<TZybMapPoint, 4>;

// Whether the record may not be changed: locked while the lock option is on.
inline bool LockedForEdit(const TZYBMapObjectMem& o, bool lockOption)
{
    return lockOption && o.Locked != 0;
}

// ---- Points (the point kinds only: polygon, line, pixel, Bezier, ellipse, Bezier fill) ----

// Point `index`; false for other kinds and for an index not in the block.
bool GetObjectPoint(const TZYBMapObjectMem& o, int index, float& X, float& Y);
// Without a block, a block of one point is made (whatever the index); with
// one, an index past the last point appends a point, otherwise point `index`
// is replaced. Size follows the block.
void SetObjectPoint(TZYBMapObjectMem& o, int index, float X, float Y, bool lockOption);
// The points from `index` on move up by one and point `index` = (X, Y); an
// index past the end appends, a negative one inserts at the start.
void InsertObjectPoint(TZYBMapObjectMem& o, int index, float X, float Y, bool lockOption);
// Removes point `index` (nothing for an index not in the block); a block left
// without points is released.
void DeleteObjectPoint(TZYBMapObjectMem& o, int index, bool lockOption);

// ---- Text (kind 3) and note (kind 7) blocks ---------------------------------------------

// The block's stored sizes: the text's bytes in code page 1251 + 22 or + 75.
qint32 TextBlockSize(const QString& text);
qint32 NoteBlockSize(const QString& text);
bool GetObjectText(const TZYBMapObjectMem& o, TZYBMapText& text);
// Stores position, angle, font choice, size and text; Size = length + 22.
void SetObjectText(TZYBMapObjectMem& o, const TZYBMapText& text, bool lockOption);
bool GetObjectZametka(const TZYBMapObjectMem& o, TZYBMapZametka& note);
// As SetObjectText for notes; library and icon names are cut to 30 characters.
void SetObjectZametka(TZYBMapObjectMem& o, const TZYBMapZametka& note, bool lockOption);

// ---- Rasters (kind 4) ---------------------------------------------------------------------

// Corners, format, transparency and the object's own image (shared, not copied).
bool GetObjectRaster(const TZYBMapObjectMem& o, TZybMapRaster& raster);
// Makes the raster block when there is none; Size = 42.
void SetObjectRaster(TZYBMapObjectMem& o, const TZybMapRaster& raster, bool lockOption);
// Corners P2, P3 and P4 from P1 and the image's natural size: a BMP (format
// 0) in pixels divided by the pixels per millimetre of its header (a
// resolution of 0 or less counts as 1 per millimetre), a JPEG (format 1) one
// map unit per pixel. False, and the raster unchanged, when the image is not
// of its format or is cut short.
bool FitRasterToImage(TZybMapRaster& raster);
// A raster of the bytes of a file: format 0 for ".BMP", 1 for ".JPG" and
// ".JPEG" (the extension compared upper-case), for another extension 0 for
// bytes that begin "BM" and 1 for bytes that begin FF D8; no transparency with
// white as the colour, P1 at (X, Y) and the other corners from the image's
// size. False for other bytes, or bytes that are not an image of their format.
bool RasterFromFileBytes(const QString& fileName, const QByteArray& bytes, float X, float Y, TZybMapRaster& raster);

// ---- Geometry of the editing instruments ------------------------------------------------------

// Moves the record: a text or note its point, a bitmap its corners, a group
// each child, other kinds every point; then the local centre and the frame.
void MoveObjectBy(TZYBMapObjectMem& o, float DX, float DY);
// Turns the record about (CX, CY) by A degrees (counter-clockwise on the
// screen): a text only when |A| >= 0.1, its point and second frame corner,
// its angle recomputed from the two; a bitmap its corners, a note its point,
// a group each child, other kinds every point; the local centre too. Returns
// whether anything turned (a small turn of a text does not).
bool RotateObjectBy(TZYBMapObjectMem& o, float A, float CX, float CY);
// Scales the record towards `pointer` by the frame handle (0 first corner,
// 1 middle of the edge to the second, 2 second corner, ... 7 middle of the
// last edge) of `frame`: the anchor is the frame point opposite the handle;
// along an axis the handle moves (corners both, edge middles one) the factor
// is |anchor - pointer| / |anchor - handle point| (a zero denominator counts
// as 1), and every point, the local centre and the frame corners go to
// anchor + (value - anchor) x factor. With keepRatio a corner handle takes the
// smaller factor for both axes.
void ResizeObjectTo(const TZybFrameCorners& frame, TZYBMapObjectMem& o, bool keepRatio, int handle,
                    TZybMapPoint pointer);
// The point of frame handle 0..7 (corners at even numbers, edge middles between).
TZybMapPoint FrameHandlePoint(const TZybFrameCorners& frame, int handle);
// Texts and notes: the first frame corner; other objects the frame's centre.
void ReinitObjectCentre(TZYBMapObjectMem& o);

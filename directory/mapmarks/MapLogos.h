#pragma once
// The organisations' logos on a city map, put as ordinary map objects through
// the map's edit buffer: the permanent layer of pictures and notes made once
// the map is loaded, and the result logos of the organisations of the current
// result list. The base keeps which logo object stands for which organisation.
#include <QString>

class TBase;
class TDataModule1;
class TGeovant;

// The application's own icon library of the map's notes.
inline constexpr const char* MarksLibrary = "mirv-tl";
// Type codes of the logos: result logos, permanent notes, permanent pictures
// (and their callouts).
inline constexpr int ResultLogoType = 97;
inline constexpr int LogoNoteType = 98;
inline constexpr int LogoPictureType = 99;

// One row of logo_kord: the picture's corners (X1, Y1)-(X2, Y2), the callout
// from the building (X0, Y0) to the picture (X4, Y4), and the logo's row.
struct TLogoPicturePlace {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int X0 = 0, Y0 = 0, X4 = 0, Y4 = 0;
    int LogoId = 0;
};

// The permanent layer of the city whose info.db the data module is connected
// to: a picture for every row of logo_kord, a note for every row of logo_p,
// and the base's LogoIds from logo_r. Throws platform::DbError when a table
// does not read; what was put before stays.
void LoadFixedLogos(TDataModule1& dm, TBase& base, TGeovant& map);
// One logo_kord row: the picture of its logo (none without a logo row), its
// callout line and dot.
void AddLogoPicture(TDataModule1& dm, TBase& base, TGeovant& map, const TLogoPicturePlace& place);
// One logo_p row: the note of organisation `icon` at (X1, Y1), its callout to
// the building at (X0, Y0).
void AddLogoNote(TBase& base, TGeovant& map, int X1, int Y1, int X0, int Y0, int icon);

// The ids of `ids` (each followed by ";") that occur in `logoIds` too, in the
// order of `ids`, each followed by ";"; none for an empty `logoIds`.
QString FilterLogoIds(const QString& ids, const QString& logoIds);
// The result logos of the base's results that have one (logo_r).
void ShowResultLogos(TDataModule1& dm, TBase& base, TGeovant& map);
void AddResultLogo(TBase& base, TGeovant& map, int id, double X, double Y);
// Deletes the result logos, newest first, and empties ResultLogos.
void ClearLogos(TBase& base, TGeovant& map);

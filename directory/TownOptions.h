#pragma once
// One city's settings: defaults from the city's Town table, the user's own choices
// from the per-city settings file "<settings folder>/<city key>.xml".
#include <QString>

struct TOptions {
    quint8 AntiAliasing = 0;
    bool View3D = false;
    quint8 Tool = 0;
    bool MiniMap = false;
    int ToolTab = 0;
    int MapMove = 0;
    int SprPosition = 0;
    int Discont = 0;
    int KMap = 0;
    double MinScale = 0;
    double MaxScale = 0;
    int Min3D = 0;
    int MinAdr = 0;
    // The map options a city's data may carry in the optional Town columns of
    // the same names: notes (pins, logos) show from this scale up, and objects
    // of at most this many pixels each way are not drawn. The map's own values
    // when the columns are missing.
    double MinScaleIcon = 1.0;
    int ObjectView = 5;
    bool AreaFilter = false;
    int ScaleMA = 0;
    int ScaleFNT = 0;
    int ScaleSCND = 0;
    bool Tips = false;
    bool Afisha = false;
    int VerAfs = 0;
    int AfsUrl = 0;
    bool Nedv = false;
    bool Rasp = false;
    bool TVShow = false;
    int VerTV = 0;
    int VerNdv = 0;
    bool Transp = false;
    quint8 VerTrnsp = 0;
    int DTop = 0;
    int Font = 0;
    double LastSynk = 0;
    int Help = 0;
    double P1 = 0;
    double P2 = 0;
    double M1 = 0;
    QString Town;
    QString TownName;
    QString PhoneKode;
    QString DataDate;
    QString WWW;
    QString Email;
    int FixedColor = 15915452; // always 0xF2D9BC
    int CC = 0;
    int CC2 = 0;
    int CE = 0;
    int CEV = 0;
    int CO = 0;
    int CM = 0;
    int CS = 0;
};

// The map view written back with the settings.
struct TMapView {
    double XWind = 0;
    double YWind = 0;
    double Scale = 0;
};

// The settings file of a city key inside `settingsFolder`; empty when the key could
// lead outside the folder (separators, "..", control characters) or is empty.
QString TownOptionsFile(const QString& settingsFolder, const QString& townKey);

// Reads the file into `options`. False when it is missing, unreadable or a value does
// not convert; values converted before the failure keep their new values.
bool ReadTownOptionsFile(const QString& path, TOptions& options);

// Writes the settings and the map view into the file, keeping the elements it does
// not know (LastSynk). Creates the file when missing. The write is atomic.
bool WriteTownOptionsFile(const QString& path, const TOptions& options, const TMapView& view);

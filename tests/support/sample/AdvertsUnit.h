#pragma once
// The advertising of every city's info.db and what it opens: the banners over
// the directory (table banner), the two pictures of the advertising panel
// (table panel), both bitmaps drawn here for organisations of the city's own
// directory, the articles of the advertised organisations (the splash
// pictures' too) and of a share of the others (compiled help files in
// Main.File and Main.fileB), a few price lists (PDF documents in their place)
// and the city's help file (the article of the Town table's help organisation). Runs after InfoDbUnit, TownTableUnit and SplashUnit.
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace sample {

inline constexpr int BannerWidth = 312;
inline constexpr int BannerHeight = 60;
inline constexpr int PanelPictureWidth = 110;
inline constexpr int PanelPictureHeight = 56;

// The number of banners and of organisations with an article, per city.
inline constexpr int SampleBannerCount = 3;
inline constexpr int SampleArticleEvery = 20; // one organisation in so many has an article
inline constexpr int SamplePdfReports = 2;     // organisations whose article is a PDF price list

// The help file of the city `cityName`: a first page with an emblem and links
// to a page per part of the program, each linking back, in the Windows code page.
QByteArray cityHelpFile(const QString& cityName);

class AdvertsUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("adverts"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

} // namespace sample

#pragma once
// The splash table of every city's info.db: four advertising panels (PNG, the
// size of the splash window's picture frames) of local businesses from the
// city's own directory, a pharmacy, a taxi, a furniture shop and a café, in
// the order they fill the frames. Runs after InfoDbUnit, whose organisations
// the panels name and link to.
#include "tests/support/sample/SampleUnit.h"

#include <QImage>
#include <QString>

namespace sample {

// What one panel shows.
struct SplashAdvert {
    enum class Kind { Pharmacy, Taxi, Furniture, Cafe };
    Kind kind = Kind::Pharmacy;
    int idMain = 0;  // the organisation, 0 when the city has none of the kind
    QString title;   // its name as the directory lists it
    QString address; // street and house, may be empty
    QString phone;   // as dialled in the city, may be empty
};

inline constexpr int SplashPictureWidth = 260;
inline constexpr int SplashPictureHeight = 120;

QImage drawSplashAdvert(const SplashAdvert& advert);

class SplashUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("splash"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

} // namespace sample

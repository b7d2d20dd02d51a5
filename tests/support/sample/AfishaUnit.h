#pragma once
// The events guide of a city: afisha.db with a month of events around the
// sample's day (cinemas, theatres, concerts, exhibitions at the city's
// addresses, with pictures) and a week of TV programme; and the guide's
// background picture in the program folder's "afisha" folder. The region base
// has no guide.
#include "tests/support/sample/SampleUnit.h"

#include "platform/Db.h"

#include <QByteArray>
#include <QImage>

namespace sample {

class AfishaUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("Afisha"); }
    bool writeProgramFolder(const SampleRegion& region, const QString& programFolder, QString* error) override;
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// The tables of afisha.db as the guide reads them, empty.
void createAfishaTables(platform::DbConnection& db);

// A picture as the guide stores it: JPEG bytes.
QByteArray jpegBytes(const QImage& image);

// The version the sample's guides carry in their Options table.
inline constexpr int SampleAfishaVersion = 30;

} // namespace sample

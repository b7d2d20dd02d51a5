#pragma once
// The scanned plan of one sample city: an old paper plan of the town (its
// blocks, streets, parks, river and railway as the city's map has them, and
// the fields and woods beyond), drawn as a scan of yellowed, folded paper,
// kept as "scan/plan.jpg" with the tile index "scanmap.xml" that lays it
// over the map area, so that the map shows it as its raster layer.
#include "tests/support/sample/SampleUnit.h"

#include <QImage>
#include <QRectF>

namespace sample {

// Whether the city gets the scanned plan: the first city after the region base.
bool hasScanPlan(const SampleRegion& region, const SampleCity& city);

struct ScanPlan {
    QImage picture;
    QRectF mapRect; // the map units the picture covers
};

// The plan of the city's sample map.
ScanPlan drawScanPlan(const SampleRegion& region, const SampleCity& city);

class ScanPlanUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("scan plan"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

} // namespace sample

#pragma once
// The tips table "Tips" of a city's info.db. The region base has none, so that
// it shows the program's built-in tips.
#include "tests/support/sample/SampleUnit.h"

#include <QStringList>

namespace sample {

class TipsUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("Tips"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// The tips written for a city, in table order.
QStringList sampleTips(const SampleCity& city);

} // namespace sample

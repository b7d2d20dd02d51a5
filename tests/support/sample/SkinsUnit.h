#pragma once
// The Skins folder with one skin: a Qt style sheet kept as "<name>.asz".
#include "tests/support/sample/SampleUnit.h"

namespace sample {

class SkinsUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("Skins"); }
    bool writeProgramFolder(const SampleRegion& region, const QString& programFolder, QString* error) override;
};

// The style sheet the sample skin holds.
QString sampleSkinStyleSheet();

} // namespace sample

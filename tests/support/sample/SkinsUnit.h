#pragma once
// The Skins folder with two skins, each a Qt style sheet kept as "<name>.asz":
// the region's own (the one Options.xml names) and a second one to choose.
#include "tests/support/sample/SampleUnit.h"

namespace sample {

class SkinsUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("Skins"); }
    bool writeProgramFolder(const SampleRegion& region, const QString& programFolder, QString* error) override;
};

// The style sheet the sample skin holds.
QString sampleSkinStyleSheet();

// The second skin, a cool blue one.
inline const QString SampleSecondSkinName = QStringLiteral("Зима");
QString sampleSecondSkinStyleSheet();

} // namespace sample

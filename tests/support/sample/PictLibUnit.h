#pragma once
// The city's own icon library "pict.lib" (library "city"), which the notes of the
// sample map use.
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>
#include <QImage>

namespace sample {

class PictLibUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("PictLib"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// The 32 x 32 picture of one icon of the library, on its transparent colour.
QImage samplePictLibIcon(const QString& iconName);
// The whole library as pict.lib holds it.
QByteArray samplePictLibBytes();

} // namespace sample

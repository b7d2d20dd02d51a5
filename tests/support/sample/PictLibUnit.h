#pragma once
// The city's own icon library "pict.lib" (library "mirv-tl"): the icons of the
// sample map's notes and those of the pins the program puts on the map (the
// real-estate offers).
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>
#include <QImage>

namespace sample {

class PictLibUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("PictLib"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// The library name the sample map's notes and the program's pins name.
inline constexpr const char* SamplePictLibName = "mirv-tl";

// The 32 x 32 picture of one icon of the library, on its transparent colour.
QImage samplePictLibIcon(const QString& iconName);
// The whole library as pict.lib holds it.
QByteArray samplePictLibBytes();

} // namespace sample

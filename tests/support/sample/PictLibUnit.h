#pragma once
// The city's icon library "pict.lib", the program's own library "mirv-tl": the
// icons of the sample map's notes and stop platforms, the map pins of a result
// list, of a route's stops (by its kind of transport) and of the real-estate
// offers, and the logo icon "logo_" + id of every organisation whose logo
// info.db shows as a note (read from the info.db written before).
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace sample {

class PictLibUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("PictLib"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// An organisation whose logo note needs its icon.
struct SampleLogoIcon {
    int idMain = 0;
    QString brand;
};

// The 32 x 32 picture of one icon of the library, on its transparent colour.
QImage samplePictLibIcon(const QString& iconName);
// The whole library as pict.lib holds it, with the logo icons of `logos`.
QByteArray samplePictLibBytes(const std::vector<SampleLogoIcon>& logos = {});

} // namespace sample

#pragma once
// The scrambled descriptor info.dat of every city.
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>

namespace sample {

class InfoDatUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("info.dat"); }
    bool writeCity(const SampleRegion&, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// The plain seven-field line of a city.
QString infoDatLine(const SampleCity& city);
// The file: the scrambled line and CR LF; empty when the scrambled bytes would hold a
// line break, which would cut the line when it is read back.
QByteArray infoDatFile(const QString& plainLine);

} // namespace sample

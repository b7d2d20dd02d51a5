/*
 * Writes a city's info.dat: one descriptor line with seven '*'-separated fields, scrambled by
 * ScrambledCityInfoLine and ended with CRLF. QSaveFile keeps a failed write from leaving a partial
 * file.
 */
#include "tests/support/sample/InfoDatUnit.h"

#include "directory/descriptor/CityInfo.h"

#include <QDir>
#include <QSaveFile>

namespace sample {

// Fields in order: year, month, name, text, index, latitude and longitude, each coordinate with
// four decimals.
QString infoDatLine(const SampleCity& city)
{
    // The two numbers are written with '.', which the readers accept in any locale.
    return QStringLiteral("%1*%2*%3*%4*%5*%6*%7")
        .arg(city.year)
        .arg(city.month)
        .arg(city.name, city.text)
        .arg(city.index)
        .arg(QString::number(city.latitude, 'f', 4), QString::number(city.longitude, 'f', 4));
}

QByteArray infoDatFile(const QString& plainLine)
{
    const QByteArray scrambled = ScrambledCityInfoLine(plainLine);
    // A scrambled CR or LF would split the one-line file. The empty result tells writeCity to
    // refuse the city.
    if (scrambled.contains('\r') || scrambled.contains('\n'))
        return {};
    return scrambled + "\r\n";
}

bool InfoDatUnit::writeCity(const SampleRegion&, const SampleCity& city, const QString& cityFolder, QString* error)
{
    const QByteArray content = infoDatFile(infoDatLine(city));
    if (content.isEmpty()) {
        if (error)
            *error = QStringLiteral("the descriptor of %1 scrambles to a line break").arg(city.name);
        return false;
    }
    QSaveFile file(QDir(cityFolder).filePath(QStringLiteral("info.dat")));
    // A short write or a failed commit counts as failure, like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

} // namespace sample

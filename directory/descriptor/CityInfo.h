#pragma once
// info.dat: the scrambled one-line descriptor every city folder carries.
#include <QByteArray>
#include <QString>
#include <optional>

// The last line of a text file as the line reader sees it: CR, LF and CR LF all end
// a line, and a final line break does not make an empty last line.
QByteArray LastTextLine(const QByteArray& content);

// What the main program takes from the descriptor.
struct TCityInfo {
    int Year = 0;
    int Month = 0;
    QString Name;
    QString Remainder; // fields 4 onward, unparsed
};

// What the updater takes from it; the text field and the numbers are read and not used.
struct TCityInfoFull {
    int Year = 0;
    int Month = 0;
    QString Name;
    QString Text;
    int Index = -1;
    double Number1 = 0;
    double Number2 = 0;
};

// Parse an unscrambled line; nullopt when the year or month is not a number.
std::optional<TCityInfo> ParseCityInfo(const QByteArray& plainLine);
// nullopt also when field 5 or 6 is not a number and a further field follows it.
std::optional<TCityInfoFull> ParseCityInfoFull(const QByteArray& plainLine);

// Read a file: last line, unscramble with the shared key, parse. nullopt when the
// file cannot be read or does not parse.
std::optional<TCityInfo> ReadCityInfo(const QString& path);
std::optional<TCityInfoFull> ReadCityInfoFull(const QString& path);

// The scrambled line for a descriptor (used by the sample generator and the tests).
QByteArray ScrambledCityInfoLine(const QString& plainLine);

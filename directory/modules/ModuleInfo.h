#pragma once
// The module description the update server keeps for every city: an INI text
// "<update key>.upd" with a section per module ("Afisha" for the events guide
// and the TV programme, "Nedv" for real estate) holding the offered version
// `Ver`, the archive's size in bytes `Size`, the archive's path `File` and the
// path whose answer gives the size for the progress gauge `FileNew`.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The modules a city updates by itself, numbered as the callers pass them.
enum class TModuleKind : quint8 {
    Afisha = 0,   // the events guide
    Nedv = 1,     // real estate
    AfishaTV = 2, // the TV programme with the events guide
};

// An INI text as the system's descriptions are written: "[Section]" lines and
// "Key=Value" lines, sections and keys compared ignoring letter case, values
// trimmed, the first of repeated sections or keys counting. Lines that are
// neither (comments after ";", garbage) are passed over.
class TIniText {
public:
    // UTF-8 when the text is valid UTF-8 (a byte order mark is dropped),
    // Windows-1251 otherwise.
    static TIniText parse(const QByteArray& bytes);

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A decimal integer (optional sign) that fits 32 bits; `fallback` otherwise.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // A finite decimal number with "." or "," as its decimal separator, no group
    // separators, an exponent allowed; `fallback` otherwise.
    double readFloat(const QString& section, const QString& key, double fallback) const;

private:
    QHash<QString, QHash<QString, QString>> FSections; // folded names
};

// What the description offers for one module.
struct TModuleUpdateInfo {
    int Ver = -1;    // -1: nothing offered
    float Size = 0;  // bytes; a negative number reads as 0
    QString File;
    QString FileNew;
};

// The section a kind reads: "Afisha" for 0 and 2, "Nedv" for 1.
QString ModuleSection(TModuleKind kind);
TModuleUpdateInfo ReadModuleUpdateInfo(const TIniText& ini, TModuleKind kind);

// The size as the dialog shows it: bytes / 1024 rounded to the nearest whole
// number (halves to even) and " кб".
QString ModuleSizeKb(float size);
// The size in bytes as text that reads back to the same number, never in
// exponent form: "1048576", "1536.5".
QString ModuleSizeText(float size);
// That text read back (either decimal separator); none when it is no number.
std::optional<double> ReadModuleSize(const QString& text);

#pragma once
// Options.xml as the main program writes it, for tests that start the program with
// remembered tabs, a skin or a stored user id.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct OptionsTab {
    QString name;
    std::optional<QString> active; // the Active attribute as written; none when absent
};

struct OptionsFixture {
    std::optional<QString> userId;       // plain; written scrambled. None: no User element
    std::optional<QString> skinName;
    std::optional<QString> saveLastLoad; // None: no SaveLastLoad element
    std::optional<QString> lastUpdate;
    std::vector<OptionsTab> tabs;
};

// The stored form of a user id: its scrambled code page 1251 bytes as characters.
QString scrambledUserIdText(const QString& plainId);
QByteArray optionsXml(const OptionsFixture& options);
// Writes `content` to <appData>/<edition folder>/<fileName>.
bool writeOptionsFile(const QString& appData, const QByteArray& content, const QString& folder = QStringLiteral("mirv-tl"),
                      const QString& fileName = QStringLiteral("Options.xml"));

/*
 * Builds an Options document from the fixture's optional fields, leaving out each element whose
 * field is absent, and writes the bytes under an app-data folder. The user id is scrambled as code
 * page 1251 bytes and then mapped back to characters.
 */
#include "tests/support/OptionsXmlFixture.h"

#include "directory/descriptor/Scrambler.h"
#include "platform/Cp1251.h"
#include "platform/Xml.h"

#include <QDir>
#include <QFile>

QString scrambledUserIdText(const QString& plainId)
{
    QByteArray bytes = platform::toCp1251(plainId);
    ScrambleText(bytes, ScrambleKey(), false);
    return platform::fromCp1251(bytes);
}

QByteArray optionsXml(const OptionsFixture& o)
{
    platform::xml::Document doc;
    doc.root.name = QStringLiteral("Options");
    if (o.userId)
        doc.root.addChild(QStringLiteral("User")).addChild(QStringLiteral("UserId"), scrambledUserIdText(*o.userId));
    // One Programm element holds both settings, and it is made only when at least one of them is
    // present.
    if (o.skinName || o.saveLastLoad) {
        auto& programm = doc.root.addChild(QStringLiteral("Programm"));
        if (o.skinName)
            programm.addChild(QStringLiteral("SkinName"), *o.skinName);
        if (o.saveLastLoad)
            programm.addChild(QStringLiteral("SaveLastLoad"), *o.saveLastLoad);
    }
    if (!o.tabs.empty()) {
        auto& tabs = doc.root.addChild(QStringLiteral("TownTabs"));
        for (const OptionsTab& t : o.tabs) {
            auto& tab = tabs.addChild(QStringLiteral("tab"), t.name);
            // A tab with no active value gets no Active attribute at all.
            if (t.active)
                tab.setAttribute(QStringLiteral("Active"), *t.active);
        }
    }
    if (o.lastUpdate)
        doc.root.addChild(QStringLiteral("LastUpdate"), *o.lastUpdate);
    return doc.serialize();
}

bool writeOptionsFile(const QString& appData, const QByteArray& content, const QString& folder, const QString& fileName)
{
    const QDir dir(appData);
    // mkpath also succeeds when the folder already exists. A write shorter than the content counts
    // as a failure.
    if (!dir.mkpath(folder))
        return false;
    QFile f(dir.filePath(folder + u'/' + fileName));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

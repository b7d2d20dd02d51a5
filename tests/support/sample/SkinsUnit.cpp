/*
 * Writes two skins into the program folder's Skins subfolder: the region's own, named by
 * region.skinName, and the second skin. Each is a Qt style sheet saved as UTF-8 text in
 * "<name>.asz". The two sheets style the same widgets with the same paddings, borders and radii
 * and differ only in their colours.
 */
#include "tests/support/sample/SkinsUnit.h"

#include <QDir>
#include <QSaveFile>

namespace sample {

QString sampleSkinStyleSheet()
{
    return QStringLiteral(
        "QMainWindow, QDialog { background-color: #f4ead8; }\n"
        "QTabBar::tab { background: #e3c9a0; border: 1px solid #a07040; padding: 3px 12px; }\n"
        "QTabBar::tab:selected { background: #f8e2bd; font-weight: bold; }\n"
        "QPushButton { background: #e8cfa4; border: 1px solid #a07040; border-radius: 3px; padding: 3px 10px; }\n"
        "QPushButton:hover { background: #f2ddb8; }\n"
        "QLineEdit { background: #fffaf0; border: 1px solid #b08050; }\n");
}

QString sampleSecondSkinStyleSheet()
{
    return QStringLiteral(
        "QMainWindow, QDialog { background-color: #e6eef7; }\n"
        "QTabBar::tab { background: #c4d6ea; border: 1px solid #5a7fa8; padding: 3px 12px; }\n"
        "QTabBar::tab:selected { background: #dde9f6; font-weight: bold; }\n"
        "QPushButton { background: #cfdef0; border: 1px solid #5a7fa8; border-radius: 3px; padding: 3px 10px; }\n"
        "QPushButton:hover { background: #e2ecf8; }\n"
        "QLineEdit { background: #f7fbff; border: 1px solid #6d8fb5; }\n");
}

bool SkinsUnit::writeProgramFolder(const SampleRegion& region, const QString& programFolder, QString* error)
{
    const QDir dir(programFolder);
    // mkpath also succeeds when Skins already exists.
    if (!dir.mkpath(QStringLiteral("Skins"))) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(dir.filePath(QStringLiteral("Skins")));
        return false;
    }
    // If region.skinName equals SampleSecondSkinName, the second entry overwrites the first file.
    const std::pair<QString, QString> skins[] = {{region.skinName, sampleSkinStyleSheet()},
                                                 {SampleSecondSkinName, sampleSecondSkinStyleSheet()}};
    for (const auto& [name, sheet] : skins) {
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
        // in place.
        QSaveFile file(dir.filePath(QStringLiteral("Skins/%1.asz").arg(name)));
        const QByteArray content = sheet.toUtf8();
        // A short write counts as a failure, and the first failure stops the loop before the next
        // skin.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    return true;
}

} // namespace sample

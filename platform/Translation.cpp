/*
 * Installs Qt's Russian qtbase translation from Qt's translations folder into the application;
 * only a widget application also gets the Russian file dialog columns.
 */
#include "platform/Translation.h"

#include "platform/Log.h"
#include "platform/RussianFileDialogs.h"

#include <QApplication>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool installRussianQtTranslation(QCoreApplication& app)
{
    // What the translation does not cover, the file dialogs' columns.
    if (auto* widgets = qobject_cast<QApplication*>(&app))
        russianFileDialogs(*widgets);
    // Parented to app, so it lives as long as the application; on failure it is deleted at once
    // instead of lingering unused.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)
        || !QCoreApplication::installTranslator(translator)) {
        qCWarning(lcPlatform) << "Qt's Russian translation is not in" << folder;
        delete translator;
        return false;
    }
    return true;
}

} // namespace platform

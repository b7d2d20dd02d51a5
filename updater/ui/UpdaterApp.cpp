#include "updater/ui/UpdaterApp.h"

#include "platform/Dialogs.h"
#include "platform/Proc.h"
#include "platform/Translation.h"
#include "updater/core/SingleInstance.h"
#include "updater/ui/CommandLine.h"
#include "updater/ui/SessionEnd.h"
#include "updater/ui/UpdateForm.h"

#include <QApplication>
#include <QSystemTrayIcon>

#ifndef MIRVTL_PROGRAM_NAME
#define MIRVTL_PROGRAM_NAME "Мирв-ТЛ"
#endif

int RunUpdater(int argc, char** argv)
{
    const QString programName = QString::fromUtf8(MIRVTL_PROGRAM_NAME);
    if (WantsCommandLine(argc, argv))
        return RunCommandLine(argc, argv, programName);

    QApplication app(argc, argv);
    platform::installRussianQtTranslation(app);
    // Its message boxes carry the product's name, not the file's.
    platform::setProgramTitle(programName);
    // The program lives in the tray: a closed dialog with the window hidden must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Started by the main program on its own, not by the user: it shows itself
    // without taking the keyboard.
    const bool asked = !QCoreApplication::arguments().contains(QString::fromLatin1(platform::UpdaterByItselfOption));
    // Before any window, tray icon or request: a second copy only hands over and ends.
    TSingleInstance guard(UpdaterInstanceName(programName));
    if (!guard.Acquire()) {
        guard.ActivateFirst(asked);
        return 0;
    }

    TUpdater updater(programName);
    Tupdateform form(updater, QSystemTrayIcon::isSystemTrayAvailable());
    form.StartedByUser = asked;
    // A notification area may come after the updater (a desktop's autostart
    // starts both at about the same time): it is watched for.
    form.TrayProbe = &QSystemTrayIcon::isSystemTrayAvailable;
    QObject::connect(&guard, &TSingleInstance::Activated, &form, &Tupdateform::Activate);
    const TSessionEnd sessionEnd([&form] { form.RequestClose(false); });
    form.Start();
    return app.exec();
}

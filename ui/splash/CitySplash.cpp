#include "ui/splash/CitySplash.h"

#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/ServerRequests.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "ui/splash/SplashForm.h"

#include <QProgressBar>
#include <QWidget>

#include <algorithm>

TCitySplash::TCitySplash(QWidget& window, TWorld& world) : window_(window), world_(world) {}

bool TCitySplash::AnyShown() const
{
    return std::any_of(world_.Towns.begin(), world_.Towns.end(),
                       [](const auto& town) { return town->Splash && town->Splash->isVisible(); });
}

void TCitySplash::ShowSplash(TTown& town, const TSplashTexts& texts)
{
    // A city opened again gets a new splash; the one it had goes.
    delete town.Splash.data();
    auto* splash = new TSplash(town, texts, DataModule1 ? &DataModule1->TblSplash : nullptr,
                               DataModule1 ? &DataModule1->QAdr : nullptr, &window_);
    // A window of its own (a child would be disabled with the main window),
    // freed with the main window at the latest.
    QObject::connect(&window_, &QObject::destroyed, splash, [splash] { delete splash; });
    // Queued: the splash is hidden by then and the window has the keyboard.
    QObject::connect(splash, &TSplash::Closed, &window_, [this] { SplashClosed(); }, Qt::QueuedConnection);
    town.Splash = splash;
    window_.setEnabled(false);
    splash->sProgressBar1->setRange(-10, 105);
    splash->sProgressBar1->setValue(-10);
    splash->sProgressBar1->show();
    splash->show();
    splash->repaint();
}

void TCitySplash::StartUpdaterWhenPassed()
{
    updaterWaits_ = true;
    if (!AnyShown())
        SplashClosed();
}

void TCitySplash::SplashClosed()
{
    if (!updaterWaits_ || AnyShown())
        return;
    updaterWaits_ = false;
    RunUpdater(TUpdaterStart::ByItself);
}

void TCitySplash::SplashProgress(TTown& town, int position)
{
    if (auto* splash = qobject_cast<TSplash*>(town.Splash.data()))
        splash->sProgressBar1->setValue(position);
}

void TCitySplash::SplashLoaded(TTown& town)
{
    if (auto* splash = qobject_cast<TSplash*>(town.Splash.data()); splash && splash->isVisible())
        splash->LoadingDone();
    else
        window_.setEnabled(true);
}

void TCitySplash::Geovant1Progress(TGeovant& sender, int position)
{
    // The map that reports is the one loading; its city becomes current only
    // once it has opened.
    RunStep(18, [&] {
        for (const auto& town : world_.Towns)
            if (town->Map == &sender)
                SplashProgress(*town, position);
    });
}

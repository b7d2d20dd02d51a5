#pragma once
// The window's side of the splash of an opening city: each city opened in full
// gets a new splash, which keeps the window disabled until the user passes it;
// the city's loading progress shows on it.
#include "directory/CityWindow.h"

class QWidget;
class TGeovant;
class TTown;
class TWorld;

class TCitySplash {
public:
    TCitySplash(QWidget& window, TWorld& world);

    // A new splash for `town` (the one it had goes); the window is disabled.
    void ShowSplash(TTown& town, const TSplashTexts& texts);
    // The city's loading progress on its splash, -10..105; no splash, nothing.
    void SplashProgress(TTown& town, int position);
    // Loading is over: the splash waits for "Далее". Without a splash the
    // window is enabled at once.
    void SplashLoaded(TTown& town);
    // A map's loading progress (percent) goes to the splash of the city whose
    // map it is; a failure is diagnostic 18.
    void Geovant1Progress(TGeovant& sender, int position);
    // Whether the splash of any city is up.
    bool AnyShown() const;
    // The server has newer data: the updater is started by itself once no
    // splash is up, after the window has taken the keyboard, so that it
    // never stands over a splash nor takes a key meant for it.
    void StartUpdaterWhenPassed();

private:
    // A splash went: the updater waiting for it starts when none is left.
    void SplashClosed();

    QWidget& window_;
    TWorld& world_;
    bool updaterWaits_ = false;
};

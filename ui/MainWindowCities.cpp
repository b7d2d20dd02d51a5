// The window's side of opening and switching cities: the tabs, the module
// tabs and menu entries of the current city, and the splash of an opening city.
#include "ui/MainWindow.h"

#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "ui/SplashForm.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

int TForm1::PageCount() const
{
    return spcTowns->count();
}

int TForm1::PageIndex(const QWidget* page) const
{
    return page ? spcTowns->indexOf(const_cast<QWidget*>(page)) : -1;
}

QString TForm1::PageCaption(int index) const
{
    return spcTowns->tabText(index);
}

QWidget* TForm1::AddPage(const QString& caption, bool hideCloseButton)
{
    return TownPage(AddTownPage(caption, hideCloseButton));
}

void TForm1::SetPageCaption(QWidget* page, const QString& caption)
{
    if (const int i = PageIndex(page); i >= 0) {
        spcTowns->setTabText(i, caption);
        spcTowns->setTabToolTip(i, caption);
    }
}

QWidget* TForm1::CurrentPage() const
{
    return spcTowns->currentWidget();
}

void TForm1::SetCurrentPage(QWidget* page)
{
    if (PageIndex(page) >= 0)
        spcTowns->setCurrentWidget(page);
}

void TForm1::SetTownsEnabled(bool enabled)
{
    spcTowns->setEnabled(enabled);
    // The window starts disabled; once the first city is through (opened or
    // failed), the user can reach the city menu, unless a splash still waits
    // for "Далее".
    const bool splashUp = std::any_of(world_.Towns.begin(), world_.Towns.end(),
                                      [](const auto& town) { return town->Splash && town->Splash->isVisible(); });
    if (enabled && !splashUp)
        setEnabled(true);
}

void TForm1::SetBannerTimer(bool running)
{
    if (running)
        BannerTimer->start();
    else
        BannerTimer->stop();
}

void TForm1::SetCaption(const QString& caption)
{
    // Set directly: the application display name would add a suffix to it.
    setWindowTitle(caption);
}

void TForm1::ShowTownPanel(bool show)
{
    if (show) {
        ShowTownList();
        sTownPanel->show();
        sTownPanel->raise();
        ArrangePanels();
    } else {
        sTownPanel->hide();
    }
}

void TForm1::ShowModuleTabs(const TCityModules& m)
{
    // The directory panel's tabs share its width: narrower when all three show.
    const bool transpTab = m.Transp && m.TranspVariant == 2;
    spcNavigate->setTabVisible(spcNavigate->indexOf(stsNedv), m.Nedv);
    spcNavigate->setTabVisible(spcNavigate->indexOf(stsTransp), transpTab);
    const int width = m.Nedv ? (transpTab ? 97 : 123) : (transpTab ? 135 : 123);
    spcNavigate->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(width));
    spcNavigate->setElideMode(Qt::ElideRight);
    // The transport base's page, or the page of the stops on the map.
    sPageControl1->setTabVisible(sPageControl1->indexOf(TabTransp), m.TranspVariant == 2);
    sPageControl1->setTabVisible(sPageControl1->indexOf(TabTransp1), m.TranspVariant == 1);
}

void TForm1::ShowModuleMenu(const TCityModules& m)
{
    N12->setVisible(m.Afisha);
    N13->setVisible(m.Rasp);
    if (m.Discont)
        nDiscont->setText(QStringLiteral("% Скидки %"));
    nDiscont->setVisible(m.Discont);
    if (m.TVShow)
        nTV->setText(QStringLiteral("Телепрограмма"));
    nTV->setVisible(m.TVShow);
    sbMenu->setVisible(m.Rasp || m.Afisha || m.Discont || m.TVShow);
    NedvBtn->setVisible(m.Nedv);
    sPageControl1->setTabVisible(sPageControl1->indexOf(sTabSheet3), m.Nedv);
    TranspButton->setVisible(m.Transp);
    sB3d->setChecked(m.View3D);
}

void TForm1::SetZoomButtons(bool zoomIn, bool zoomOut)
{
    sbZoomIn->setEnabled(zoomIn);
    sbZoomOut->setEnabled(zoomOut);
}

void TForm1::ShowSplash(TTown& town, const TSplashTexts& texts)
{
    // A city opened again gets a new splash; the one it had goes.
    delete town.Splash.data();
    auto* splash = new TSplash(town, texts, DataModule1 ? &DataModule1->TblSplash : nullptr,
                               DataModule1 ? &DataModule1->QAdr : nullptr, this);
    // A window of its own (a child would be disabled with this one), freed
    // with this window at the latest.
    connect(this, &QObject::destroyed, splash, [splash] { delete splash; });
    town.Splash = splash;
    setEnabled(false);
    splash->sProgressBar1->setRange(-10, 105);
    splash->sProgressBar1->setValue(-10);
    splash->sProgressBar1->show();
    splash->show();
    splash->repaint();
}

void TForm1::SplashProgress(TTown& town, int position)
{
    if (auto* splash = qobject_cast<TSplash*>(town.Splash.data()))
        splash->sProgressBar1->setValue(position);
}

void TForm1::SplashLoaded(TTown& town)
{
    if (auto* splash = qobject_cast<TSplash*>(town.Splash.data()); splash && splash->isVisible())
        splash->LoadingDone();
    else
        setEnabled(true);
}

void TForm1::Geovant1Progress(TGeovant& sender, int position)
{
    // The map that reports is the one loading; its city becomes current only
    // once it has opened.
    RunStep(18, [&] {
        for (const auto& town : world_.Towns)
            if (town->Map == &sender)
                SplashProgress(*town, position);
    });
}

#include "ui/directorypanel/DirectoryPanel.h"

#include "directory/CityWindow.h"
#include "directory/Startup.h"
#include "directory/World.h"
#include "ui/MainWindow.h"
#include "ui/widgets/FormControls.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formcontrols;

namespace {

constexpr int kCollapsedPanelHeight = 135;
constexpr int kSideColumns = 3;
constexpr int kMenuCell = 5;

} // namespace

TDirectoryPanel::TDirectoryPanel(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    sBannerPanel = panel(&window, "sBannerPanel");
    layout_ = new QVBoxLayout(sBannerPanel);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(2);

    sideButtons_ = new QGridLayout;
    sideButtons_->setSpacing(1);
    sbMenu = toolButton(sBannerPanel, "sbMenu", QStringLiteral("Расписание \\ Афиша"));
    sbMenu->setPopupMode(QToolButton::InstantPopup);
    placeSideButton(sbMenu, kMenuCell);
    layout_->addLayout(sideButtons_);

    spcNavigate = new QTabWidget(sBannerPanel);
    spcNavigate->setObjectName(QStringLiteral("spcNavigate"));
    spcNavigate->setDocumentMode(true);
    stsSprav = new QWidget;
    stsSprav->setObjectName(QStringLiteral("stsSprav"));
    stsNedv = new QWidget;
    stsNedv->setObjectName(QStringLiteral("stsNedv"));
    stsTransp = new QWidget;
    stsTransp->setObjectName(QStringLiteral("stsTransp"));
    spcNavigate->addTab(stsSprav, QStringLiteral("Организации"));
    spcNavigate->addTab(stsNedv, QStringLiteral("Недвижимость"));
    spcNavigate->addTab(stsTransp, QStringLiteral("Транспорт"));
    layout_->addWidget(spcNavigate, 1);

    sSpravBtnPanel = new QWidget(sBannerPanel);
    sSpravBtnPanel->setObjectName(QStringLiteral("sSpravBtnPanel"));
    row_ = new QHBoxLayout(sSpravBtnPanel);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(1);
    layout_->addWidget(sSpravBtnPanel);

    DDaddition = new QMenu(&window);
    DDaddition->setObjectName(QStringLiteral("DDaddition"));
    N12 = menuItem(DDaddition, "N12", QStringLiteral("Афиша города"));
    N13 = menuItem(DDaddition, "N13", QStringLiteral("Расписание транспорта"));
    nDiscont = menuItem(DDaddition, "nDiscont", QStringLiteral("Скидки с ") + ProgramName);
    nDiscont->setVisible(false);
    nTV = menuItem(DDaddition, "nTV", QStringLiteral("Телепрограмма"));
    sbMenu->setMenu(DDaddition);

    MenuTimer = new QTimer(&window);
    MenuTimer->setObjectName(QStringLiteral("MenuTimer"));
    MenuTimer->setInterval(2000);
    connect(MenuTimer, &QTimer::timeout, this, &TDirectoryPanel::MenuTimerTimer);
    MenuTimer->start();
}

// The shrunken panel overlaps its controls: the banner lies under the side
// buttons, they under the module menu's button and the result pages.
void TDirectoryPanel::AddBanner(QWidget* banner)
{
    layout_->insertWidget(0, banner);
    banner->lower();
}

void TDirectoryPanel::placeSideButton(QToolButton* button, int cell)
{
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sideButtons_->addWidget(button, cell / kSideColumns, cell % kSideColumns);
}

void TDirectoryPanel::AddSideButton(QToolButton* button)
{
    placeSideButton(button, sideButtonCount_++);
    button->stackUnder(sbMenu);
}

void TDirectoryPanel::AddRowButton(QWidget* button)
{
    row_->addWidget(button);
}

void TDirectoryPanel::AddPanelButtons()
{
    sSpeedButton5 = pushButton(sSpravBtnPanel, "sSpeedButton5", QStringLiteral("Показать"),
                               QStringLiteral("Показать панель справочника и окно поиска"));
    sSpeedButton6 = pushButton(sSpravBtnPanel, "sSpeedButton6", QStringLiteral("Скрыть"),
                               QStringLiteral("Скрыть панель справочника и окно поиска"));
    sSpeedButton5->hide();
    row_->addStretch();
    row_->addWidget(sSpeedButton5);
    row_->addWidget(sSpeedButton6);
    connect(sSpeedButton6, &QPushButton::clicked, this, &TDirectoryPanel::sSpeedButton6Click);
    connect(sSpeedButton5, &QPushButton::clicked, this, &TDirectoryPanel::sSpeedButton5Click);
}

int TDirectoryPanel::PanelHeight(int windowHeight) const
{
    // Hidden, the panel keeps its banner and buttons only.
    return hidden_ ? kCollapsedPanelHeight : std::max(windowHeight - 80, kCollapsedPanelHeight);
}

void TDirectoryPanel::sSpeedButton6Click()
{
    sSpeedButton5->show();
    for (QWidget* w : window_.Cards->ListButtons())
        w->setEnabled(false);
    rememberedHeight_ = sBannerPanel->height();
    hidden_ = true;
    sBannerPanel->resize(sBannerPanel->width(), kCollapsedPanelHeight);
    window_.Tools->HideWithPanel();
    sSpeedButton6->hide();
}

void TDirectoryPanel::sSpeedButton5Click()
{
    sSpeedButton5->hide();
    sSpeedButton6->show();
    hidden_ = false;
    window_.ArrangePanels();
    const int tab = window_.Hooks.ToolTab ? window_.Hooks.ToolTab() : -1;
    if (tab == -1)
        return;
    const TTown* town = world_.CurrentTown();
    for (QWidget* w : window_.Cards->ListButtons())
        w->setEnabled(true);
    // The side button of the tab is shown down where the panel is shown, never
    // on the region base.
    if (!(town && town->IsRegion))
        window_.Tools->ShowWithPanel(tab);
}

void TDirectoryPanel::ShowModuleTabs(const TCityModules& m)
{
    // The panel's tabs share its width: narrower when all three show.
    const bool transpTab = m.Transp && m.TranspVariant == 2;
    spcNavigate->setTabVisible(spcNavigate->indexOf(stsNedv), m.Nedv);
    spcNavigate->setTabVisible(spcNavigate->indexOf(stsTransp), transpTab);
    const int width = m.Nedv ? (transpTab ? 97 : 123) : (transpTab ? 135 : 123);
    spcNavigate->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(width));
    spcNavigate->setElideMode(Qt::ElideRight);
}

void TDirectoryPanel::ShowModuleMenu(const TCityModules& m)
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
}

void TDirectoryPanel::MenuTimerTimer()
{
    if (sAlphaImageList4.isEmpty())
        return;
    menuImage_ = menuImage_ + 1 < sAlphaImageList4.size() ? menuImage_ + 1 : 0;
    sbMenu->setIcon(sAlphaImageList4.at(menuImage_));
}

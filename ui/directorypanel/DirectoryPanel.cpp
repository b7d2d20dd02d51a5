#include "ui/directorypanel/DirectoryPanel.h"

#include "directory/CityWindow.h"
#include "directory/Startup.h"
#include "directory/World.h"
#include "ui/MainWindow.h"
#include "ui/directorypanel/ModulePictures.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/FormControls.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace formcontrols;

namespace {

// The shown panel is never lower than the folded one of the form.
constexpr int kShownPanelMinHeight = 135;
// The side buttons sit this far from the panel's edge and from each other.
constexpr int kSideMargin = 5;
constexpr int kSideGap = 3;

// The result pages' tabs share the panel's width (at least `MinWidth` each)
// and are never narrower than their captions in the running system's font,
// so that the count after "Организации" shows. When the captions with their
// padding are wider than the panel (a skin's borders and bold current tab),
// the padding beside the captions shrinks until all of them fit.
class TNavigateTabBar : public QTabBar {
public:
    explicit TNavigateTabBar(QWidget* parent) : QTabBar(parent) { setPadding(kMaxPadding); }
    int MinWidth = 123;
    int Padding() const { return padding_; }

protected:
    QSize tabSizeHint(int index) const override
    {
        const QSize own = QTabBar::tabSizeHint(index);
        // The shared width only while every caption fits in it.
        int shared = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i))
                shared += std::max(QTabBar::tabSizeHint(i).width(), MinWidth);
        return {shared <= room() ? std::max(own.width(), MinWidth) : own.width(), own.height()};
    }
    QSize minimumTabSizeHint(int index) const override { return QTabBar::tabSizeHint(index); }
    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        fitCaptions();
    }

private:
    static constexpr int kMaxPadding = 5;

    int room() const { return parentWidget() ? parentWidget()->width() : width(); }
    void setPadding(int padding)
    {
        padding_ = padding;
        setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px %1px; }").arg(padding));
    }
    // Each pixel of padding takes two of every tab's width.
    void fitCaptions()
    {
        if (fitting_)
            return;
        const QScopedValueRollback guard(fitting_, true);
        int shown = 0, total = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i)) {
                ++shown;
                total += QTabBar::tabSizeHint(i).width();
            }
        if (shown == 0)
            return;
        const int slack = room() - total;
        const int steps = slack >= 0 ? slack / (2 * shown) : -((-slack + 2 * shown - 1) / (2 * shown));
        const int wanted = std::clamp(padding_ + steps, 0, kMaxPadding);
        if (wanted != padding_)
            setPadding(wanted);
    }

    int padding_ = 0;
    bool fitting_ = false;
};

class TNavigateTabs : public QTabWidget {
public:
    explicit TNavigateTabs(QWidget* parent) : QTabWidget(parent), bar(new TNavigateTabBar(this)) { setTabBar(bar); }
    TNavigateTabBar* bar;
};

} // namespace

TDirectoryPanel::TDirectoryPanel(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    sBannerPanel = panel(&window, "sBannerPanel");
    layout_ = new QVBoxLayout(sBannerPanel);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(2);

    sideRow_ = new QWidget(sBannerPanel);
    sideRow_->setObjectName(QStringLiteral("sSideButtons"));
    sbMenu = toolButton(sideRow_, "sbMenu", QStringLiteral("Расписание \\ Афиша"));
    sbMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sbMenu->setIconSize(QSize(18, 18));
    sAlphaImageList6 = ModulePictures();
    layout_->addWidget(sideRow_);

    spcNavigate = new TNavigateTabs(sBannerPanel);
    spcNavigate->setElideMode(Qt::ElideNone);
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
    dropDownMenu(sbMenu, DDaddition);

    MenuTimer = new QTimer(&window);
    MenuTimer->setObjectName(QStringLiteral("MenuTimer"));
    MenuTimer->setInterval(2000);
    connect(MenuTimer, &QTimer::timeout, this, &TDirectoryPanel::MenuTimerTimer);
    MenuTimer->start();
}

void TDirectoryPanel::AddBanner(QWidget* banner)
{
    layout_->insertWidget(0, banner);
}

void TDirectoryPanel::AddSideButton(QToolButton* button)
{
    button->setParent(sideRow_);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sideButtons_.push_back(button);
    ArrangeSideButtons();
}

QList<QToolButton*> TDirectoryPanel::SideButtonRow() const
{
    // On the left of the map: the module menu first, then the buttons from the
    // last added (real estate) to the first (search); on the right the reverse.
    QList<QToolButton*> row{sbMenu};
    for (auto it = sideButtons_.crbegin(); it != sideButtons_.crend(); ++it)
        row.push_back(*it);
    if (reversedRow_)
        std::reverse(row.begin(), row.end());
    return row;
}

void TDirectoryPanel::SetSideButtonsReversed(bool reversed)
{
    reversedRow_ = reversed;
    ArrangeSideButtons();
}

void TDirectoryPanel::ArrangeSideButtons()
{
    // The row starts at the panel's margin; a button that would leave the
    // panel begins a second row, so that captions never overlap.
    const int room = Width - 2 * kSideMargin;
    const int startX = kSideMargin - layout_->contentsMargins().left();
    QList<QToolButton*> shown;
    std::vector<QSize> sizes;
    for (QToolButton* b : SideButtonRow())
        if (!b->isHidden()) {
            shown.push_back(b);
            sizes.push_back(b->sizeHint());
        }
    const std::vector<QRect> places = FlowRows(sizes, room, kSideGap, kSideGap);
    int bottom = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        shown[qsizetype(i)]->setGeometry(places[i].translated(startX, 0));
        bottom = std::max(bottom, places[i].bottom() + 1);
    }
    sideRow_->setFixedHeight(bottom);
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
    return hidden_ ? collapsedHeight() : std::max(windowHeight - 80, kShownPanelMinHeight);
}

int TDirectoryPanel::collapsedHeight() const
{
    // Hidden, the panel keeps its banner, the side buttons and the button row,
    // as high as they are in this system's fonts; the result pages are hidden.
    layout_->invalidate();
    return layout_->totalSizeHint().height();
}

void TDirectoryPanel::sSpeedButton6Click()
{
    sSpeedButton5->show();
    for (QWidget* w : window_.Cards->ListButtons())
        w->setEnabled(false);
    rememberedHeight_ = sBannerPanel->height();
    sSpeedButton6->hide();
    hidden_ = true;
    spcNavigate->hide();
    sBannerPanel->resize(sBannerPanel->width(), collapsedHeight());
    window_.Tools->HideWithPanel();
}

void TDirectoryPanel::sSpeedButton5Click()
{
    sSpeedButton5->hide();
    sSpeedButton6->show();
    hidden_ = false;
    spcNavigate->show();
    window_.ArrangePanels();
    const int tab = window_.Hooks.ToolTab ? window_.Hooks.ToolTab() : -1;
    if (tab == -1)
        return;
    const TTown* town = world_.CurrentTown();
    for (QWidget* w : window_.Cards->ListButtons())
        w->setEnabled(true);
    // The region base gets its side button down but not the panel.
    window_.Tools->ShowWithPanel(tab, !(town && town->IsRegion));
}

void TDirectoryPanel::ShowModuleTabs(const TCityModules& m)
{
    // The panel's tabs share its width: narrower when all three show.
    const bool transpTab = m.Transp && m.TranspVariant == 2;
    static_cast<TNavigateTabs*>(spcNavigate)->bar->MinWidth = m.Nedv ? (transpTab ? 97 : 123) : (transpTab ? 135 : 123);
    spcNavigate->setTabVisible(spcNavigate->indexOf(stsNedv), m.Nedv);
    spcNavigate->setTabVisible(spcNavigate->indexOf(stsTransp), transpTab);
    // Lays the tabs out again for the new width.
    spcNavigate->setElideMode(Qt::ElideNone);
}

int TDirectoryPanel::NavigateTabWidth() const
{
    return static_cast<const TNavigateTabs*>(spcNavigate)->bar->MinWidth;
}

void TDirectoryPanel::ShowModuleMenu(const TCityModules& m)
{
    // The full list less the pictures of the modules the city lacks, taken
    // from the end so that the indexes before stay.
    sAlphaImageList4 = sAlphaImageList6;
    if (!m.TVShow)
        sAlphaImageList4.removeAt(TVPicture);
    if (!m.Afisha)
        sAlphaImageList4.removeAt(EventsPicture);
    if (!m.Rasp)
        sAlphaImageList4.removeAt(TimetablePicture);
    if (!m.Discont)
        sAlphaImageList4.removeAt(DiscountPicture);
    menuImage_ = 0;
    sbMenu->setIcon(sAlphaImageList4.isEmpty() ? QIcon() : sAlphaImageList4.front());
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

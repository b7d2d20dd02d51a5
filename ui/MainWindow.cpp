#include "ui/MainWindow.h"

#include "directory/Startup.h"
#include "directory/World.h"
#include "platform/RichView.h"
#include "ui/PlaceholderEdit.h"
#include "ui/RVStyle1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

namespace {

// Hints stay up this long (the window's hint manager).
constexpr int kHintShowMs = 3000;
constexpr int kPanelMargin = 4;
constexpr int kTabBarHeight = 22;
constexpr int kCollapsedPanelHeight = 135;

// The form's fonts are Windows ones; each is drawn with a family this system has.
void substituteFormFonts()
{
    const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
}

} // namespace

void TForm1::BindWorld()
{
    TWorld& world = world_;
    world.Window = this;
    Hooks.LoadTown = [&world](const QString& name, bool hide) { return world.LoadTown(name, hide); };
    Hooks.TabShow = [&world](int index) { world.TabShow(index); };
    Hooks.CloseTownTab = [&world](int index) { world.CloseTownTab(index); };
    Hooks.SaveSettings = [&world] { world.SaveSettings(); };
    Hooks.ToolTab = [&world] {
        const TTown* town = world.CurrentTown();
        return town && town->Options ? town->Options->ToolTab : -1;
    };
}

TForm1::TForm1(TWorld& world, QWidget* parent) : QMainWindow(parent), RVStyle1(MakeRVStyle1()), world_(world)
{
    setObjectName(QStringLiteral("Form1"));
    substituteFormFonts();
    setWindowTitle(ProgramName);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    setFont(f);
    setMinimumSize(800, 600);
    resize(792, 566);
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
        setPalette(p);
    }
    buildTownTabs();
    buildDirectoryPanel();
    buildToolPanel();
    buildDropDowns();
    buildSearchActions();
    buildMapToolBar();
    buildAdPanel();
    buildTownPanel();
    buildMenus();
    buildEventsGuide();
    buildTimers();
    buildToolHandlers();
    buildResultEvents();
    // The panels float over the maps; the movable tool panel over the others.
    for (QWidget* w : {ToolPanel, sBannerPanel, sRecBtnPanel, sToolPanel, sTownPanel})
        w->raise();
    for (QWidget* w : {static_cast<QWidget*>(sLTopicBox), static_cast<QWidget*>(sLStreetBox),
                       static_cast<QWidget*>(sLNumberBox)})
        w->raise();
    // One filter for the whole window: the drag bar, the tab bar's mouse position
    // and the hints.
    qApp->installEventFilter(this);
    // Enabled once the first city has loaded.
    setEnabled(false);
    FormCreate();
    ArrangePanels();
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
}

QList<TPlaceholderEdit*> TForm1::SearchBoxes() const
{
    return {sEMegaFind, sETitle, sEPhone, sETopic, sEStreet, sENumber, sEWWW, sEEmail};
}

void TForm1::ArrangePanels()
{
    const QRect area = spcTowns->geometry();
    const int top = area.top() + kTabBarHeight + kPanelMargin;
    const int panelWidth = 320;
    // Hidden, the directory panel keeps its banner and buttons only.
    const int height = panelHidden_ ? kCollapsedPanelHeight : std::max(this->height() - 80, kCollapsedPanelHeight);
    sBannerPanel->setGeometry(area.left() + kPanelMargin, top, panelWidth,
                              std::min(height, area.bottom() - top - kPanelMargin));
    sToolPanel->move(sBannerPanel->geometry().right() + kPanelMargin, top);
    ToolPanel->adjustSize();
    ToolPanel->move(area.right() - ToolPanel->width() - kPanelMargin, top);
    sRecBtnPanel->adjustSize();
    sRecBtnPanel->move(area.right() - sRecBtnPanel->width() - kPanelMargin,
                       area.bottom() - sRecBtnPanel->height() - kPanelMargin);
    sTownPanel->resize(360, 300);
    sTownPanel->move(area.center() - QPoint(sTownPanel->width() / 2, sTownPanel->height() / 2));
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    LayoutTabs(spcTowns->count());
    ArrangePanels();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    if (Hooks.SaveSettings)
        Hooks.SaveSettings();
    QMainWindow::closeEvent(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    searchListEvent(watched, e);
    if (watched == spcTowns->tabBar() && e->type() == QEvent::MouseMove)
        tabMousePos_ = static_cast<QMouseEvent*>(e)->position().toPoint();
    if (watched == sDragBar1) {
        // The tool panel moves with its drag bar, inside the window.
        if (e->type() == QEvent::MouseButtonPress) {
            dragGrab_ = static_cast<QMouseEvent*>(e)->position().toPoint();
            sLTopicBox->hide();
        } else if (e->type() == QEvent::MouseMove &&
                   (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
            QPoint p = sToolPanel->mapToParent(static_cast<QMouseEvent*>(e)->position().toPoint() - dragGrab_);
            p.setX(std::clamp(p.x(), 0, std::max(0, width() - sToolPanel->width())));
            p.setY(std::clamp(p.y(), 0, std::max(0, height() - sToolPanel->height())));
            sToolPanel->move(p);
        }
    }
    // Hints of this window's controls go away after a while.
    if (e->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && !w->toolTip().isEmpty() && !qobject_cast<platform::RichView*>(w->parentWidget())) {
            auto* he = static_cast<QHelpEvent*>(e);
            QToolTip::showText(he->globalPos(), w->toolTip(), w, w->rect(), kHintShowMs);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::pressToolButton(int tab)
{
    if (QToolButton* b = sideButtonOf(sPageControl1->widget(tab)))
        b->setChecked(true);
}

void TForm1::sSpeedButton6Click()
{
    sSpeedButton5->show();
    for (QWidget* w : std::initializer_list<QWidget*>{sBHistoryBack, sBHistoryNext, SpeedButton1, SpeedButton2})
        w->setEnabled(false);
    rememberedHeight_ = sBannerPanel->height();
    panelHidden_ = true;
    sBannerPanel->resize(sBannerPanel->width(), kCollapsedPanelHeight);
    sToolPanel->hide();
    for (QToolButton* b : {ToolButton, TopicButton, TranspButton, BookmarkBtn, NedvBtn})
        b->setChecked(false);
    sSpeedButton6->hide();
}

void TForm1::sSpeedButton5Click()
{
    sSpeedButton5->hide();
    sSpeedButton6->show();
    panelHidden_ = false;
    ArrangePanels();
    const int tab = Hooks.ToolTab ? Hooks.ToolTab() : -1;
    if (tab == -1)
        return;
    const TTown* town = world_.CurrentTown();
    for (QWidget* w : std::initializer_list<QWidget*>{sBHistoryBack, sBHistoryNext, SpeedButton1, SpeedButton2})
        w->setEnabled(true);
    // The side button of the tab is shown down where the panel is shown, never
    // on the region base.
    if (!sToolPanel->isVisible() && !(town && town->IsRegion)) {
        if (QWidget* page = sPageControl1->widget(tab))
            sPageControl1->setCurrentWidget(page);
        sToolPanel->show();
        pressToolButton(tab);
    }
}

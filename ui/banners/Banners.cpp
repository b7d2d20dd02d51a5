/*
 * Builds the banner label in the directory panel and the two-place advertising panel, and turns
 * clicks on them into listing an organisation. A 5-second timer calls BannerTimerTimer, which
 * moves the window town's banner index on and paints that banner into a kept canvas. ShowPanelAds
 * fills the two places from the town's PanelAds, running placePanelAds through RunStep with step
 * 10. This object filters mouse events on the three labels: a right press on the banner turns it
 * at once, and a left release inside a label selects its organisation.
 */
#include "ui/banners/Banners.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/banners/BannerStore.h"
#include "directory/ErrorMessages.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "ui/MainWindow.h"
#include "ui/directorypanel/DirectoryPanel.h"
#include "ui/widgets/FormControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <string>

using namespace formcontrols;

TBanners::TBanners(TForm1& window, TWorld& world, TDirectoryPanel& panel) : window_(window), world_(world)
{
    BannerImage = label(panel.sBannerPanel, QString(), "BannerImage");
    BannerImage->setFixedHeight(60);
    BannerImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BannerImage->setCursor(Qt::PointingHandCursor);
    BannerImage->setFrameShape(QFrame::NoFrame);
    panel.AddBanner(BannerImage);

    sRecBtnPanel = formcontrols::panel(&window, "sRecBtnPanel");
    auto* lay = new QHBoxLayout(sRecBtnPanel);
    // With the frame, the panel is three pixels wider than its pictures.
    lay->setContentsMargins(0, 0, 1, 0);
    lay->setSpacing(0);
    ImPanel = label(sRecBtnPanel, QString(), "ImPanel");
    imPanel2 = label(sRecBtnPanel, QString(), "imPanel2");
    for (QLabel* l : {ImPanel, imPanel2}) {
        l->setCursor(Qt::PointingHandCursor);
        // Tag holds the organisation id of the picture; 0 means none, which selectOrganisation
        // ignores.
        l->setProperty("Tag", 0);
        l->hide();
        lay->addWidget(l);
        // The labels' mouse events come to eventFilter here; the banner label is filtered as well.
        l->installEventFilter(this);
    }
    BannerImage->installEventFilter(this);
    // Shown when the city has pictures for it.
    sRecBtnPanel->hide();

    // Parented to the window and not started here: SetBannerTimer or BannersLoaded starts it.
    BannerTimer = new QTimer(&window);
    BannerTimer->setObjectName(QStringLiteral("BannerTimer"));
    BannerTimer->setInterval(5000);
    connect(BannerTimer, &QTimer::timeout, this, &TBanners::BannerTimerTimer);
}

void TBanners::SetBannerTimer(bool running)
{
    if (running)
        BannerTimer->start();
    else
        BannerTimer->stop();
}

void TBanners::BannersLoaded(TTown& town)
{
    // The index is reset to -1 before NextBannerIndex is asked for the next one.
    if (town.Base)
        town.Base->BannerIndex = -1;
    // Starting restarts the 5-second wait, and the first banner is drawn at once instead of after
    // it.
    BannerTimer->start();
    BannerTimerTimer();
}

void TBanners::BannerTimerTimer()
{
    // Works for the window's town, while the clicks look at the current town.
    TTown* town = world_.WindowTown();
    if (!town || !town->Base || town->Base->BannerCount <= 0)
        return;
    TBase& base = *town->Base;
    base.BannerIndex = NextBannerIndex(base.BannerIndex, base.BannerCount);
    // An index outside the loaded pictures shows error message 21 and draws nothing.
    if (base.BannerIndex < 0 || base.BannerIndex >= static_cast<int>(base.Banners.size())) {
        ShowErrorMessage(21);
        return;
    }
    drawBanner(base.Banners[static_cast<std::size_t>(base.BannerIndex)].Picture);
}

void TBanners::drawBanner(const QImage& picture)
{
    const QSize size = BannerImage->size();
    // When the label has a new size, the canvas is rebuilt at it, the old picture copied to the
    // top left and new space filled with the window colour.
    if (FCanvas.size() != size) {
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(BannerImage->palette().color(QPalette::Window));
        QPainter(&grown).drawImage(0, 0, FCanvas);
        FCanvas = std::move(grown);
    }
    {
        QPainter p(&FCanvas);
        // The picture is cut to the label's size and not scaled; a smaller banner leaves the older
        // pixels around it.
        p.drawImage(QPoint(0, 0), picture, QRect(QPoint(0, 0), size));
    }
    BannerImage->setPixmap(QPixmap::fromImage(FCanvas));
}

void TBanners::ShowPanelAds(TTown& town)
{
    // A throw from placePanelAds reaches RunStep, which gets step number 10.
    RunStep(10, [&] { placePanelAds(town); });
}

void TBanners::placePanelAds(TTown& town)
{
    const std::vector<TBanner> none;
    const std::vector<TBanner>& ads = town.Base ? town.Base->PanelAds : none;
    // Three pixels more than the pictures, for the frame: two pictures 100 pixels wide give a
    // panel 203 wide.
    int width = 3;
    int shown = 0;
    int unshown = 0; // the organisation of a picture that cannot be shown
    QLabel* places[] = {ImPanel, imPanel2};
    for (std::size_t i = 0; i < 2; ++i) {
        QLabel* image = places[i];
        const TBanner* ad = i < ads.size() ? &ads[i] : nullptr;
        const QPixmap picture = ad ? QPixmap::fromImage(ad->Picture) : QPixmap();
        // A picture that did not load keeps the last such organisation id for the error thrown at
        // the end.
        if (ad && picture.isNull())
            unshown = ad->IdMain;
        // Another city's picture never stays: its organisation is not in this
        // directory. Nor does an empty place that a click would list.
        if (picture.isNull()) {
            image->clear();
            image->setProperty("Tag", 0);
            image->hide();
            continue;
        }
        image->setPixmap(picture);
        image->setFixedSize(picture.size());
        image->setProperty("Tag", ad->IdMain);
        image->show();
        width += image->width();
        ++shown;
    }
    // The panel shows only when at least one place holds a picture.
    sRecBtnPanel->setVisible(shown > 0);
    if (shown > 0) {
        sRecBtnPanel->adjustSize();
        sRecBtnPanel->resize(width, sRecBtnPanel->height());
    }
    // The window is arranged before any throw, so panel changes take effect even when a picture
    // failed.
    window_.ArrangePanels();
    if (unshown != 0)
        throw platform::Error("the panel picture of organisation " + std::to_string(unshown) + " holds no image");
}

void TBanners::selectOrganisation(int idMain, bool needOpen)
{
    TTown* town = world_.CurrentTown();
    TDataModule1* dm = DataModule1;
    // A zero id, a missing town, base or data module lists nothing.
    if (idMain == 0 || !town || !town->Base || !dm)
        return;
    TBase& base = *town->Base;
    try {
        // A database failure while selecting is shown naming info.db; SelectMain returning false
        // ends quietly.
        if (!base.SelectMain(idMain))
            return;
    } catch (const platform::DbError& e) {
        platform::showMessage(QStringLiteral("Организация не показана: ") + DatabaseFailureText(e, QStringLiteral("info.db")),
                              platform::MessageIcon::Error);
        return;
    }
    const platform::DbDataset& q = dm->QMain;
    // With needOpen, a query that is not open shows nothing.
    if (needOpen && !q.isOpen())
        return;
    // An empty query shows the results in mode 5; otherwise the caption takes the organisation's
    // title and mode 1 is shown.
    if (q.isEmpty()) {
        window_.ShowResults(5);
        return;
    }
    base.ResultCaption = QStringLiteral("Выбрано: ") + q.field(QStringLiteral("title")).asText();
    window_.ShowResults(1);
}

void TBanners::BannerImageClick()
{
    const TTown* town = world_.CurrentTown();
    if (!town || !town->Base)
        return;
    const TBase& base = *town->Base;
    // No banner on show, or an index past the loaded banners, gives no click.
    if (base.BannerIndex < 0 || base.BannerIndex >= static_cast<int>(base.Banners.size()))
        return;
    selectOrganisation(base.Banners[static_cast<std::size_t>(base.BannerIndex)].IdMain, false);
}

void TBanners::ImPanelClick(QLabel& image)
{
    selectOrganisation(image.property("Tag").toInt(), true);
}

bool TBanners::eventFilter(QObject* watched, QEvent* e)
{
    auto* image = qobject_cast<QLabel*>(watched);
    // Events of other objects and other event kinds go on unhandled.
    if (!image || (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease))
        return QObject::eventFilter(watched, e);
    const auto* me = static_cast<QMouseEvent*>(e);
    if (image == BannerImage && e->type() == QEvent::MouseButtonPress && me->button() == Qt::RightButton) {
        BannerTimerTimer();
        return true;
    }
    // A click is a left release still inside the label, so releasing outside cancels it; the
    // handled event is consumed.
    if (e->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton &&
        image->rect().contains(me->position().toPoint())) {
        if (image == BannerImage)
            BannerImageClick();
        else
            ImPanelClick(*image);
        return true;
    }
    return QObject::eventFilter(watched, e);
}

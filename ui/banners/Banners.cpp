#include "ui/banners/Banners.h"

#include "ui/directorypanel/DirectoryPanel.h"
#include "ui/widgets/FormControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

using namespace formcontrols;

TBanners::TBanners(QWidget& window, TDirectoryPanel& panel)
{
    BannerImage = label(panel.sBannerPanel, QString(), "BannerImage");
    BannerImage->setFixedHeight(60);
    BannerImage->setAlignment(Qt::AlignCenter);
    BannerImage->setCursor(Qt::PointingHandCursor);
    BannerImage->setFrameShape(QFrame::StyledPanel);
    panel.AddBanner(BannerImage);

    sRecBtnPanel = formcontrols::panel(&window, "sRecBtnPanel");
    auto* lay = new QHBoxLayout(sRecBtnPanel);
    lay->setContentsMargins(2, 2, 2, 2);
    ImPanel = label(sRecBtnPanel, QString(), "ImPanel");
    imPanel2 = label(sRecBtnPanel, QString(), "imPanel2");
    for (QLabel* l : {ImPanel, imPanel2}) {
        l->setFixedSize(120, 60);
        l->setCursor(Qt::PointingHandCursor);
        lay->addWidget(l);
    }
    // Shown when the city has pictures for it.
    sRecBtnPanel->hide();

    BannerTimer = new QTimer(&window);
    BannerTimer->setObjectName(QStringLiteral("BannerTimer"));
    BannerTimer->setInterval(5000);
}

void TBanners::SetBannerTimer(bool running)
{
    if (running)
        BannerTimer->start();
    else
        BannerTimer->stop();
}

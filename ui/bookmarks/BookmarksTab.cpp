#include "ui/bookmarks/BookmarksTab.h"

#include "directory/Base.h"
#include "ui/widgets/FormControls.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formcontrols;

TBookmarksTab::TBookmarksTab(QWidget& page)
{
    auto* lay = new QVBoxLayout(&page);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QHBoxLayout;
    sSpeedButton1 = toolButton(&page, "sSpeedButton1", QStringLiteral("+"), QStringLiteral("Добавить закладку"));
    sSpeedButton2 = toolButton(&page, "sSpeedButton2", QStringLiteral("✎"),
                               QStringLiteral("Редактировать название закладки"));
    sSpeedButton17 = toolButton(&page, "sSpeedButton17", QStringLiteral("−"), QStringLiteral("Удалить закладку"));
    buttons->addWidget(sSpeedButton1);
    buttons->addWidget(sSpeedButton2);
    buttons->addWidget(sSpeedButton17);
    buttons->addStretch();
    lay->addLayout(buttons);
    lbMapBookmark = listBox(&page, "lbMapBookmark");
    lay->addWidget(lbMapBookmark);
}

void TBookmarksTab::ShowBookmarks(const TBase& base)
{
    lbMapBookmark->clear();
    for (const TMapBookmark& b : base.Bookmarks) {
        auto* item = new QListWidgetItem(b.Name, lbMapBookmark);
        item->setData(Qt::UserRole, b.Id);
    }
}

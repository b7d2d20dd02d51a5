/*
 * Builds the bookmarks tab, with add, rename and delete buttons over a list, and writes bookmarks
 * into the current city's user database. Each writing action first needs userDatabase to give the
 * open user.db connection of the current city, writes through the bookmark functions, then reopens
 * TblMapBookmark in reload. Database failures are shown naming user.db and passed to
 * NoteUserFailure; askAndStore asks again for a name until a write succeeds, the dialog is
 * cancelled or the database is gone. A click on an item moves the map to the bookmark's scale and
 * origin.
 */
#include "ui/bookmarks/BookmarksTab.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/ErrorMessages.h"
#include "directory/bookmarks/MapBookmarks.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/widgets/FormControls.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formcontrols;

namespace {

const QString kPrompt = QStringLiteral("Введите название закладки:");

// The user database of the current city, when it is connected for it.
platform::DbConnection* userDatabase(TWorld& world)
{
    TDataModule1* dm = DataModule1;
    TTown* town = world.CurrentTown();
    if (!dm || !town || dm->UserTown() != town || !dm->ADOUserConnection.isOpen())
        return nullptr;
    return &dm->ADOUserConnection;
}

} // namespace

TBookmarksTab::TBookmarksTab(QWidget& page, TWorld& world) : world_(world)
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
    // The page is the connections' context, so they end with the page.
    QObject::connect(sSpeedButton1, &QToolButton::clicked, &page, [this] { AddBookmark(); });
    QObject::connect(sSpeedButton2, &QToolButton::clicked, &page, [this] { RenameBookmark(); });
    QObject::connect(sSpeedButton17, &QToolButton::clicked, &page, [this] { DeleteBookmark(); });
    QObject::connect(lbMapBookmark, &QListWidget::itemClicked, &page, [this] { lbMapBookmarkClick(); });
}

void TBookmarksTab::ShowBookmarks(const TBase& base)
{
    lbMapBookmark->clear();
    // The bookmarks of a user.db that is not read: the line says why.
    const TTown* town = world_.WindowTown();
    // The warning line appears only for the window town's own base, when its user database is
    // connected, not whole and not stopped.
    if (const TDataModule1* dm = DataModule1; dm && town && town->Base.get() == &base && dm->UserTown() == town &&
        !dm->UserVerdict().Whole() && dm->UserVerdict().Verdict != TDbVerdict::Kind::Stopped) {
        const QString why = QStringLiteral("Закладки не читаются: ") + dm->UserUnavailable(*town);
        auto* line = new QListWidgetItem(why, lbMapBookmark);
        // Only enabled, not selectable, and without an id, so selectedId gives 0 for it and the
        // buttons do nothing.
        line->setFlags(Qt::ItemIsEnabled);
        line->setToolTip(why);
    }
    for (const TMapBookmark& b : base.Bookmarks) {
        auto* item = new QListWidgetItem(b.Name, lbMapBookmark);
        // The bookmark id is kept in UserRole for selectedId.
        item->setData(Qt::UserRole, b.Id);
    }
}

int TBookmarksTab::selectedId() const
{
    const QListWidgetItem* item = lbMapBookmark->currentItem();
    // Only a selected current item counts; 0 means none, and every caller returns on it.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

void TBookmarksTab::reload()
{
    // Without a data module nothing is reopened.
    if (TDataModule1* dm = DataModule1)
        RunStep("reading the map bookmarks again", [dm] { dm->TblMapBookmark.open(); });
}

void TBookmarksTab::askAndStore(const QString& title, const QString& start,
                                const std::function<void(const QString&)>& store)
{
    // A cancelled dialog gives no name and ends the loop without writing.
    std::optional<QString> name = platform::inputText(title, kPrompt, start);
    while (name) {
        try {
            // The loop leaves after the first successful store.
            store(*name);
            break;
        } catch (const platform::DbError& e) {
            platform::showMessage(QStringLiteral("Закладка не сохранена: ") + DatabaseFailureText(e, QStringLiteral("user.db")),
                                  platform::MessageIcon::Error);
            // Damage closes the file: nothing more is written into it.
            if (DataModule1)
                DataModule1->NoteUserFailure(e);
            // When the failure left the user database unusable, the asking stops and nothing is
            // reopened.
            if (!userDatabase(world_))
                return;
            // Asked again, starting from the name just typed.
            name = platform::inputText(title, kPrompt, *name);
        }
    }
    // Reached after a successful store or a cancelled dialog.
    reload();
}

void TBookmarksTab::AddBookmark()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    platform::DbConnection* user = userDatabase(world_);
    // Without a usable user database the reason is shown, or a plain access message when there is
    // no data module.
    if (!user) {
        platform::showMessage(QStringLiteral("Закладка не сохранена: ") +
                                  (DataModule1 ? DataModule1->UserUnavailable(*town)
                                               : QStringLiteral("нет доступа к файлу user.db города ") + town->Name),
                              platform::MessageIcon::Error);
        return;
    }
    const TGeovant& map = *town->Map;
    // The proposed name comes from today's date; the map's scale and origin are read when the name
    // is stored, not when the dialog opened.
    askAndStore(QStringLiteral("Добавление закладки"), DefaultBookmarkName(Today(), Locale),
                [&](const QString& name) { InsertBookmark(*user, name, map.Scale(), map.XWind(), map.YWind()); });
}

void TBookmarksTab::RenameBookmark()
{
    const int id = selectedId();
    platform::DbConnection* user = userDatabase(world_);
    if (id == 0 || !user)
        return;
    // A rename starts from an empty name, not the bookmark's old one.
    askAndStore(QStringLiteral("Изменение названия закладки"), QString(),
                [&](const QString& name) { ::RenameBookmark(*user, id, name); });
}

void TBookmarksTab::DeleteBookmark()
{
    const int id = selectedId();
    platform::DbConnection* user = userDatabase(world_);
    if (id == 0 || !user)
        return;
    // Nothing is deleted unless the user confirms.
    if (!platform::askQuestion(QStringLiteral("Подтверждение удаления"),
                               QStringLiteral("Вы действительно хотите удалить закладку?")))
        return;
    try {
        ::DeleteBookmark(*user, id);
    } catch (const platform::DbError& e) {
        platform::showMessage(QStringLiteral("Закладка не удалена: ") + DatabaseFailureText(e, QStringLiteral("user.db")),
                              platform::MessageIcon::Error);
        if (DataModule1)
            DataModule1->NoteUserFailure(e);
    }
    // Reopened even after a failed delete.
    reload();
}

void TBookmarksTab::lbMapBookmarkClick()
{
    const int id = selectedId();
    TTown* town = world_.CurrentTown();
    // The list is searched in the current town's base; an id not found there does nothing.
    if (id == 0 || !town || !town->Base || !town->Map)
        return;
    for (const TMapBookmark& b : town->Base->Bookmarks) {
        if (b.Id != id)
            continue;
        TGeovant& map = *town->Map;
        // The scale first: setting it keeps the view's centre, which would
        // move an origin set before it.
        map.BeginUpdate();
        map.SetScale(b.Scale);
        map.SetXWind(static_cast<float>(b.XWind));
        map.SetYWind(static_cast<float>(b.YWind));
        // The changes are applied together at EndUpdate, then the map is redrawn and repainted.
        map.EndUpdate();
        map.Redraw();
        map.update();
        // The scale bar is optional and shows the map's new scale.
        if (town->ScaleBar)
            town->ScaleBar->ShowScale(static_cast<float>(map.Scale()));
        return;
    }
}

/*
 * Connects the cards' article link and the map tools' help button to handlers that open files
 * through the city's info directory, and writes the current city's results to a CSV file. Both
 * openers return silently unless the data module serves the same town, then demand the whole info
 * database before opening. Database failures become a message naming info.db; other platform
 * errors are logged and shown. Only an article that OpenArticle reports as Opened is reported,
 * with the user's id.
 */
#include "ui/articles/Articles.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"
#include "ui/MainWindow.h"

#include <QToolButton>

TArticles::TArticles(TForm1& window, TWorld& world) : world_(world)
{
    // The card callback captures this, so this object must outlive the cards' links.
    window.Cards->CardLinks.ShowArticle = [this](TTown& town, TMain& main) { ShowArticle(town, main); };
    // The window is the connection's context, so the connection ends when the window is destroyed.
    QObject::connect(window.MapTools->sSpeedButton8, &QToolButton::clicked, &window, [this] { sSpeedButton8Click(); });
}

void TArticles::ShowArticle(TTown& town, const TMain& main)
{
    TDataModule1* dm = DataModule1;
    // The article is read from the city's own directory.
    if (!dm || dm->InfoTown() != &town || main.FileName.isEmpty())
        return;
    try {
        // Inside the try, so a failure to get the whole info database is shown like any other
        // database failure.
        dm->RequireWholeInfo();
        // Any other outcome of OpenArticle is not reported to the data server.
        if (OpenArticle(town, main, dm->QAdr, Files) == TArticleOutcome::Opened)
            ReportArticle(town, main.Id, world_.UserId);
    } catch (const platform::DbError& e) {
        platform::showMessage(QStringLiteral("Статья не открылась: ") + DatabaseFailureText(e, QStringLiteral("info.db")),
                              platform::MessageIcon::Error);
    } catch (const platform::Error& e) {
        qCWarning(lcUi) << "the article of organisation" << main.Id << "cannot be opened:" << e.what();
        platform::showMessage(QString::fromUtf8(e.what()), platform::MessageIcon::Error);
    }
}

void TArticles::sSpeedButton8Click()
{
    TTown* town = world_.CurrentTown();
    TDataModule1* dm = DataModule1;
    // The help file name comes from the town's Options, so a town without them has no help; every
    // missing piece returns without a message.
    if (!town || !town->Options || !dm || dm->InfoTown() != town)
        return;
    try {
        dm->RequireWholeInfo();
        OpenHelpFile(*town, town->Options->Help, dm->QAdr, Files, QStringLiteral("Справка ") + platform::quotedName(town->Name));
    } catch (const platform::DbError& e) {
        platform::showMessage(QStringLiteral("Справка не открылась: ") + DatabaseFailureText(e, QStringLiteral("info.db")),
                              platform::MessageIcon::Error);
    } catch (const platform::Error& e) {
        qCWarning(lcUi) << "the help file cannot be opened:" << e.what();
        platform::showMessage(QString::fromUtf8(e.what()), platform::MessageIcon::Error);
    }
}

bool TArticles::SaveCurrenttoCsv(const QString& path)
{
    const TTown* town = world_.CurrentTown();
    if (!town || !town->Base)
        return false;
    // An empty path is replaced by DefaultCsvPath of the town's name, and that target is the one
    // named in the error message.
    const QString target = path.isEmpty() ? DefaultCsvPath(town->Name) : path;
    if (SaveResultsCsv(town->Base->Results, town->Name, target))
        return true;
    platform::showMessage(QStringLiteral("Не удалось записать файл ") + target, platform::MessageIcon::Error);
    return false;
}

/*
 * Wires the card menu's comment items and the copy-site item to the organisation under the mouse.
 * PrepareCardMenu runs before the menu opens and stores the organisation's id in the items' data.
 * The click handlers read that id back and look the organisation up again in the current town's
 * results. For comments they then run one user-database operation, with the dialog as the source
 * of text.
 */
#include "ui/comments/CardComments.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/ErrorMessages.h"
#include "directory/FindResult.h"
#include "directory/comments/UserComments.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "ui/MainWindow.h"
#include "ui/comments/CommentDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

namespace {

// Null when there is no current town, when the town has no loaded base, or when FindResult finds
// no organisation with this id.
TMain* resultOf(TTown* town, int id)
{
    if (!town || !town->Base)
        return nullptr;
    return FindResult(*town->Base, id);
}

} // namespace

TCardComments::TCardComments(TForm1& window, TWorld& world, TResultCardsView& cards)
    : window_(window), world_(world), cards_(cards)
{
    fComment = new TfComment(&window);
    // The window is the connection context, so these handlers stop once the window is destroyed.
    QObject::connect(cards.N4, &QAction::triggered, &window, [this] { N4Click(); });
    QObject::connect(cards.N5, &QAction::triggered, &window, [this] { N5Click(); });
    QObject::connect(cards.N8, &QAction::triggered, &window, [this] { N8Click(); });
    QObject::connect(cards.N15, &QAction::triggered, &window, [this] { N15Click(); });
    cards.CardLinks.PrepareCardMenu = [this](int id) { PrepareCardMenu(id); };
}

void TCardComments::PrepareCardMenu(int id)
{
    const TMain* main = id < 0 ? nullptr : resultOf(world_.CurrentTown(), id);
    // An organisation that is not listed hides them too: the items must not
    // keep acting on the card clicked before.
    if (!main) {
        for (QAction* a : {cards_.N15, cards_.N5, cards_.N4, cards_.N8})
            a->setVisible(false);
        return;
    }
    cards_.N15->setVisible(!main->WWW.isEmpty());
    if (!main->WWW.isEmpty())
        cards_.N15->setData(id);
    cards_.N5->setVisible(main->Commented);
    cards_.N8->setVisible(main->Commented);
    cards_.N4->setVisible(!main->Commented);
    // Set even while N4 is hidden, because Change and Delete also read the id from N4's data.
    cards_.N4->setData(id);
}

void TCardComments::N4Click()
{
    run(Operation::Add);
}

void TCardComments::N5Click()
{
    run(Operation::Change);
}

void TCardComments::N8Click()
{
    run(Operation::Delete);
}

void TCardComments::run(Operation op)
{
    TTown* town = world_.CurrentTown();
    TDataModule1* dm = DataModule1;
    if (!town || !town->Base || !dm)
        return;
    const int id = cards_.N4->data().toInt();
    // What the user wrote this time; a write that fails opens the dialog on it again.
    std::optional<QString> written;
    std::optional<QString> offered;
    // Each call records the answer in `written`. After a failed write, `offered` replaces the
    // stored text that the operation passes, so the user sees their own words again.
    const TAskComment ask = [&](const QString& text) {
        written = fComment->Ask(offered.value_or(text));
        return written;
    };
    // The user database of this city, writable; a read-only or missing file
    // is refused here rather than losing the comment later.
    if (dm->UserTown() != town || !dm->ADOUserConnection.isOpen()) {
        platform::showMessage(QStringLiteral("Комментарий не сохранён: ") + dm->UserUnavailable(*town),
                              platform::MessageIcon::Error);
        return;
    }
    platform::DbConnection& user = dm->ADOUserConnection;
    bool changed = false;
    for (;;) {
        // Cleared on every pass, so a failure before the dialog was asked (as in Delete, which
        // never asks) ends the loop instead of retrying.
        written.reset();
        try {
            switch (op) {
            case Operation::Add:
                changed = AddComment(*town->Base, user, id, ask);
                break;
            case Operation::Change:
                changed = ChangeComment(*town->Base, user, id, ask);
                break;
            case Operation::Delete:
                changed = DeleteComment(*town->Base, user, id);
                break;
            }
            break;
        } catch (const platform::DbError& e) {
            platform::showMessage(QStringLiteral("Комментарий не сохранён: ") + DatabaseFailureText(e, QStringLiteral("user.db")),
                                  platform::MessageIcon::Error);
            // Damage closes the file: nothing more is written into it.
            dm->NoteUserFailure(e);
            // No retry when nothing was written on this pass, or when NoteUserFailure left the
            // connection closed. Otherwise the loop asks again, starting from the same text.
            if (!written || !dm->ADOUserConnection.isOpen())
                break;
            offered = written;
        }
    }
    if (changed && dm->TblAdditional.isOpen())
        RunStep("reading the comments again", [dm] { dm->TblAdditional.open(); });
    window_.ShowResults(1);
}

void TCardComments::N15Click()
{
    // An organisation no longer in the results copies nothing and leaves the clipboard as it was.
    if (const TMain* main = resultOf(world_.CurrentTown(), cards_.N15->data().toInt()))
        QApplication::clipboard()->setText(main->WWW);
}

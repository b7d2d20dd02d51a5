/*
 * Keeps the additional table of user.db, the comment and flag of a TMain card, and
 * base.CommentedIds in step with each other. Each operation finds the card with FindResult, checks
 * with hasRow whether a stored row exists, and writes user.db in a transaction before it touches
 * the card, so a throwing write leaves the card unchanged. The caller's TAskComment is only asked
 * for the text.
 */
#include "directory/comments/UserComments.h"

#include "directory/Base.h"
#include "directory/FindResult.h"
#include "platform/Db.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"

#include <algorithm>

using platform::DbConnection;
using platform::DbParams;

namespace {

bool hasRow(DbConnection& user, int idMain)
{
    // A NULL scalar means no row exists for the organisation.
    return !user.scalar(QStringLiteral("SELECT id FROM additional WHERE id_main = ? LIMIT 1"), {idMain}).isNull();
}

// Removes the stored rows; the card and the list of commented ids lose it.
void removeComment(TBase& base, DbConnection& user, TMain& main)
{
    platform::DbTransaction t(user);
    user.exec(QStringLiteral("DELETE FROM additional WHERE id_main = ?"), {main.Id});
    t.commit();
    main.Comment.clear();
    main.Commented = false;
    // Removed ids are overwritten with -1 rather than erased, so the list keeps its length.
    std::replace(base.CommentedIds.begin(), base.CommentedIds.end(), main.Id, -1);
}

} // namespace

void LoadCommentedIds(TBase& base, platform::DbDataset& scratch)
{
    try {
        scratch.open(QStringLiteral("SELECT additional.id, additional.id_main, additional.comment FROM additional"));
        // An empty table returns before the assignment, so the old list stays as it was.
        if (scratch.isEmpty())
            return;
        std::vector<int> ids;
        ids.reserve(static_cast<std::size_t>(scratch.recordCount()));
        for (scratch.first(); !scratch.eof(); scratch.next())
            ids.push_back(scratch.field(QStringLiteral("id_main")).asInt());
        base.CommentedIds = std::move(ids);
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "the commented organisations cannot be read:" << e.what();
    }
}

std::optional<QString> StoredComment(DbConnection& user, int idMain)
{
    const platform::DbDataset set =
        user.query(QStringLiteral("SELECT comment FROM additional WHERE id_main = ? ORDER BY id LIMIT 1"), {idMain});
    if (set.isEmpty())
        return std::nullopt;
    return set.field(QStringLiteral("comment")).asText();
}

bool AddComment(TBase& base, DbConnection& user, int id, const TAskComment& ask)
{
    TMain* main = FindResult(base, id);
    if (!main)
        return false;
    // The dialog starts empty; cancelling it or confirming only blanks writes nothing.
    const std::optional<QString> answer = ask(QString());
    if (!answer)
        return false;
    const QString text = platform::trimText(*answer);
    if (text.isEmpty())
        return false;
    // An organisation that has a row already keeps the stored text.
    bool written = false;
    // With a row already present, nothing is stored and the result is false, yet the card below
    // still shows the typed text.
    if (!hasRow(user, id)) {
        platform::DbTransaction t(user);
        user.exec(QStringLiteral("INSERT INTO additional (id_main, comment) VALUES (?, ?)"), {id, text});
        t.commit();
        written = true;
        if (!base.IsCommented(id))
            base.CommentedIds.push_back(id);
    }
    main->Comment = text;
    main->Commented = true;
    return written;
}

bool ChangeComment(TBase& base, DbConnection& user, int id, const TAskComment& ask)
{
    TMain* main = FindResult(base, id);
    if (!main)
        return false;
    // The card of a list holds its comment only once its details were read:
    // the dialog starts from what is stored, so that OK never wipes a comment
    // the user did not see.
    const std::optional<QString> stored = StoredComment(user, id);
    // The stored text wins over the card's copy; the card's copy is used only when no row exists.
    const std::optional<QString> answer = ask(stored.value_or(main->Comment));
    // Cancelling, or a row deleted while the dialog was open, changes nothing.
    if (!answer || !hasRow(user, id))
        return false;
    const QString text = platform::trimText(*answer);
    // Confirming blank text removes the comment altogether.
    if (text.isEmpty()) {
        removeComment(base, user, *main);
        return true;
    }
    platform::DbTransaction t(user);
    // Every row of the organisation gets the new text.
    user.exec(QStringLiteral("UPDATE additional SET comment = ? WHERE id_main = ?"), {text, id});
    t.commit();
    main->Comment = text;
    return true;
}

bool DeleteComment(TBase& base, DbConnection& user, int id)
{
    TMain* main = FindResult(base, id);
    if (!main)
        return false;
    // Without a stored row, the card's flag is still cleared so that it matches user.db.
    if (!hasRow(user, id)) {
        main->Commented = false;
        return false;
    }
    removeComment(base, user, *main);
    return true;
}

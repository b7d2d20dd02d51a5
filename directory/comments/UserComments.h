#pragma once
// The user's comments on organisations, kept in the city's user.db (table
// additional), and the list of commented organisations a result list is
// flagged from.
#include <QString>

#include <functional>
#include <optional>

class TBase;
struct TMain;

namespace platform {
class DbConnection;
class DbDataset;
} // namespace platform

// Replaces base.CommentedIds by the id_main values of additional, read through
// `scratch` (a query on user.db). No rows, or a failing read, keep the list.
void LoadCommentedIds(TBase& base, platform::DbDataset& scratch);

// The comment stored for the organisation; nullopt when it has no row.
std::optional<QString> StoredComment(platform::DbConnection& user, int idMain);

// Asks the user for a comment starting from `text`: the text confirmed, or
// nullopt when the user cancelled.
using TAskComment = std::function<std::optional<QString>(const QString& text)>;

// The three operations of the card menu on the result `id` of `base`. Nothing
// happens for an organisation that is not among the results. Each writes
// user.db in one transaction before it changes the card, so that a failed
// write (platform::DbError, thrown on) leaves both as they were. True when
// user.db changed.
bool AddComment(TBase& base, platform::DbConnection& user, int id, const TAskComment& ask);
bool ChangeComment(TBase& base, platform::DbConnection& user, int id, const TAskComment& ask);
bool DeleteComment(TBase& base, platform::DbConnection& user, int id);

// What the user reads when a city's database fails: what happened to which
// file, damage only when the database found damage; its own words go to the log.
#include "directory/DatabaseFailure.h"
#include "platform/Db.h"
#include "tests/support/LogRecorder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

// Each case pairs an SQLite result code and a file name with the exact sentence the user reads. In
// this table the reinstall advice follows only the corruption codes on info.db and afisha.db,
// SQLITE_NOTADB on user.db says damaged without it, and code 0 gets the same generic wording as
// SQLITE_ERROR.
TEST(DatabaseFailure, EachKindOfFailureInItsOwnWordsDamageOnlyWhenFound)
{
    const struct {
        int code;
        const char* file;
        const char* text;
    } cases[] = {
        {SQLITE_CORRUPT, "info.db", "файл info.db повреждён. Переустановите программу."},
        {SQLITE_CORRUPT_INDEX, "afisha.db", "файл afisha.db повреждён. Переустановите программу."},
        {SQLITE_NOTADB, "user.db", "файл user.db повреждён."},
        {SQLITE_ERROR, "info.db", "ошибка при работе с файлом info.db."},
        {0, "user.db", "ошибка при работе с файлом user.db."},
        {SQLITE_TOOBIG, "info.db", "ошибка при работе с файлом info.db."},
        {SQLITE_RANGE, "ndv.db", "ошибка при работе с файлом ndv.db."},
        {SQLITE_IOERR_READ, "info.db", "ошибка ввода-вывода при работе с файлом info.db."},
        {SQLITE_NOMEM, "info.db", "не хватает памяти для работы с файлом info.db."},
        {SQLITE_BUSY, "user.db", "файл user.db занят другой запущенной копией программы. Попробуйте ещё раз."},
        {SQLITE_LOCKED, "user.db", "файл user.db занят другой запущенной копией программы. Попробуйте ещё раз."},
        {SQLITE_READONLY, "user.db", "нет доступа к файлу user.db."},
        {SQLITE_CANTOPEN, "info.db", "нет доступа к файлу info.db."},
        {SQLITE_FULL, "user.db", "на диске не хватает места для файла user.db."},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case, so the size check below counts only the warning written
        // by this one call.
        LogRecorder log;
        // The database's message carries the code, so each case can find its own words in the log
        // while the equality above shows they stay out of the text the user reads.
        const platform::DbError e(c.code, QStringLiteral("the database's own words %1").arg(c.code));
        EXPECT_EQ(DatabaseFailureText(e, QString::fromUtf8(c.file)), QString::fromUtf8(c.text)) << c.code;
        const std::vector<QString> logged = log.warnings("mirvtl.directory");
        // Each failure leaves exactly one warning under the mirvtl.directory category.
        ASSERT_EQ(logged.size(), 1u) << c.code;
        EXPECT_TRUE(logged[0].contains(QStringLiteral("the database's own words %1").arg(c.code))) << c.code;
    }
}

// A limit of the statement is no damage of the file.
TEST(DatabaseFailure, APatternTooLongForTheStatementIsNoDamage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::DbConnection db;
    db.open(dir.filePath(QStringLiteral("info.db")), platform::DbMode::Create);
    try {
        // SQLite refuses LIKE patterns longer than its default limit of 50000 bytes; 26000
        // two-byte UTF-8 letters plus the two percent signs make 52002 bytes, so the statement
        // fails without the file being touched.
        db.scalar(QStringLiteral("SELECT 'а' LIKE ?"), {u'%' + QString(26000, u'я') + u'%'});
        // Getting here means the statement accepted the pattern, so the test's premise does not
        // hold.
        FAIL() << "the pattern was taken";
    } catch (const platform::DbError& e) {
        LogRecorder log;
        const QString text = DatabaseFailureText(e, QStringLiteral("info.db"));
        // Checked apart from the exact wording so that a failure prints the text that came back.
        EXPECT_FALSE(text.contains(QStringLiteral("повреждён"))) << text.toStdString();
        EXPECT_EQ(text, QStringLiteral("ошибка при работе с файлом info.db."));
    }
}

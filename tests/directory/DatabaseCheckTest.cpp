// The verdicts on a city's database files: every damage a disk or a torn
// write leaves is found, a file changed while it was checked is not taken for
// whole, and each version of a file is checked once, remembered across runs.
#include "directory/DatabaseCheck.h"

#include "platform/Db.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/LogRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace {

const QString Damaged = QStringLiteral("файл ndv.db повреждён. Переустановите программу.");

class DatabaseCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        write();
    }
    QString file() const { return dir.filePath(QStringLiteral("ndv.db")); }
    QString record() const { return dir.filePath(QStringLiteral("cache/checked-databases")); }
    // A base of a few hundred offers over many leaf pages.
    void write() const
    {
        QFile::remove(file());
        platform::DbConnection db;
        db.open(file(), platform::DbMode::Create);
        db.execScript(QStringLiteral("BEGIN; CREATE TABLE nedv (id INTEGER PRIMARY KEY, text TEXT);"));
        for (int i = 1; i <= 400; ++i)
            db.exec(QStringLiteral("INSERT INTO nedv VALUES (?, ?)"),
                    {i, QStringLiteral("Двухкомнатная квартира, ул. Садовая, %1").arg(i)});
        db.execScript(QStringLiteral("COMMIT"));
    }
    static int checks(const LogRecorder& log)
    {
        int n = 0;
        for (const LoggedLine& line : log.lines)
            n += line.text.contains(QStringLiteral("checked in")) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
};

TEST_F(DatabaseCheck, EveryDamageIsToldAndOnlyDamage)
{
    const struct Case {
        const char* what;
        std::function<bool(const QString&)> damage;
        bool whole;
    } cases[] = {
        {"intact", [](const QString&) { return true; }, true},
        {"a leaf page zeroed",
         [](const QString& f) { return DamageLeafPages(f, QStringLiteral("nedv"), TPageDamage::ZeroedPage, 1, 1); },
         false},
        {"a 512-byte sector zeroed",
         [](const QString& f) { return DamageLeafPages(f, QStringLiteral("nedv"), TPageDamage::TornSector, 1, 1); },
         false},
        {"random bytes",
         [](const QString& f) { return DamageLeafPages(f, QStringLiteral("nedv"), TPageDamage::Garbage, 1, 1); },
         false},
        {"cells zeroed under a kept header",
         [](const QString& f) { return DamageLeafPages(f, QStringLiteral("nedv"), TPageDamage::ZeroedCells, 1, 1); },
         false},
        {"the header zeroed", [](const QString& f) { return DamageHeader(f); }, false},
        {"0 bytes", [](const QString& f) { return QFile(f).resize(0); }, false},
        {"shorter than a header", [](const QString& f) { return QFile(f).resize(60); }, false},
        {"no table",
         [](const QString& f) {
             platform::DbConnection db;
             db.open(f, platform::DbMode::ReadWrite);
             db.execScript(QStringLiteral("DROP TABLE nedv; VACUUM;"));
             return true;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write();
        ASSERT_TRUE(c.damage(file()));
        TDatabaseChecks verdicts;
        const TDbVerdict verdict = verdicts.Verdict(file());
        EXPECT_EQ(verdict.Whole(), c.whole);
        if (!c.whole) {
            EXPECT_EQ(verdict.Verdict, TDbVerdict::Kind::Damaged);
            EXPECT_EQ(verdict.Words(QStringLiteral("ndv.db")), Damaged);
        }
    }
}

// Data replaced while they were checked are neither the state checked nor
// the one now: not whole, and not damaged either.
TEST_F(DatabaseCheck, AFileChangedWhileItWasCheckedIsNotWhole)
{
    const auto version = KeywordIndexVersionOf(file(), {});
    ASSERT_TRUE(version);
    // Written to as a copy would write it, past SQLite's locks.
    const TDbCheckResult result = CheckDatabaseFile(file(), *version, {}, [this](platform::DbConnection&) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(4096, '\0'));
    });
    EXPECT_EQ(result.Outcome, TDbCheck::Failed);
    EXPECT_TRUE(result.Changed);
    EXPECT_FALSE(TDbVerdict::Of(result).Whole());
}

TEST_F(DatabaseCheck, EachVersionIsCheckedOnceAndRememberedForTheNextRun)
{
    LogRecorder log;
    {
        TDatabaseChecks verdicts;
        verdicts.SetRecordFile(record());
        // A check started early is the one the first reader waits for.
        verdicts.Start(file());
        EXPECT_TRUE(verdicts.Verdict(file()).Whole());
        EXPECT_TRUE(verdicts.Verdict(file()).Whole());
        EXPECT_EQ(checks(log), 1);
        // The user's own file is checked at each asking and kept out of the record.
        const QString user = dir.filePath(QStringLiteral("user.db"));
        ASSERT_TRUE(QFile::copy(file(), user));
        TDbCheckRequest always;
        always.Always = true;
        always.Record = false;
        EXPECT_TRUE(verdicts.Verdict(user, always).Whole());
        verdicts.Start(user, always);
        EXPECT_TRUE(verdicts.Verdict(user, always).Whole());
        EXPECT_EQ(checks(log), 3);
    }
    {
        QFile saved(record());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray lines = saved.readAll();
        EXPECT_EQ(lines.count('\n'), 1);
        EXPECT_FALSE(lines.contains("user.db"));
    }
    // The next run takes the record's word for the same version.
    TDatabaseChecks next;
    next.SetRecordFile(record());
    EXPECT_TRUE(next.Verdict(file()).Whole());
    EXPECT_EQ(checks(log), 3);
    // Damage SQLite reports while the file is read counts against its version.
    next.NoteFailure(file(), platform::DbError(SQLITE_BUSY, QStringLiteral("database is locked")));
    EXPECT_TRUE(next.Verdict(file()).Whole());
    next.NoteFailure(file(), platform::DbError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed")));
    EXPECT_EQ(next.Verdict(file()).Verdict, TDbVerdict::Kind::Damaged);
    EXPECT_EQ(checks(log), 3);
    // A new version is checked anew.
    write();
    EXPECT_TRUE(next.Verdict(file()).Whole());
    EXPECT_EQ(checks(log), 4);
}

} // namespace

/*
 * Tests how `TUpdaterOptions` saves and loads the options file. Each test writes the file, either
 * through `Save` or by hand with `writeOptions`, and then reads it into a fresh object whose
 * `ProgramName` matches. The tests cover how reading stops at the first missing or bad element and
 * falls back to defaults after it. They also cover how the proxy password is stored sealed with
 * the user key, how older scrambled passwords are converted on load, and how a password that
 * cannot be opened is kept as it was.
 */
#include "directory/descriptor/Scrambler.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"
#include "platform/Secret.h"
#include "tests/support/LogRecorder.h"
#include "updater/core/Updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the app data folder so that no options file or key from an earlier test is
        // loaded.
        QDir(platform::appDataFolder()).removeRecursively();
        options.ProgramName = QStringLiteral("Мирв-ТЛ");
    }
    // Wraps the given elements in `Updater` and `Options` elements under an XML declaration. The
    // element order is the one the reader expects.
    void writeOptions(const QByteArray& elements)
    {
        QFile f(options.FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Updater><Options>" + elements + "</Options></Updater>\n");
    }
    QByteArray fileText() const
    {
        QFile f(options.FileName());
        // Returns an empty array when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Produces the older scrambled form of a password: convert to cp1251, call `ScrambleText` with
    // `ScrambleKey()`, convert back.
    static QString scrambled(const QString& plain)
    {
        QByteArray bytes = platform::toCp1251(plain);
        ScrambleText(bytes, ScrambleKey(), false);
        return platform::fromCp1251(bytes);
    }

    TUpdaterOptions options;
};

TEST_F(OptionsTest, SavedOptionsComeBackWithThePasswordProtected)
{
    const TUpdaterOptions defaults;
    // With no file, `Load` fails and the defaults stay in place.
    EXPECT_FALSE(options.Load());
    EXPECT_EQ(options.AutoCheckUpdate, defaults.AutoCheckUpdate);

    options.AutoCheckUpdate = false;
    options.UpdateMode = 1;
    options.ProxyMode = 3;
    options.ProxyServer = QStringLiteral("proxy.example");
    options.ProxyPort = 3128;
    options.ProxyAuth = true;
    options.ProxyLogin = QStringLiteral("иванов");
    // The password holds characters that XML must escape, to check they survive the round trip.
    options.ProxyPassword = QStringLiteral("пароль <&> 1");
    ASSERT_TRUE(options.Save());

    const QByteArray text = fileText();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\""));
    EXPECT_FALSE(text.contains(options.ProxyPassword.toUtf8()));
    // Neither the plain password nor its scrambled form may appear. Only the sealed form tagged
    // "aes256gcm:" is allowed.
    EXPECT_FALSE(text.contains(scrambled(options.ProxyPassword).toUtf8()));
    EXPECT_TRUE(text.contains("<ProxyPassword>aes256gcm:"));
    EXPECT_TRUE(text.contains("<AutoCheckUpdate>False</AutoCheckUpdate>"));
    // The current-user bits are masked out, so what is left must be exactly owner read and write,
    // with no group or other bits.
    EXPECT_EQ(QFileInfo(options.FileName()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    TUpdaterOptions read;
    read.ProgramName = options.ProgramName;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.AutoCheckUpdate, false);
    EXPECT_EQ(read.UpdateMode, 1);
    EXPECT_EQ(read.ProxyMode, 3);
    EXPECT_EQ(read.ProxyServer, options.ProxyServer);
    EXPECT_EQ(read.ProxyPort, 3128);
    EXPECT_EQ(read.ProxyAuth, true);
    EXPECT_EQ(read.ProxyLogin, options.ProxyLogin);
    EXPECT_EQ(read.ProxyPassword, options.ProxyPassword);
}

// Each case writes only some elements. Values read before the first missing or bad element are
// kept, and every later field keeps its default: `AutoCheckUpdate` true, `UpdateMode` 0,
// `ProxyMode` 1, port 8080.
TEST_F(OptionsTest, ReadingEndsAtTheFirstMissingOrBadElement)
{
    const struct {
        QByteArray elements;
        bool autoCheck;
        int updateMode, proxyMode, port;
        const char* why;
    } cases[] = {
        {"<AutoCheckUpdate>false</AutoCheckUpdate><UpdateMode>1</UpdateMode>", false, 1, 1, 8080, "only the first two"},
        {"<UpdateMode>1</UpdateMode><ProxyMode>0</ProxyMode>", true, 0, 1, 8080, "the first one missing"},
        {"<AutoCheckUpdate>FALSE</AutoCheckUpdate><UpdateMode>x</UpdateMode><ProxyMode>0</ProxyMode>", false, 0, 1,
         8080, "a number that is not one"},
        {"<AutoCheckUpdate>maybe</AutoCheckUpdate><UpdateMode>1</UpdateMode>", true, 0, 1, 8080, "no Boolean"},
        {"<AutoCheckUpdate>0</AutoCheckUpdate><UpdateMode>256</UpdateMode>", false, 0, 1, 8080, "beyond 8 bits"},
        {"<AutoCheckUpdate>True</AutoCheckUpdate><UpdateMode>5</UpdateMode><ProxyMode>2</ProxyMode>"
         "<ProxyServer/><ProxyPort>99999</ProxyPort>",
         true, 5, 2, 99999, "out-of-range values are kept as read"},
    };
    // `Load` returns false in every case, including the last one, where even the out-of-range port
    // 99999 is kept.
    for (const auto& c : cases) {
        writeOptions(c.elements);
        TUpdaterOptions read;
        read.ProgramName = options.ProgramName;
        EXPECT_FALSE(read.Load()) << c.why;
        EXPECT_EQ(read.AutoCheckUpdate, c.autoCheck) << c.why;
        EXPECT_EQ(read.UpdateMode, c.updateMode) << c.why;
        EXPECT_EQ(read.ProxyMode, c.proxyMode) << c.why;
        EXPECT_EQ(read.ProxyPort, c.port) << c.why;
    }

    // Not the file it should be: every default stays.
    for (const QByteArray& bad : {QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Updater [<!ENTITY x \"y\">]>"
                                             "<Updater><Options><AutoCheckUpdate>False</AutoCheckUpdate>"
                                             "</Options></Updater>"),
                                  QByteArray("<Options><AutoCheckUpdate>False</AutoCheckUpdate></Options>"),
                                  QByteArray("<Updater><Options><AutoCheck")}) {
        QFile f(options.FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        TUpdaterOptions read;
        read.ProgramName = options.ProgramName;
        EXPECT_FALSE(read.Load());
        EXPECT_TRUE(read.AutoCheckUpdate) << bad.toStdString();
    }
}

TEST_F(OptionsTest, AnOldScrambledPasswordIsReadAndReplacedAtOnce)
{
    const QByteArray head = "<AutoCheckUpdate>True</AutoCheckUpdate><UpdateMode>0</UpdateMode><ProxyMode>3</ProxyMode>"
                            "<ProxyServer>p</ProxyServer><ProxyPort>3128</ProxyPort><ProxyAuth>True</ProxyAuth>"
                            "<ProxyLogin>u</ProxyLogin>";
    // The scrambled text is HTML-escaped so that any XML-special characters it produces stay valid
    // inside the element.
    writeOptions(head + "<ProxyPassword>" + scrambled(QStringLiteral("Секрет-42")).toHtmlEscaped().toUtf8()
                 + "</ProxyPassword>");
    ASSERT_TRUE(options.Load());
    EXPECT_EQ(options.ProxyPassword, QStringLiteral("Секрет-42"));
    // A successful load rewrites the file at once, so the password is now stored sealed.
    EXPECT_TRUE(fileText().contains("<ProxyPassword>aes256gcm:"));
    TUpdaterOptions again;
    again.ProgramName = options.ProgramName;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.ProxyPassword, QStringLiteral("Секрет-42"));

    // A password sealed for someone else, or text no older version wrote, is read as empty.
    const platform::UserSecret stranger(QDir(platform::appDataFolder()).filePath(QStringLiteral("stranger.key")));
    // One password is sealed with a different key file, and the other holds characters cp1251
    // cannot hold. Both must load as an empty password while the other fields still load.
    for (const QString& password : {*stranger.protect(QStringLiteral("чужой")), QStringLiteral("日本")}) {
        writeOptions(head + "<ProxyPassword>" + password.toUtf8() + "</ProxyPassword>");
        TUpdaterOptions read;
        read.ProgramName = options.ProgramName;
        EXPECT_TRUE(read.Load());
        EXPECT_EQ(read.ProxyServer, QStringLiteral("p"));
        EXPECT_EQ(read.ProxyPassword, QString());
    }
}

TEST_F(OptionsTest, APasswordThatCannotBeReadIsKeptAsItWasAndSaidOnce)
{
    options.ProxyMode = 3;
    options.ProxyAuth = true;
    options.ProxyPassword = QStringLiteral("Пароль-7");
    ASSERT_TRUE(options.Save());
    const QByteArray sealed = fileText();
    ASSERT_TRUE(sealed.contains("<ProxyPassword>aes256gcm:"));

    // A key file others may read is refused, as it should be.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // The key file is given read access for group and others, which makes `Load` refuse to use it.
    ASSERT_TRUE(QFile::setPermissions(options.KeyFile(), ownerOnly | QFile::ReadGroup | QFile::ReadOther));
    {
        LogRecorder log;
        TUpdaterOptions read;
        read.ProgramName = options.ProgramName;
        EXPECT_TRUE(read.Load());
        EXPECT_EQ(read.ProxyPassword, QString());
        // Two saves must write the sealed text back byte for byte instead of an empty password.
        ASSERT_TRUE(read.Save());
        ASSERT_TRUE(read.Save());
        EXPECT_EQ(fileText(), sealed) << "the sealed password is written back unchanged";
        int told = 0;
        for (const LoggedLine& line : log.lines)
            told += line.type == QtWarningMsg && line.text.contains(QStringLiteral("proxy password"));
        // Across one load and two saves, exactly one warning about the proxy password may be
        // logged.
        EXPECT_EQ(told, 1);
    }

    // Mended, the key opens it again.
    ASSERT_TRUE(QFile::setPermissions(options.KeyFile(), ownerOnly));
    TUpdaterOptions mended;
    mended.ProgramName = options.ProgramName;
    ASSERT_TRUE(mended.Load());
    EXPECT_EQ(mended.ProxyPassword, QStringLiteral("Пароль-7"));

    // A new password entered meanwhile takes the old one's place.
    ASSERT_TRUE(QFile::setPermissions(options.KeyFile(), ownerOnly | QFile::ReadOther));
    TUpdaterOptions changed;
    changed.ProgramName = options.ProgramName;
    ASSERT_TRUE(changed.Load());
    ASSERT_TRUE(QFile::setPermissions(options.KeyFile(), ownerOnly));
    changed.ProxyPassword = QStringLiteral("новый");
    ASSERT_TRUE(changed.Save());
    TUpdaterOptions again;
    again.ProgramName = options.ProgramName;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.ProxyPassword, QStringLiteral("новый"));
}

} // namespace

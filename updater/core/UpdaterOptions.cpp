/*
 * Loads and saves the updater's options as an Updater/Options XML file in the edition's work
 * folder. Load reads the elements in a fixed order and stops at the first missing or invalid one,
 * so every setting from there on keeps its default. The proxy password is unsealed with the
 * per-user key file. A password in the older scrambled form is unscrambled and at once saved again
 * in protected form. Save seals a non-empty password and writes the whole file atomically. A
 * password that could not be unsealed is kept in UnreadPassword and written back unchanged.
 */
#include "updater/core/UpdaterOptions.h"

#include "directory/descriptor/Scrambler.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"
#include "platform/Secret.h"
#include "platform/TextUtil.h"
#include "platform/Xml.h"
#include "updater/core/Updater.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

// The password as older versions kept it: the scrambled code page 1251 bytes as
// characters. A character the code page cannot hold was never written by them.
std::optional<QString> unscramblePassword(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        unsigned char b = 0;
        // Each character is mapped back to its code page byte. A character that has no byte
        // rejects the whole password.
        if (!platform::unicodeToCp1251(c.unicode(), b))
            return std::nullopt;
        bytes.append(char(b));
    }
    // ScrambleText works on the byte form in place. The result is then decoded from code page 1251
    // again.
    ScrambleText(bytes, ScrambleKey(), true);
    return platform::fromCp1251(bytes);
}

std::optional<quint8> parseByte(const QString& text)
{
    const auto v = platform::parseInt32(text);
    // Values outside 0..255 are rejected rather than wrapped, so 256 fails instead of becoming 0.
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return quint8(*v);
}

} // namespace

QString TUpdaterOptions::FileName() const
{
    const QString folder = TUpdater::GetWorkFolder(ProgramName);
    // This is empty when the work folder cannot be made. Load and Save then return false without
    // touching any file.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("options.xml"));
}

QString TUpdaterOptions::KeyFile() const
{
    const QString base = platform::appDataFolder();
    if (base.isEmpty())
        return {};
    // The key lives in the edition folder under application data, beside the updater work folder
    // rather than inside it.
    return QDir(QDir(base).filePath(TUpdater::GetEditionFolder(ProgramName))).filePath(QStringLiteral("user.key"));
}

bool TUpdaterOptions::Load()
{
    const QString file = FileName();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    QString why;
    const auto doc = platform::xml::Document::load(file, &why);
    // A missing file, a parse failure, a root other than Updater and a root with no Options child
    // all keep the defaults.
    const platform::xml::Element* options = doc && doc->root.name == u"Updater" ? doc->root.child(u"Options") : nullptr;
    if (!options) {
        qWarning("updater: %s is not read, the defaults stay: %s", qPrintable(file),
                 qPrintable(doc ? QStringLiteral("no Updater/Options") : why));
        return false;
    }

    // Each step reads one element; the first that is missing or does not convert ends the reading.
    const auto read = [&](const char16_t* name, auto& to, auto convert) {
        const auto t = options->childText(name);
        // With no element, the value is an empty optional of the converter's result type, so
        // missing text and text that does not convert take the same path.
        const auto v = t ? convert(*t) : decltype(convert(*t)){};
        if (!v) {
            qWarning("updater: %s: %s is missing or not valid; it and the settings after it keep their defaults",
                     qPrintable(file), qPrintable(QString::fromUtf16(name)));
            return false;
        }
        to = *v;
        return true;
    };
    const auto boolean = [](const QString& t) { return platform::parseBoolText(t); };
    const auto integer = [](const QString& t) { return platform::parseInt32(t); };
    const auto string = [](const QString& t) { return std::optional(t); };
    QString password;
    // The fields read before a failure keep their new values. The password goes into a local and
    // is handled only after a full read.
    const bool whole = read(u"AutoCheckUpdate", AutoCheckUpdate, boolean) && read(u"UpdateMode", UpdateMode, parseByte)
        && read(u"ProxyMode", ProxyMode, parseByte) && read(u"ProxyServer", ProxyServer, string)
        && read(u"ProxyPort", ProxyPort, integer) && read(u"ProxyAuth", ProxyAuth, boolean)
        && read(u"ProxyLogin", ProxyLogin, string) && read(u"ProxyPassword", password, string);
    if (!whole)
        return false;

    // UnreadPassword is reset only after a full read, so a partial read leaves an earlier one in
    // place.
    UnreadPassword.clear();
    if (password.isEmpty()) {
        ProxyPassword.clear();
    } else if (platform::UserSecret::isProtected(password)) {
        const auto plain = platform::UserSecret(KeyFile()).unprotect(password, &why);
        if (!plain) {
            qWarning("updater: the proxy password of %s cannot be read (%s); it is kept as it is", qPrintable(file),
                     qPrintable(why));
            UnreadPassword = password;
        }
        // If unsealing fails, the proxy runs without a password in this session. The sealed text
        // still survives the next Save through UnreadPassword.
        ProxyPassword = plain.value_or(QString());
    } else {
        const auto plain = unscramblePassword(password);
        if (!plain)
            qWarning("updater: the proxy password of %s is not read; it is empty", qPrintable(file));
        ProxyPassword = plain.value_or(QString());
        // The scrambled form is readable by anyone: it is replaced at once.
        if (plain)
            Save();
    }
    return true;
}

bool TUpdaterOptions::Save() const
{
    const QString file = FileName();
    if (file.isEmpty())
        return false;
    // Starting from the unreadable sealed text writes it back unchanged unless a new password has
    // been entered. After the scrambled-form upgrade in Load, UnreadPassword is empty, so a failed
    // seal saves an empty password.
    QString password = UnreadPassword;
    if (!ProxyPassword.isEmpty()) {
        QString why;
        const auto sealed = platform::UserSecret(KeyFile()).protect(ProxyPassword, &why);
        // Never in clear: without a key the password lasts for this run only.
        if (!sealed)
            qWarning("updater: the proxy password cannot be protected (%s); it is not saved", qPrintable(why));
        if (sealed)
            password = *sealed;
    }

    platform::xml::Document doc;
    doc.root = platform::xml::Element(QStringLiteral("Updater"));
    auto& options = doc.root.addChild(QStringLiteral("Options"));
    options.addChild(QStringLiteral("AutoCheckUpdate"), platform::boolText(AutoCheckUpdate));
    options.addChild(QStringLiteral("UpdateMode"), QString::number(UpdateMode));
    options.addChild(QStringLiteral("ProxyMode"), QString::number(ProxyMode));
    options.addChild(QStringLiteral("ProxyServer"), ProxyServer);
    options.addChild(QStringLiteral("ProxyPort"), QString::number(ProxyPort));
    options.addChild(QStringLiteral("ProxyAuth"), platform::boolText(ProxyAuth));
    options.addChild(QStringLiteral("ProxyLogin"), ProxyLogin);
    options.addChild(QStringLiteral("ProxyPassword"), password);

    // Written whole or not at all, and readable by its owner only.
    QSaveFile out(file);
    const QByteArray bytes = doc.serialize();
    // The permissions are set on the temporary file before any bytes are written. A failing step
    // never reaches or completes commit, so the old file stays as it was.
    const bool ok = out.open(QIODevice::WriteOnly) && out.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && out.write(bytes) == bytes.size() && out.commit();
    if (!ok)
        qWarning("updater: %s cannot be written: %s", qPrintable(file), qPrintable(out.errorString()));
    return ok;
}

#pragma once
// Keeps a small secret (a proxy password) unreadable by other users: the text is
// encrypted with AES-256-GCM under a random key of the user's own, kept in a file
// that only its owner may read. It guards against other users and against a copy
// of the settings file, not against programs running as the same user.
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

class UserSecret {
public:
    // `keyFile` is made (with owner-only rights) the first time a text is protected.
    explicit UserSecret(QString keyFile) : FKeyFile(std::move(keyFile)) {}

    // The prefix that tells a protected text from any other.
    static constexpr QStringView Prefix = u"aes256gcm:";
    static bool isProtected(QStringView text) { return text.startsWith(Prefix); }

    // The protected form of `plain`; nullopt (with `error` set) when no key can be
    // made or read.
    std::optional<QString> protect(const QString& plain, QString* error = nullptr) const;
    // The plain text; nullopt when `text` is not protected, is damaged, or was
    // protected under another key.
    std::optional<QString> unprotect(const QString& text, QString* error = nullptr) const;

    const QString& keyFile() const { return FKeyFile; }

private:
    QString FKeyFile;
};

} // namespace platform

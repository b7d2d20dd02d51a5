#pragma once
// The small XML layer of the settings files (Options.xml, the per-city file, the
// updater's files). It reads and writes UTF-8, keeps element order and unknown
// elements, and does not validate names: the per-city file has an element whose
// name begins with a digit. It refuses DTDs and entities other than the five
// predefined ones and character references; nothing is ever fetched or expanded.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace platform::xml {

struct Attribute {
    QString name;
    QString value;
};

class Element {
public:
    Element() = default;
    explicit Element(QString name, QString text = {}) : name(std::move(name)), text(std::move(text)) {}

    QString name;
    QList<Attribute> attributes; // in document order
    QString text;                // the element's own character data (entities resolved)
    std::vector<Element> children;

    // First child with exactly this name; nullptr when there is none. Never creates one.
    const Element* child(QStringView childName) const;
    Element* child(QStringView childName);
    // Text of the first child with this name; nullopt when the child is missing.
    std::optional<QString> childText(QStringView childName) const;
    Element& addChild(const QString& childName, const QString& childText = {});

    std::optional<QString> attribute(QStringView attrName) const;
    void setAttribute(const QString& attrName, const QString& value);
};

class Document {
public:
    QString version = QStringLiteral("1.0");
    QString encoding = QStringLiteral("utf-8");
    bool declaration = true;
    Element root;

    // nullopt on malformed input; `error` says where and why.
    static std::optional<Document> parse(const QByteArray& data, QString* error = nullptr);
    static std::optional<Document> load(const QString& path, QString* error = nullptr);

    // UTF-8 with the declaration and two-space indentation.
    QByteArray serialize() const;
    // Writes through a temporary file that replaces the target only when complete.
    bool save(const QString& path, QString* error = nullptr) const;
};

} // namespace platform::xml

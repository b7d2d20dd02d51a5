#pragma once
// A compiled help file (.chm): the files inside it by path, its title, home
// page and contents, and its pages as text. Help files come with city data and
// modules, from outside: the file is read whole into memory (it is never
// looked at on the disk again), its listing is read once and bounded, and no
// object is decompressed that the file's own tables do not hold.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

// What reads of a help file may cost together: the bytes they copy or
// decode, the decoder's way to the object included. A read that would cost
// more than is left fails and costs nothing.
struct ChmReadBudget {
    qint64 bytes = 0;
};

// Where the bytes of a file inside a help file lie: names that share a span
// share their bytes.
struct ChmSpan {
    int section = 0;
    qint64 offset = 0;
    qint64 length = 0;
    friend bool operator==(const ChmSpan&, const ChmSpan&) = default;
};
size_t qHash(const ChmSpan& span, size_t seed = 0);

// One line of a help file's contents, with the lines under it.
struct ChmTopic {
    QString name;
    QString path; // "/page.html", an anchor may follow; empty for a heading that opens nothing
    std::vector<ChmTopic> children;
};

class ChmFile {
public:
    // None when `path` is no readable compiled help file: not a regular file,
    // larger than a help file can be, damaged, or with a home page that does
    // not read.
    static std::optional<ChmFile> open(const QString& path);

    ChmFile(ChmFile&&) noexcept;
    ChmFile& operator=(ChmFile&&) noexcept;
    ~ChmFile();

    // The file at `path` inside the help file ("/index.html", letter case
    // ignored); none when there is none, it does not read whole, it is larger
    // than any page or picture of a help file can be, the decoder would have
    // to decode far more than the file to reach it, or it costs more than is
    // left of `budget`.
    std::optional<QByteArray> read(const QString& path, ChmReadBudget* budget = nullptr) const;
    // Where the listing puts `path`; none when it does not name it.
    std::optional<ChmSpan> span(const QString& path) const;
    // Whether the listing names `path`: a named file that does not read is damaged.
    bool contains(const QString& path) const;
    // The files the listing names, in its order ("/index.html", "/images/a.png").
    const QStringList& files() const;

    QString title() const { return FTitle; }
    // The page the file opens on, "/index.html"; empty when it has no page.
    QString homePage() const { return FHome; }
    const std::vector<ChmTopic>& contents() const { return FContents; }
    // Whether the contents file holds more than `contents()` keeps: more
    // lines than `MaxContentsTopics`, or more than is read of it.
    bool contentsCut() const { return FContentsCut; }
    // A window fills the lines of the contents in one go: no help file
    // needs more of them.
    static constexpr int MaxContentsTopics = 20000;

    // A page or style sheet as text: in the charset it declares (UTF-8 or the
    // Windows code page), else in the Windows code page help files are written in.
    static QString decodeText(const QByteArray& bytes);
    // The contents file (a site map: lists of <OBJECT type="text/sitemap">
    // with their "Name" and "Local"), nested as its lists are; its first
    // `MaxContentsTopics` lines, `cut` telling whether there were more.
    static std::vector<ChmTopic> parseContents(const QString& html, bool* cut = nullptr);
    // A path as links and the contents give it ("page.html", "ms-its:x.chm::/a/b.htm",
    // "sub\\c.htm") as a path inside the file, relative to the folder of `from`.
    static QString insidePath(const QString& link, const QString& from = QStringLiteral("/"));

private:
    class Reader;
    explicit ChmFile(std::unique_ptr<Reader> reader);
    void readSystem();
    void readContents(const QString& path);
    QString firstPage() const;

    std::unique_ptr<Reader> FReader;
    QString FTitle;
    QString FHome;
    std::vector<ChmTopic> FContents;
    bool FContentsCut = false;
};

} // namespace platform

#include "platform/Chm.h"

#include "platform/Cp1251.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <chm_lib.h>

#include <cstring>

namespace platform {
namespace {

// No page, picture or contents of a help file comes near this; a larger
// length is damage and is not allocated.
constexpr LONGUINT64 MaxObjectSize = 64ull << 20;
// Contents nested deeper than this are laid out at this depth.
constexpr std::size_t MaxContentsDepth = 32;

QString unitPath(const chmUnitInfo& unit)
{
    return QString::fromUtf8(unit.path, int(strnlen(unit.path, sizeof unit.path)));
}

int collectPath(chmFile*, chmUnitInfo* unit, void* context)
{
    static_cast<QStringList*>(context)->append(unitPath(*unit));
    return CHM_ENUMERATOR_CONTINUE;
}

// A zero-terminated text of the file's own tables, in the Windows code page.
QString tableText(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    return fromCp1251(end < 0 ? data : data.left(end));
}

quint16 u16(const QByteArray& data, qsizetype at)
{
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

QString htmlUnescaped(QString text)
{
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name == QLatin1String("amp"))
            out += u'&';
        else if (name == QLatin1String("lt"))
            out += u'<';
        else if (name == QLatin1String("gt"))
            out += u'>';
        else if (name == QLatin1String("quot"))
            out += u'"';
        else if (name == QLatin1String("apos"))
            out += u'\'';
        else {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
            const char32_t c = code;
            if (ok && code <= 0x10FFFF && QChar::isPrint(c))
                out += QString::fromUcs4(&c, 1);
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

bool isPage(const QString& path)
{
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

} // namespace

std::vector<ChmTopic> ChmFile::parseContents(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|object|param)\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("([a-zA-Z]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    std::vector<ChmTopic> root;
    std::vector<std::vector<ChmTopic>*> levels{&root};
    std::optional<ChmTopic> open;
    int tooDeep = 0; // lists opened below the deepest level, laid out on it
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("ul")) {
            if (!closing && levels.size() >= MaxContentsDepth) {
                ++tooDeep;
            } else if (!closing) {
                // A list opens under the line before it.
                std::vector<ChmTopic>& level = *levels.back();
                levels.push_back(level.empty() ? &level : &level.back().children);
            } else if (tooDeep > 0) {
                --tooDeep;
            } else if (levels.size() > 1) {
                levels.pop_back();
            }
        } else if (name == QLatin1String("object")) {
            if (!closing && m.captured(3).contains(QLatin1String("text/sitemap"), Qt::CaseInsensitive))
                open = ChmTopic{};
            else if (closing && open) {
                if (!open->name.isEmpty() || !open->path.isEmpty())
                    levels.back()->push_back(std::move(*open));
                open.reset();
            }
        } else if (open && !closing) {
            QString key;
            QString value;
            for (QRegularExpressionMatchIterator a = attribute.globalMatch(m.captured(3)); a.hasNext();) {
                const QRegularExpressionMatch am = a.next();
                const QString v = am.captured(2) + am.captured(3) + am.captured(4);
                if (am.captured(1).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
                    key = v.toLower();
                else if (am.captured(1).compare(QLatin1String("value"), Qt::CaseInsensitive) == 0)
                    value = htmlUnescaped(v);
            }
            if (key == QLatin1String("name") && open->name.isEmpty())
                open->name = value;
            else if (key == QLatin1String("local") && open->path.isEmpty())
                open->path = ChmFile::insidePath(value);
        }
    }
    return root;
}

void ChmFile::Closer::operator()(chmFile* f) const
{
    chm_close(f);
}

ChmFile::ChmFile(std::unique_ptr<chmFile, Closer> handle) : FHandle(std::move(handle)) {}
ChmFile::ChmFile(ChmFile&&) noexcept = default;
ChmFile& ChmFile::operator=(ChmFile&&) noexcept = default;
ChmFile::~ChmFile() = default;

std::optional<ChmFile> ChmFile::open(const QString& path)
{
    // Only a regular file: a pipe or a device would hold the reader up.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<chmFile, Closer> handle(chm_open(name.constData()));
    if (!handle) {
        qCWarning(lcPlatform) << "no compiled help file:" << path;
        return std::nullopt;
    }
    ChmFile file(std::move(handle));
    file.readSystem();
    return file;
}

std::optional<QByteArray> ChmFile::read(const QString& path) const
{
    const QByteArray name = path.toUtf8();
    chmUnitInfo unit{};
    if (name.isEmpty() || name.size() > CHM_MAX_PATHLEN ||
        chm_resolve_object(FHandle.get(), name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    if (unit.length > MaxObjectSize) {
        qCWarning(lcPlatform) << "a help file claims" << unit.length << "bytes for" << path;
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(unit.length), Qt::Uninitialized);
    if (unit.length > 0 &&
        chm_retrieve_object(FHandle.get(), &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                            LONGINT64(unit.length)) != LONGINT64(unit.length))
        return std::nullopt;
    return bytes;
}

bool ChmFile::contains(const QString& path) const
{
    const QByteArray name = path.toUtf8();
    chmUnitInfo unit{};
    return !name.isEmpty() && name.size() <= CHM_MAX_PATHLEN &&
           chm_resolve_object(FHandle.get(), name.constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

void ChmFile::readSystem()
{
    // "#SYSTEM": a version, then entries of a code, a length and the data:
    // 0 the contents file, 2 the home page, 3 the title.
    QString contents;
    if (const std::optional<QByteArray> system = read(QStringLiteral("/#SYSTEM"))) {
        const QByteArray& s = *system;
        for (qsizetype at = 4; at + 4 <= s.size();) {
            const quint16 code = u16(s, at);
            const qsizetype length = u16(s, at + 2);
            at += 4;
            if (at + length > s.size())
                break;
            const QByteArray data = s.mid(at, length);
            at += length;
            if (code == 0)
                contents = insidePath(tableText(data));
            else if (code == 2)
                FHome = insidePath(tableText(data));
            else if (code == 3)
                FTitle = tableText(data).trimmed();
        }
    }
    if (contents.isEmpty() || !contains(contents)) {
        QStringList all;
        chm_enumerate(FHandle.get(), CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectPath, &all);
        contents.clear();
        for (const QString& p : all)
            if (p.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
                contents = p;
                break;
            }
    }
    if (!contents.isEmpty())
        readContents(contents);
    const QString home = FHome.section(u'#', 0, 0);
    if (home.isEmpty() || !contains(home))
        FHome = firstPage();
}

void ChmFile::readContents(const QString& path)
{
    if (const std::optional<QByteArray> bytes = read(path))
        FContents = parseContents(decodeText(*bytes));
}

QString ChmFile::firstPage() const
{
    for (const char* name : {"/index.html", "/index.htm", "/default.html", "/default.htm"})
        if (contains(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    // The first page the contents name, then any page of the file.
    std::vector<const std::vector<ChmTopic>*> pending{&FContents};
    while (!pending.empty()) {
        const std::vector<ChmTopic>* level = pending.back();
        pending.pop_back();
        for (const ChmTopic& t : *level) {
            if (!t.path.isEmpty() && contains(t.path.section(u'#', 0, 0)))
                return t.path;
            pending.push_back(&t.children);
        }
    }
    QStringList all;
    chm_enumerate(FHandle.get(), CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectPath, &all);
    for (const QString& p : all)
        if (isPage(p))
            return p;
    return {};
}

QString ChmFile::decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(2048));
    const QString declared = charset.match(head).captured(1).toLower();
    if (declared == QLatin1String("utf-8") || declared == QLatin1String("utf8"))
        return QString::fromUtf8(bytes);
    return fromCp1251(bytes);
}

QString ChmFile::insidePath(const QString& link, const QString& from)
{
    QString path = link.trimmed();
    // "ms-its:file.chm::/page.htm" and "mk:@MSITStore:file.chm::/page.htm"
    // name a page of a help file; it is looked for in this one.
    if (const qsizetype at = path.indexOf(QLatin1String("::")); at >= 0)
        path = path.mid(at + 2);
    path.replace(u'\\', u'/');
    QString fragment;
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
        fragment = path.mid(hash);
        path.truncate(hash);
    }
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.isEmpty())
        return fragment.isEmpty() ? QString() : from.section(u'#', 0, 0) + fragment;
    if (!path.startsWith(u'/'))
        path = from.section(u'#', 0, 0).section(u'/', 0, -2) + u'/' + path;
    // ".." never climbs above the file's root.
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != QLatin1String(".")) {
            parts << part;
        }
    }
    return u'/' + parts.join(u'/') + fragment;
}

} // namespace platform

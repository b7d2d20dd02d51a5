#include "platform/HelpWindow.h"

#include "platform/Dialogs.h"
#include "platform/HtmlCost.h"
#include "platform/Log.h"
#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QKeySequence>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextObjectInterface>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

const QString PageScheme = QStringLiteral("chm");

// No picture of a help page comes near this many pixels, nor all the
// pictures of one page together near the second.
constexpr qint64 MaxPicturePixels = 16ll << 20;
constexpr qint64 MaxPagePixels = 32ll << 20;
// What one page, with its style sheets and pictures, may read and decode.
constexpr qint64 MaxPageReading = 128ll << 20;
// What a page may cost the window, which Qt keeps busy while it parses the
// page and lays its largest part out, with no event seen in between: the
// page is parsed twice (to be measured, then shown) and laid out once, so
// about a second of its thread at most, and a hundred megabytes or so. Real
// help pages come nowhere near; a page that would is not shown.
constexpr qsizetype MaxPageCharacters = 2 << 20;
constexpr HtmlLimits ParseLimits{.micros = 200000, .elements = 100000, .depth = 512};
constexpr double MaxLayoutMicros = 1000000;
// A page laid out slower than this has its scroll bar from the start.
constexpr double SlowLayoutMicros = 30000;
constexpr int MaxTableDepth = 10;
// Qt's layout never ends on a page taller than about 8.4 million pixels.
constexpr double MaxPageHeight = 8e6;
// Ctrl and the mouse wheel make a page's text up to this many times the
// size it starts at, and no larger than keeps the page within that height.
constexpr double MaxZoom = 2;

bool isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp") ||
           scheme == QLatin1String("mailto");
}

// The help file's own form of a link to one of its pages ("ms-its:", "mk:@MSITStore:").
bool isHelpFileLink(const QUrl& url)
{
    const QString text = url.toString();
    return text.startsWith(QLatin1String("ms-its:"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("mk:@MSITStore:"), Qt::CaseInsensitive);
}

QString missingPage(const QString& path)
{
    return QStringLiteral("<html><body><p>Страница «%1» не найдена в файле справки.</p></body></html>")
        .arg(path.toHtmlEscaped());
}

// The window's caption: the file's title, named a help file unless the
// title already says so, or what the user opened.
QString helpCaption(const QString& title, const QString& opened)
{
    if (title.isEmpty())
        return opened;
    static const QRegularExpression word(QStringLiteral("\\bсправк"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
    return title.contains(word) ? title : title + QStringLiteral(" — Справка");
}

QString damagedPage(const QString& path)
{
    return QStringLiteral("<html><body><p>Страница «%1» не читается: файл справки повреждён.</p></body></html>")
        .arg(path.toHtmlEscaped());
}

QString tooComplexPage(const QString& path)
{
    return QStringLiteral("<html><body><p>Страница «%1» не может быть показана: она слишком велика или сложна.</p></body></html>")
        .arg(path.toHtmlEscaped());
}

QString notAPage(const QString& path)
{
    return QStringLiteral("<html><body><p>Страница «%1» не может быть показана: это не страница, а файл другого вида.</p>"
                          "</body></html>")
        .arg(path.toHtmlEscaped());
}

// A picture of the file a link opens as a page: the picture alone.
QString picturePage(const QUrl& picture)
{
    return QStringLiteral("<html><body><img src=\"%1\"></body></html>").arg(picture.toString().toHtmlEscaped());
}

// Pictures and other files that are no page: shown as text, a page would
// show their bytes.
bool isNoPage(const QString& path, const QByteArray& bytes)
{
    static const QRegularExpression pictureName(QStringLiteral("\\.(png|jpe?g|gif|bmp|ico|svgz?|tiff?|webp)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return pictureName.match(path).hasMatch() || bytes.left(4096).contains('\0');
}

// The bytes a "data:" address carries in itself.
std::optional<QByteArray> dataUrlBytes(const QUrl& url)
{
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return text.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

// What stands where a picture is missing or does not decode: a framed box
// with a cross, as browsers show it.
QPixmap missingPicture()
{
    static const QPixmap picture = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QColor(0x99, 0x99, 0x99));
        p.drawRect(0, 0, 15, 15);
        p.setPen(QPen(QColor(0xCC, 0x33, 0x33), 1.5));
        p.setRenderHint(QPainter::Antialiasing);
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        return QPixmap::fromImage(image);
    }();
    return picture;
}

// The raster kinds help files carry, told by their first bytes. Nothing
// else is decoded: a vector picture may name files of its own.
const char* rasterKind(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.startsWith("BM"))
        return "bmp";
    return nullptr;
}

// The size a page gives a picture (its width and height, or one of them
// with the picture's proportions), else the picture's own.
QSizeF laidOutSize(const QTextImageFormat& format, QSizeF own)
{
    const auto given = [&format](QTextFormat::Property p) -> std::optional<double> {
        if (!format.hasProperty(p))
            return std::nullopt;
        const double v = format.doubleProperty(p);
        return std::isfinite(v) ? std::optional(std::clamp(v, 0.0, MaxPictureSide)) : std::nullopt;
    };
    const std::optional<double> w = given(QTextFormat::ImageWidth);
    const std::optional<double> h = given(QTextFormat::ImageHeight);
    QSizeF size = own;
    if (w && h)
        size = {*w, *h};
    else if (w)
        size = {*w, own.width() > 0 ? *w * own.height() / own.width() : own.height()};
    else if (h)
        size = {own.height() > 0 ? *h * own.width() / own.height() : own.width(), *h};
    return {std::min(size.width(), MaxPictureSide), std::min(size.height(), MaxPictureSide)};
}

// The pictures of a help page, laid out and drawn from what the browser
// serves. Qt's own handler would read a name it is not served a picture for
// from the disk, and look for larger variants of it there.
class HelpPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit HelpPictures(HelpBrowser* browser) : QObject(browser), FBrowser(browser) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        return laidOutSize(image, shown(image).size());
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        if (const std::optional<QPixmap> picture = FBrowser->picture(QUrl(image.name()))) {
            painter->drawPixmap(rect, *picture, picture->rect());
            return;
        }
        // The stand-in keeps its size in whatever room the page gives it.
        const QPixmap missing = missingPicture();
        const QSizeF room = QSizeF(missing.size()).boundedTo(rect.size());
        painter->drawPixmap(QRectF(rect.topLeft(), room), missing, QRectF(QPointF(0, 0), room));
    }

private:
    QPixmap shown(const QTextImageFormat& image) const
    {
        return FBrowser->picture(QUrl(image.name())).value_or(missingPicture());
    }
    HelpBrowser* FBrowser;
};

int topicCount(const std::vector<ChmTopic>& topics)
{
    int n = 0;
    for (const ChmTopic& t : topics)
        n += 1 + topicCount(t.children);
    return n;
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HelpBrowser"));
    // Links are followed here: pages of the file in this window, the rest on the desktop.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
    auto* pictures = new HelpPictures(this);
    const auto handlePictures = [this, pictures] {
        document()->documentLayout()->registerHandler(QTextFormat::ImageObject, pictures);
    };
    handlePictures();
    connect(document(), &QTextDocument::documentLayoutChanged, this, handlePictures);
}

void HelpBrowser::setFile(const ChmFile* file)
{
    FFile = file;
    startPage();
}

void HelpBrowser::startPage()
{
    FPictures.clear();
    FStyleSheets.clear();
    FStyleSheetsGiven.clear();
    FPixels = 0;
    FBudget = {MaxPageReading};
    FSlowPage = false;
}

QMimeData* HelpBrowser::createMimeDataFromSelection() const
{
    // The text alone: the rich forms of a selection would look its pictures
    // up by name on the disk.
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}

std::optional<QPixmap> HelpBrowser::decodePicture(const QByteArray& bytes)
{
    const char* kind = rasterKind(bytes);
    if (!kind)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, kind);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > MaxPicturePixels || pixels > MaxPagePixels - FPixels) {
        qCDebug(lcPlatform) << "a help page's picture of" << size << "is past what the page may decode";
        return std::nullopt;
    }
    FPixels += pixels;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return QPixmap::fromImage(std::move(image));
}

std::optional<QPixmap> HelpBrowser::picture(const QUrl& name)
{
    const QUrl url = document()->baseUrl().resolved(name);
    const bool data = url.scheme() == QLatin1String("data");
    const std::optional<QString> path = data || !FFile ? std::nullopt : insideFile(url);
    const std::optional<ChmSpan> span = path ? FFile->span(*path) : std::nullopt;
    if (!data && !span)
        return std::nullopt;
    // One picture however many names a page gives it.
    const QString key = data ? url.toString()
                             : QStringLiteral("%1:%2:%3").arg(span->section).arg(span->offset).arg(span->length);
    if (const auto known = FPictures.constFind(key); known != FPictures.cend())
        return *known;
    const std::optional<QByteArray> bytes = data ? dataUrlBytes(url) : FFile->read(*path, &FBudget);
    const std::optional<QPixmap> decoded = bytes ? decodePicture(*bytes) : std::nullopt;
    FPictures.insert(key, decoded);
    return decoded;
}

QUrl HelpBrowser::pageUrl(const QString& path)
{
    QUrl url;
    url.setScheme(PageScheme);
    const qsizetype hash = path.indexOf(u'#');
    url.setPath(hash < 0 ? path : path.left(hash));
    if (hash >= 0)
        url.setFragment(path.mid(hash + 1));
    return url;
}

void HelpBrowser::followLink(const QUrl& link)
{
    if (link.scheme() == PageScheme)
        setSource(link);
    else if (isHelpFileLink(link))
        setSource(pageUrl(ChmFile::insidePath(link.toString())));
    else if (isWebLink(link))
        openLink(link);
    else
        qCDebug(lcPlatform) << "a help page links to" << link << "which is not followed";
}

std::optional<QString> HelpBrowser::insideFile(const QUrl& name) const
{
    if (name.scheme() == PageScheme)
        return name.path();
    if (isHelpFileLink(name))
        return ChmFile::insidePath(name.toString()).section(u'#', 0, 0);
    if (name.isRelative())
        return ChmFile::insidePath(name.path(), FPagePath).section(u'#', 0, 0);
    return std::nullopt;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Every name gets an answer that is not null: on a null one Qt would read
    // the name from the disk itself, and a page shows only what its own file
    // holds. Pictures of the page are laid out by HelpPictures; what is asked
    // for here as a picture is a background.
    const std::optional<QString> path = FFile ? insideFile(name) : std::nullopt;
    switch (type) {
    case QTextDocument::HtmlResource: {
        startPage();
        const QString page = [&] {
            const std::optional<QByteArray> bytes = path ? FFile->read(*path, &FBudget) : std::nullopt;
            if (!bytes)
                return path && FFile->contains(*path) ? damagedPage(*path) : missingPage(path.value_or(name.toString()));
            if (rasterKind(*bytes))
                return picturePage(pageUrl(*path));
            if (isNoPage(*path, *bytes))
                return notAPage(*path);
            return measuredPage(*path, ChmFile::decodeText(*bytes));
        }();
        // Qt lays a page out again when its scroll bar shows, and once more
        // at the width it then has: a page that takes long to lay out has it
        // from the start.
        setVerticalScrollBarPolicy(FSlowPage ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        return page;
    }
    case QTextDocument::StyleSheetResource: {
        // A style sheet is taken once a parse, however many names it is
        // imported by; it is read and weighed once a page.
        const std::optional<ChmSpan> span = path ? FFile->span(*path) : std::nullopt;
        if (!span || FStyleSheetsGiven.contains(*span))
            return QString(u""_s);
        FStyleSheetsGiven.insert(*span);
        if (const auto known = FStyleSheets.constFind(*span); known != FStyleSheets.cend())
            return *known;
        const std::optional<QByteArray> bytes = FFile->read(*path, &FBudget);
        const QString sheet = bytes ? affordedStyleSheet(*path, ChmFile::decodeText(*bytes)) : QString(u""_s);
        FStyleSheets.insert(*span, sheet);
        return sheet;
    }
    case QTextDocument::ImageResource:
        if (const std::optional<QPixmap> background = picture(name))
            return *background;
        // A background that is not served is none: bytes that decode to nothing.
        return QByteArray();
    default:
        return (path ? FFile->read(*path, &FBudget) : std::nullopt).value_or(QByteArray(""));
    }
}

QString HelpBrowser::measuredPage(const QString& path, QString html)
{
    FPagePath = path;
    FParseMicrosLeft = 0;
    if (html.size() > MaxPageCharacters) {
        qCDebug(lcPlatform) << "the help page" << path << "has" << html.size() << "characters";
        return tooComplexPage(path);
    }
    FPageCost = measureHtml(html, ParseLimits);
    if (!FPageCost.withinLimits) {
        qCDebug(lcPlatform) << "the help page" << path << "would take too long to parse:" << FPageCost.elements
                            << "elements," << FPageCost.depth << "deep";
        return tooComplexPage(path);
    }
    FParseMicrosLeft = ParseLimits.micros - FPageCost.micros;
    // Qt builds the page once here, without laying it out: the document it
    // makes tells what laying it out costs, its style sheets taken into
    // account, tables where Qt puts them.
    const LayoutCost layout = [&] {
        QTextDocument trial(this);
        const QUrl url = pageUrl(path);
        trial.setMetaInformation(QTextDocument::DocumentUrl, url.toString());
        trial.setBaseUrl(url.adjusted(QUrl::RemoveFilename));
        trial.setDefaultFont(unzoomedFont());
        trial.setHtml(html);
        return measureLayout(trial);
    }();
    FStyleSheetsGiven.clear();
    if (layout.micros > MaxLayoutMicros || layout.tableDepth > MaxTableDepth) {
        qCDebug(lcPlatform) << "the help page" << path << "would take too long to lay out:" << layout.cells << "cells,"
                            << layout.tableDepth << "tables deep";
        return tooComplexPage(path);
    }
    if (layout.height > MaxPageHeight) {
        qCDebug(lcPlatform) << "the help page" << path << "may be" << layout.height << "pixels tall";
        return tooComplexPage(path);
    }
    FPageTextHeight = layout.textHeight;
    FPageOtherHeight = layout.height - layout.textHeight;
    // Zoomed in past what the page may take, it shows smaller.
    const double size = font().pointSizeF();
    if (FStartingPointSize > 0 && size > maxPointSize())
        zoomInF(float(maxPointSize() - size));
    FSlowPage = layout.micros > SlowLayoutMicros;
    return html;
}

QString HelpBrowser::affordedStyleSheet(const QString& path, QString sheet)
{
    HtmlCost taken = FPageCost;
    const double micros = styleSheetMicros(sheet, FPageCost) + displayMicros(sheet, taken);
    if (micros > FParseMicrosLeft) {
        qCDebug(lcPlatform) << "the style sheet" << path << "would take its help page too long to parse";
        return QString(u""_s);
    }
    FParseMicrosLeft -= micros;
    FPageCost = taken;
    FPageCost.keepsWhiteSpace = FPageCost.keepsWhiteSpace || keepsWhiteSpace(sheet);
    return sheet;
}

void HelpBrowser::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTextBrowser::wheelEvent(event);
        return;
    }
    // Qt would zoom without end, and a page grows taller as it does.
    const double size = font().pointSizeF();
    if (FStartingPointSize <= 0)
        FStartingPointSize = size;
    const double wanted = size + event->angleDelta().y() / 120.0;
    if (size > 0 && wanted > 0)
        zoomInF(float(std::max(std::min(wanted, maxPointSize()), std::min(size, wanted)) - size));
    event->accept();
}

QFont HelpBrowser::unzoomedFont() const
{
    QFont f = document()->defaultFont();
    if (FStartingPointSize > 0)
        f.setPointSizeF(FStartingPointSize);
    return f;
}

double HelpBrowser::maxPointSize() const
{
    const double room = FPageTextHeight > 0 ? (MaxPageHeight - FPageOtherHeight) / FPageTextHeight : MaxZoom;
    return FStartingPointSize * std::clamp(room, 1.0, MaxZoom);
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType)
{
    // A page of the file is HTML whatever it is named: Qt would read one
    // named ".md" as Markdown, which the page's measure does not know.
    QTextBrowser::doSetSource(name, QTextDocument::HtmlResource);
}

HelpWindow::HelpWindow(ChmFile file, const QString& path, const QString& name)
    : QWidget(nullptr, Qt::Window), FFile(std::move(file)), FPath(path), FName(name)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whatever help is still open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BackAction = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Назад"));
    ForwardAction = tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Вперёд"));
    HomeAction = tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Начало"));
    BackAction->setShortcut(QKeySequence::Back);
    ForwardAction->setShortcut(QKeySequence::Forward);

    Contents = new QTreeWidget;
    Contents->setObjectName(QStringLiteral("HelpContents"));
    Contents->setHeaderLabel(QStringLiteral("Содержание"));
    Browser = new HelpBrowser;
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(Contents);
    split->addWidget(Browser);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 650});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(split);
    resize(900, 640);

    connect(BackAction, &QAction::triggered, Browser, &QTextBrowser::backward);
    connect(ForwardAction, &QAction::triggered, Browser, &QTextBrowser::forward);
    connect(HomeAction, &QAction::triggered, this, [this] { Browser->setSource(HelpBrowser::pageUrl(FFile.homePage())); });
    connect(Browser, &QTextBrowser::backwardAvailable, BackAction, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardAction, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::sourceChanged, this, &HelpWindow::markCurrentTopic);
    connect(Contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QString page = item->data(0, Qt::UserRole).toString();
        if (!page.isEmpty())
            Browser->setSource(HelpBrowser::pageUrl(page));
    });
    showFile();
}

HelpWindow::~HelpWindow()
{
    // The pages are still laid out while the window goes, after its file has.
    Browser->setFile(nullptr);
}

bool HelpWindow::reload()
{
    std::optional<ChmFile> file = ChmFile::open(FPath);
    if (!file)
        return false;
    Browser->setFile(nullptr);
    FFile = std::move(*file);
    // The pictures of the old file must not stand in for those of the new one.
    Browser->document()->clear();
    Browser->clearHistory();
    showFile();
    return true;
}

QString HelpWindow::currentPage() const
{
    return Browser->source().path();
}

void HelpWindow::showFile()
{
    Browser->setFile(&FFile);
    setWindowTitle(helpCaption(FFile.title(), FName));
    Contents->clear();
    fillContents(nullptr, FFile.contents());
    if (FFile.contentsCut()) {
        auto* last = new QTreeWidgetItem(Contents);
        last->setText(0, QStringLiteral("Содержание показано не целиком: в нём больше %1 строк.")
                             .arg(QLocale(QLocale::Russian).toString(ChmFile::MaxContentsTopics)));
        // The contents are narrow: the line is cut short there.
        last->setToolTip(0, last->text(0));
        last->setFlags(Qt::ItemIsEnabled);
    }
    Contents->expandToDepth(0);
    // One page needs no contents beside it.
    Contents->setVisible(topicCount(FFile.contents()) > 1);
    if (auto* splitter = qobject_cast<QSplitter*>(Contents->parentWidget()))
        splitter->refresh();
    HomeAction->setEnabled(!FFile.homePage().isEmpty());
    BackAction->setEnabled(false);
    ForwardAction->setEnabled(false);
    if (FFile.homePage().isEmpty())
        Browser->setHtml(QStringLiteral("<html><body><p>В файле справки нет страниц.</p></body></html>"));
    else
        Browser->setSource(HelpBrowser::pageUrl(FFile.homePage()));
}

void HelpWindow::fillContents(QTreeWidgetItem* parent, const std::vector<ChmTopic>& topics)
{
    for (const ChmTopic& t : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Contents);
        item->setText(0, t.name.isEmpty() ? t.path : t.name);
        item->setData(0, Qt::UserRole, t.path);
        fillContents(item, t.children);
    }
}

void HelpWindow::markCurrentTopic(const QUrl& shown)
{
    const QString page = shown.path();
    for (QTreeWidgetItemIterator it(Contents); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString().section(u'#', 0, 0).compare(page, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker quiet(Contents);
            Contents->setCurrentItem(*it);
            return;
        }
}

HelpWindow* showHelpFile(const QString& path, const QString& name)
{
    static QHash<QString, QPointer<HelpWindow>> windows;
    const QString key = QFileInfo(path).absoluteFilePath();
    HelpWindow* window = windows.value(key);
    if (window) {
        if (!window->reload())
            return nullptr;
    } else {
        std::optional<ChmFile> file = ChmFile::open(path);
        if (!file)
            return nullptr;
        window = new HelpWindow(std::move(*file), key, name);
        windows.insert(key, window);
        // In the middle of the screen the program is on, as a viewer opens.
        const QWidget* over = QApplication::activeWindow();
        if (const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        // Help still open when the program ends closes with it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QWidget::close);
    }
    // A help file opened from a modal window (the events guide) is read
    // beside it, not blocked by it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
        window->winId();
        if (QWindow* handle = window->windowHandle())
            handle->setTransientParent(modal->windowHandle());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace platform

#include "HelpWindow.moc"

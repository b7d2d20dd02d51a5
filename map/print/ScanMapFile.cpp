/*
 * Loads the raster layer from an XML index. Each Tile element gives a file and a rectangle;
 * malformed entries and files outside the index's folder are dropped. Every distinct picture's
 * size is then read from its header, and the whole plan is refused if their pixels together pass
 * the limit. Only after that are pictures decoded, each once, and tiles naming the same path share
 * that QImage. The root's attributes set the layer type, opacity and enabled state last, and a
 * layer left without tiles is not returned.
 */
#include "map/print/ScanMapFile.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// No side of a tile picture beyond this is read.
constexpr int MaxTileSide = 16384;
// The pictures of a whole plan decode to at most this many pixels, as one
// rendering of the map: a plan beyond it is not loaded.
constexpr qint64 MaxPlanPixels = 64LL * 1024 * 1024;

// A tile as the index gives it, before its picture is read.
struct TileEntry {
    // Points into the loaded document, so it is valid only while that document lives; makeTile
    // reads it before LoadScanMap returns.
    const platform::xml::Element* element;
    // Cleaned absolute path of the picture; it is also the key that groups tiles sharing one
    // picture.
    QString path;
    float left, top, right, bottom;
};

// The size the picture in `path` has by its header; invalid when it is no
// regular file, does not read or is too large.
QSize pictureSize(const QString& path)
{
    QFile file;
    if (!platform::openRegularFile(file, path)) {
        qCWarning(lcMap) << "raster tile picture missing or no regular file:" << path;
        return {};
    }
    // QImageReader::size reads the header, so an oversized picture is judged without being
    // decoded.
    const QSize size = QImageReader(&file).size();
    if (!size.isValid() || size.width() > MaxTileSide || size.height() > MaxTileSide) {
        qCWarning(lcMap) << "raster tile picture unreadable or too large:" << path;
        return {};
    }
    return size;
}

QImage decodePicture(const QString& path)
{
    QFile file;
    if (!platform::openRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcMap) << "raster tile picture unreadable:" << path << reader.errorString();
    return image;
}

// Parses a numeric attribute. A missing, unparsable, infinite or NaN value, or one whose magnitude
// passes 1e30, gives nullopt, so the cast to float below stays finite.
std::optional<float> number(const platform::xml::Element& e, QStringView name)
{
    const std::optional<QString> text = e.attribute(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > 1e30)
        return std::nullopt;
    return float(v);
}

// "True" in any letter case, or "1", is true; any other present text is false; a missing attribute
// gives `otherwise`.
bool isTrue(const std::optional<QString>& text, bool otherwise)
{
    if (!text)
        return otherwise;
    const QString t = text->trimmed();
    return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1");
}

std::optional<TileEntry> readTile(const platform::xml::Element& e, const QDir& folder)
{
    const std::optional<QString> file = e.attribute(u"File");
    const std::optional<float> left = number(e, u"Left"), top = number(e, u"Top"), right = number(e, u"Right"),
                               bottom = number(e, u"Bottom");
    // Rejects empty or inverted rectangles too: Left=10 with Right=10 fails the strict comparison.
    if (!file || !left || !top || !right || !bottom || !(*right > *left) || !(*bottom > *top)) {
        qCWarning(lcMap) << "raster tile without a picture or a rectangle:" << file.value_or(QString());
        return std::nullopt;
    }
    // Resolving against the index folder and cleaning collapses ".." segments before the
    // containment check below.
    const QString path = QDir::cleanPath(folder.absoluteFilePath(*file));
    if (!platform::isInsideFolder(folder.absolutePath(), path)) {
        qCWarning(lcMap) << "raster tile outside its folder:" << *file;
        return std::nullopt;
    }
    return TileEntry{&e, path, *left, *top, *right, *bottom};
}

TZybHugeTile makeTile(const TileEntry& t, const QImage& picture)
{
    TZybHugeTile tile;
    tile.Bitmap = picture;
    tile.Text = t.element->text.trimmed();
    tile.Left = t.left;
    tile.Top = t.top;
    tile.Right = t.right;
    tile.Bottom = t.bottom;
    // Pixels per map unit, computed in double: a 4400-pixel-wide picture over Left -300..Right
    // 4100 gives 4400 / 4400 = 1.
    tile.ScaleX = float(picture.width() / (double(t.right) - t.left));
    tile.ScaleY = float(picture.height() / (double(t.bottom) - t.top));
    // A tile without an Enabled attribute is drawn.
    tile.Enabled = isTrue(t.element->attribute(u"Enabled"), true) ? 1 : 0;
    return tile;
}

} // namespace

std::unique_ptr<TZybHugeBitmap> LoadScanMap(const QString& indexFile)
{
    if (!platform::isRegularFile(indexFile))
        return nullptr;
    QString error;
    const std::optional<platform::xml::Document> doc = platform::xml::Document::load(indexFile, &error);
    // Only a document whose root element is ScanMap counts as an index.
    if (!doc || doc->root.name != QStringLiteral("ScanMap")) {
        qCWarning(lcMap) << "raster layer index unreadable:" << indexFile << error;
        return nullptr;
    }
    const QDir folder = QFileInfo(indexFile).absoluteDir();
    std::vector<TileEntry> entries;
    for (const platform::xml::Element& e : doc->root.children)
        if (e.name == QStringLiteral("Tile"))
            if (std::optional<TileEntry> t = readTile(e, folder))
                entries.push_back(std::move(*t));
    // Every picture once, however many tiles show it; their sizes are read
    // from their headers and judged together before any is decoded.
    std::map<QString, QSize> sizes;
    qint64 pixels = 0;
    for (const TileEntry& t : entries)
        if (const auto [it, added] = sizes.emplace(t.path, QSize()); added) {
            it->second = pictureSize(t.path);
            if (it->second.isValid())
                pixels += qint64(it->second.width()) * it->second.height();
        }
    // Two 8192x4096 pictures total exactly 64 Mpx and still load; one pixel more refuses the plan.
    if (pixels > MaxPlanPixels) {
        qCWarning(lcMap) << "raster layer left out: its pictures take" << pixels / (1024 * 1024) << "Mpx, more than"
                         << MaxPlanPixels / (1024 * 1024) << ":" << indexFile;
        return nullptr;
    }
    std::map<QString, QImage> decoded;
    for (const auto& [path, size] : sizes)
        if (size.isValid())
            if (QImage image = decodePicture(path); !image.isNull())
                decoded.emplace(path, std::move(image));
    auto layer = std::make_unique<TZybHugeBitmap>();
    // Tiles whose picture failed to decode are left out; AddTile also cuts each tile's text.
    for (const TileEntry& t : entries)
        if (const auto it = decoded.find(t.path); it != decoded.end())
            layer->AddTile(makeTile(t, it->second));
    if (layer->Tiles().empty())
        return nullptr;
    const platform::xml::Element& root = doc->root;
    // Any LayerType other than "Front" (letter case ignored), a missing one included, gives the
    // back layer.
    layer->LayerType = root.attribute(u"LayerType").value_or(QString()).trimmed().compare(
                           QStringLiteral("Front"), Qt::CaseInsensitive) == 0
                           ? zybFront
                           : zybBack;
    if (const std::optional<float> alpha = number(root, u"AlphaBlending"))
        layer->SetAlphaBlending(uint8_t(std::clamp(std::lround(*alpha), 0L, 255L)));
    // Set last, while the layer has no maps, so the change triggers no redraw; a missing attribute
    // enables the layer.
    layer->SetEnabled(isTrue(root.attribute(u"Enabled"), true));
    return layer;
}

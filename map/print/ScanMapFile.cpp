#include "map/print/ScanMapFile.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Xml.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// No side of a tile picture beyond this is read.
constexpr int MaxTileSide = 16384;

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

bool isTrue(const std::optional<QString>& text, bool otherwise)
{
    if (!text)
        return otherwise;
    const QString t = text->trimmed();
    return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1");
}

std::optional<TZybHugeTile> readTile(const platform::xml::Element& e, const QDir& folder)
{
    const std::optional<QString> file = e.attribute(u"File");
    const std::optional<float> left = number(e, u"Left"), top = number(e, u"Top"), right = number(e, u"Right"),
                               bottom = number(e, u"Bottom");
    if (!file || !left || !top || !right || !bottom || !(*right > *left) || !(*bottom > *top)) {
        qCWarning(lcMap) << "raster tile without a picture or a rectangle:" << file.value_or(QString());
        return std::nullopt;
    }
    const QString path = QDir::cleanPath(folder.absoluteFilePath(*file));
    if (!platform::isInsideFolder(folder.absolutePath(), path)) {
        qCWarning(lcMap) << "raster tile outside its folder:" << *file;
        return std::nullopt;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxTileSide || size.height() > MaxTileSide) {
        qCWarning(lcMap) << "raster tile picture missing or too large:" << path;
        return std::nullopt;
    }
    TZybHugeTile tile;
    tile.Bitmap = reader.read();
    if (tile.Bitmap.isNull()) {
        qCWarning(lcMap) << "raster tile picture unreadable:" << path << reader.errorString();
        return std::nullopt;
    }
    tile.Text = e.text.trimmed();
    tile.Left = *left;
    tile.Top = *top;
    tile.Right = *right;
    tile.Bottom = *bottom;
    tile.ScaleX = float(tile.Bitmap.width() / (double(*right) - *left));
    tile.ScaleY = float(tile.Bitmap.height() / (double(*bottom) - *top));
    tile.Enabled = isTrue(e.attribute(u"Enabled"), true) ? 1 : 0;
    return tile;
}

} // namespace

std::unique_ptr<TZybHugeBitmap> LoadScanMap(const QString& indexFile)
{
    if (!QFileInfo(indexFile).isFile())
        return nullptr;
    QString error;
    const std::optional<platform::xml::Document> doc = platform::xml::Document::load(indexFile, &error);
    if (!doc || doc->root.name != QStringLiteral("ScanMap")) {
        qCWarning(lcMap) << "raster layer index unreadable:" << indexFile << error;
        return nullptr;
    }
    const QDir folder = QFileInfo(indexFile).absoluteDir();
    auto layer = std::make_unique<TZybHugeBitmap>();
    for (const platform::xml::Element& e : doc->root.children)
        if (e.name == QStringLiteral("Tile"))
            if (std::optional<TZybHugeTile> tile = readTile(e, folder))
                layer->AddTile(std::move(*tile));
    if (layer->Tiles().empty())
        return nullptr;
    const platform::xml::Element& root = doc->root;
    layer->LayerType = root.attribute(u"LayerType").value_or(QString()).trimmed().compare(
                           QStringLiteral("Front"), Qt::CaseInsensitive) == 0
                           ? zybFront
                           : zybBack;
    if (const std::optional<float> alpha = number(root, u"AlphaBlending"))
        layer->SetAlphaBlending(uint8_t(std::clamp(std::lround(*alpha), 0L, 255L)));
    layer->SetEnabled(isTrue(root.attribute(u"Enabled"), true));
    return layer;
}

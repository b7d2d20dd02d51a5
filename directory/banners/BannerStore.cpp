/*
 * Loads advertising pictures from the scratch dataset's banner and panel tables into TBanner
 * values, turning each stored blob into a bitmap through bitmapOf. NextBannerIndex moves the
 * banner rotation forward through the list that was read.
 */
#include "directory/banners/BannerStore.h"

#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "platform/Db.h"
#include "platform/Log.h"

namespace {

// The pictures are bitmaps as stored; another format fails like a damaged one.
QImage bitmapOf(const platform::DbField& field, int diagnostic)
{
    const std::optional<QByteArray> bytes = BlobToStream(field);
    // Only BMP data is decoded; a missing blob also gives a null image.
    QImage picture = bytes ? QImage::fromData(*bytes, "BMP") : QImage();
    // Each unreadable picture is logged and reported with the caller's diagnostic number. The
    // banner is still kept, just without a picture.
    if (picture.isNull()) {
        qCWarning(lcDirectory) << "an advertising picture cannot be read, column" << field.name();
        ShowErrorMessage(diagnostic);
    }
    return picture;
}

} // namespace

std::vector<TBanner> ReadBanners(platform::DbDataset& scratch)
{
    scratch.open(QStringLiteral("SELECT * FROM banner ORDER BY rowid"));
    std::vector<TBanner> banners;
    for (scratch.first(); !scratch.eof(); scratch.next()) {
        TBanner b;
        // A non-numeric id_main becomes 0.
        b.IdMain = scratch.field(QStringLiteral("id_main")).toInt().value_or(0);
        b.Picture = bitmapOf(scratch.field(QStringLiteral("file")), 22);
        banners.push_back(std::move(b));
    }
    return banners;
}

std::vector<TBanner> ReadPanelAds(platform::DbDataset& scratch)
{
    scratch.open(QStringLiteral("SELECT * FROM panel ORDER BY rowid LIMIT 2"));
    std::vector<TBanner> ads;
    for (scratch.first(); !scratch.eof(); scratch.next()) {
        TBanner b;
        // Only panel rows fill Id; banners read above keep its default.
        b.Id = scratch.field(QStringLiteral("id")).toInt().value_or(0);
        b.IdMain = scratch.field(QStringLiteral("id_main")).toInt().value_or(0);
        b.Picture = bitmapOf(scratch.field(QStringLiteral("File")), 9);
        ads.push_back(std::move(b));
    }
    return ads;
}

int NextBannerIndex(int index, int count)
{
    if (count <= 0)
        return -1;
    const int next = index + 1;
    // With count 3, index 2 wraps to 0 and index 0 gives 1. Any negative start, such as -1 or -5,
    // also gives 0.
    return next >= count || next < 0 ? 0 : next;
}

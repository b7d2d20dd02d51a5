#pragma once
// The directory database info.db of every city: organisations across rubrics,
// their addresses on the streets and houses of the city's sample map (planStreets)
// with the index of the building in the map's object list, telephones of every
// kind, working hours, discounts, the organisations shown when the city opens
// (AutoLoad) and the logos of some organisations: pictures and notes on the
// map and result logos (logo, logo_kord, logo_p, logo_r).
//
// Not written here: the Town table with the scrambled map, and the tables of
// banners, tips (TipsUnit) and the splash (SplashUnit). The icons of the logo
// notes are in the city's pict.lib (PictLibUnit).
#include "tests/support/sample/SampleUnit.h"

namespace sample {

class InfoDbUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("info.db"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// Kinds of telephones the directory stores: telephone, fax, mobile, long
// distance, and an extension that is shown as written.
inline constexpr const char16_t* SamplePhoneKinds[] = {u"т", u"ф", u"м", u"i", u"д"};

// What a rubric's organisations do, which tells what their adverts, coupons
// and telephone lines say; the public ones (schools, hospitals, notaries,
// housing offices) do not advertise.
enum class SampleSector { Trade, Food, Service, Office, Medicine, Leisure, Night, Transport, Public };

// The sector of a rubric of the sample directory by its name; Public for any other.
SampleSector sampleSectorOf(const QString& rubric);

// The rubric of the organisations with a discount: the Town table's dtop.
inline constexpr int SampleDiscountRubricId = 100;
// The street of the warehouses out of town that some organisations list: no
// row of the city's Streets names it.
inline constexpr int SampleUnlistedStreetId = 9000;

// The hue of an organisation's logo, the same for its picture and its icon.
inline int sampleLogoHue(int idMain) { return (idMain * 137) % 360; }

} // namespace sample

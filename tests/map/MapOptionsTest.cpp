/*
 * Checks the map option set against one table. Each row names an option and carries a setter and
 * getter, the value after creation, an input, what the setter must store, and whether setting it
 * fires OnChange. The macros build the setter and getter lambdas from an option name so that
 * integer, real and text options share one row type through QVariant. Further tests cover pens and
 * brushes, font-name cutting, the far points of the 3D reference line and the house-number box
 * size.
 */
#include "map/MapOptions.h"

#include <QColor>
#include <QImage>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

struct Row {
    const char* name;
    std::function<void(TZybMapOptions&, const QVariant&)> set;
    std::function<QVariant(const TZybMapOptions&)> get;
    QVariant initial;   // the value after creation
    QVariant input;
    QVariant stored;
    // Whether setting the option must call OnChange exactly once, with the new value already in
    // place.
    bool callsBack;
};

// Integer, bool and enum options go through long long, so every such row compares as the same
// QVariant type whatever the option's own type.
#define OPTION(name, type)                                                                                         \
    #name, [](TZybMapOptions& o, const QVariant& v) { o.Set##name(static_cast<type>(v.value<long long>())); },    \
        [](const TZybMapOptions& o) { return QVariant::fromValue(static_cast<long long>(o.name())); }
// Real options are compared as double; mpLineWidthMin's initial value is written as
// double(0.0001f) to match a float widened to double.
#define REAL_OPTION(name, type)                                                                                    \
    #name, [](TZybMapOptions& o, const QVariant& v) { o.Set##name(static_cast<type>(v.toDouble())); },           \
        [](const TZybMapOptions& o) { return QVariant(double(o.name())); }
#define TEXT_OPTION(name)                                                                                          \
    #name, [](TZybMapOptions& o, const QVariant& v) { o.Set##name(v.toString()); },                              \
        [](const TZybMapOptions& o) { return QVariant(o.name()); }

using L = long long;
// Longer than the 255 characters FontSystem keeps.
const QString kLongName = QString(300, QLatin1Char('F'));

// Rows repeat an option to cover its rules. mpNumberDomSizeFont raises anything below 6 to 6.
// View3DAngle wraps by 360 and keeps the sign (370 to 10, -390 to -30, ±360 to 0). StepLinza keeps
// 50 for 100, -1 and NaN but accepts 99.5 and 0, and ZoneFindLine keeps 3 for -1.
const std::vector<Row>& rows()
{
    // A function-local static, built on the first call and shared by every test.
    static const std::vector<Row> table = {
        {OPTION(mpEdit, bool), L(1), L(0), L(0), true},
        {OPTION(mpGrid, bool), L(0), L(1), L(1), true},
        {OPTION(mpDelete, bool), L(0), L(1), L(1), false},
        {OPTION(mpGuideLines, bool), L(1), L(0), L(0), true},
        {OPTION(mpHint, bool), L(0), L(1), L(1), false},
        {OPTION(mpNumberDom, bool), L(0), L(1), L(1), true},
        {OPTION(mpNumberDomSizeFont, int), L(8), L(3), L(6), true},
        {OPTION(mpNumberDomSizeFont, int), L(8), L(6), L(6), true},
        {OPTION(mpNumberDomSizeFont, int), L(8), L(-20), L(6), true},
        {OPTION(mpNumberDomSizeFont, int), L(8), L(14), L(14), true},
        {OPTION(mpNumberDomFill, bool), L(1), L(0), L(0), true},
        {OPTION(mpNumberDomBold, bool), L(0), L(1), L(1), true},
        {OPTION(mpNumberDomBorder, bool), L(1), L(0), L(0), true},
        {OPTION(mpNumberDomBorderColor, qint32), L(0xFFFFFF), L(0xF0F0F0), L(0xF0F0F0), true},
        {OPTION(mpLinzaDouble, bool), L(0), L(1), L(1), false},
        {OPTION(mpAllMapAfterLoad, bool), L(0), L(1), L(1), true},
        {OPTION(mpNoScroll, bool), L(0), L(1), L(1), false},
        {OPTION(mpLocked, bool), L(0), L(1), L(1), false},
        {REAL_OPTION(mpLineWidthMin, float), double(0.0001f), 0.5, 0.5, true},
        {OPTION(View3D, bool), L(0), L(1), L(1), true},
        {OPTION(View3DAngle, int), L(0), L(370), L(10), true},
        {OPTION(View3DAngle, int), L(0), L(-30), L(-30), true},
        {OPTION(View3DAngle, int), L(0), L(-390), L(-30), true},
        {OPTION(View3DAngle, int), L(0), L(359), L(359), true},
        {OPTION(View3DAngle, int), L(0), L(360), L(0), true},
        {OPTION(View3DAngle, int), L(0), L(-360), L(0), true},
        {OPTION(View3DAngle, int), L(0), L(80), L(80), true},
        {REAL_OPTION(MinScale3D, float), 299.0, 150.5, 150.5, true},
        {REAL_OPTION(MinScaleAddress, double), 299.0, 500.0, 500.0, true},
        {REAL_OPTION(MinScaleIcon, double), 1.0, 20.0, 20.0, true},
        {OPTION(MeasureFontSize, int), L(12), L(9), L(9), true},
        {OPTION(RefreshLink, bool), L(0), L(1), L(1), false},
        {OPTION(Texture, bool), L(0), L(1), L(1), true},
        {TEXT_OPTION(FontSystem), QStringLiteral("Arial Cyr"), QStringLiteral("Verdana"), QStringLiteral("Verdana"), true},
        {TEXT_OPTION(FontSystem), QStringLiteral("Arial Cyr"), kLongName, kLongName.left(255), true},
        {TEXT_OPTION(FontSystem1), QStringLiteral("Times New Roman Cyr"), QStringLiteral("Georgia"),
         QStringLiteral("Georgia"), true},
        {OPTION(ObjectView, int), L(3), L(1), L(1), true},
        {OPTION(SizeRect, int), L(4), L(6), L(6), true},
        {REAL_OPTION(StepLinza, double), 50.0, 100.0, 50.0, false},
        {REAL_OPTION(StepLinza, double), 50.0, -1.0, 50.0, false},
        {REAL_OPTION(StepLinza, double), 50.0, 99.5, 99.5, false},
        {REAL_OPTION(StepLinza, double), 50.0, 0.0, 0.0, false},
        {REAL_OPTION(StepLinza, double), 50.0, std::numeric_limits<double>::quiet_NaN(), 50.0, false},
        {OPTION(WidthRectLinza, int), L(3), L(5), L(5), false},
        {OPTION(StepScroll, int), L(50), L(20), L(20), false},
        {OPTION(DelayScroll, int), L(50), L(10), L(10), false},
        {OPTION(ZoneScroll, int), L(30), L(15), L(15), false},
        {OPTION(MoveCell, bool), L(0), L(1), L(1), false},
        {OPTION(BorderSelectedObject, bool), L(1), L(0), L(0), false},
        {OPTION(UndoLevels, int), L(20), L(5), L(5), false},
        {OPTION(ShowMeasure, bool), L(1), L(0), L(0), true},
        {OPTION(MeasureType, tMeasureType), L(zybMeasureLastSegment), L(zybMeasureHint), L(zybMeasureHint), true},
        {OPTION(MeasureColor, qint32), L(20 | 200 << 8 | 20 << 16), L(15764262), L(15764262), true},
        {OPTION(MeasureHintColor, qint32), L(0xFFFFFF), L(0xFF), L(0xFF), true},
        {OPTION(ShowPointsObject, bool), L(0), L(1), L(1), true},
        {OPTION(UseGDIPlus, bool), L(0), L(1), L(1), true},
        {OPTION(AlphaBlending, quint8), L(255), L(100), L(100), true},
        {OPTION(AntiAliasing, zybSmothing), L(zybSmoothingModeDefault), L(zybSmoothingModeNone),
         L(zybSmoothingModeNone), true},
        {OPTION(LockScrollOutMap, bool), L(0), L(1), L(1), false},
        {OPTION(SystemPopUpMenu, bool), L(1), L(0), L(0), false},
        {OPTION(CancelAction, tZybCancelAction), L(zybRightButton), L(zybDblClick), L(zybDblClick), false},
        {OPTION(ZoneFindLine, int), L(3), L(7), L(7), false},
        {OPTION(ZoneFindLine, int), L(3), L(-1), L(3), false},
        {OPTION(ZoneFindLine, int), L(3), L(0), L(0), false},
        {OPTION(ShowRegion, bool), L(1), L(0), L(0), false},
        {OPTION(BorderLeft, int), L(0), L(10), L(10), false},
        {OPTION(BorderRight, int), L(0), L(11), L(11), false},
        {OPTION(BorderTop, int), L(0), L(12), L(12), false},
        {OPTION(BorderBottom, int), L(0), L(13), L(13), false},
        {OPTION(SelectRegionAlpha, quint8), L(200), L(50), L(50), true},
        {OPTION(AddressUpperCase, bool), L(1), L(0), L(0), false},
    };
    return table;
}

// Reads the int as 0xBBGGRR: red in the low byte, blue in the third.
QColor tcolor(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// Notification starts on. The default pens are solid and one pixel wide and the brushes solid,
// with colours given as 0xBBGGRR values.
TEST(MapOptions, ValuesAfterCreation)
{
    const TZybMapOptions o;
    EXPECT_TRUE(o.Notify());
    for (const Row& r : rows())
        EXPECT_EQ(r.get(o), r.initial) << r.name;

    EXPECT_EQ(o.RectPen().color(), tcolor(0x00FF00));
    EXPECT_EQ(o.RectPen().style(), Qt::SolidLine);
    EXPECT_EQ(o.RectPen().width(), 1);
    EXPECT_EQ(o.RectBrush().color(), tcolor(0x2FB900));
    EXPECT_EQ(o.RectBrush().style(), Qt::SolidPattern);
    EXPECT_EQ(o.SelectRegionPen().color(), tcolor(0xFFE000));
    EXPECT_EQ(o.SelectRegionPen().style(), Qt::SolidLine);
    EXPECT_EQ(o.SelectRegionPen().width(), 1);
    EXPECT_EQ(o.SelectRegionBrush().color(), tcolor(0xFF8000));
    EXPECT_EQ(o.SelectRegionBrush().style(), Qt::SolidPattern);
}

TEST(MapOptions, SettersStoreByTheirRuleAndNotifyDrawingOptionsOnly)
{
    // Each row runs on fresh options three ways: with a callback, with notification off, and with
    // no callback bound. The stored value must be the same each time.
    for (const Row& r : rows()) {
        TZybMapOptions o;
        int calls = 0;
        QVariant seen;
        o.OnChange = [&] {
            ++calls;
            seen = r.get(o); // the value is stored before the callback runs
        };
        r.set(o, r.input);
        EXPECT_EQ(r.get(o), r.stored) << r.name << " " << r.input.toString().toStdString();
        EXPECT_EQ(calls, r.callsBack ? 1 : 0) << r.name;
        if (r.callsBack) {
            EXPECT_EQ(seen, r.stored) << r.name;
        }

        // Notification off, or no callback bound: the value is still stored.
        TZybMapOptions quiet;
        int quietCalls = 0;
        quiet.OnChange = [&] { ++quietCalls; };
        quiet.SetNotify(false);
        r.set(quiet, r.input);
        EXPECT_EQ(r.get(quiet), r.stored) << r.name;
        EXPECT_EQ(quietCalls, 0) << r.name;
        TZybMapOptions unbound;
        r.set(unbound, r.input);
        EXPECT_EQ(r.get(unbound), r.stored) << r.name;
    }
}

// The callback fires even when the new value equals the current one.
TEST(MapOptions, UnchangedDrawingValueStillNotifies)
{
    TZybMapOptions o;
    int calls = 0;
    o.OnChange = [&] { ++calls; };
    o.SetmpNumberDomSizeFont(8);
    o.SetView3D(false);
    EXPECT_EQ(calls, 2);
}

// The setters keep their own copies, so later edits to the passed QPen or QBrush do not reach the
// options. None of the four pen and brush setters fires OnChange.
TEST(MapOptions, PensAndBrushesAreCopies)
{
    TZybMapOptions o;
    int calls = 0;
    o.OnChange = [&] { ++calls; };
    QPen pen(QColor(10, 20, 30), 3, Qt::DashLine);
    o.SetRectPen(pen);
    pen.setColor(Qt::red);
    pen.setWidth(7);
    EXPECT_EQ(o.RectPen().color(), QColor(10, 20, 30));
    EXPECT_EQ(o.RectPen().width(), 3);
    EXPECT_EQ(o.RectPen().style(), Qt::DashLine);

    QBrush brush(QColor(1, 2, 3), Qt::CrossPattern);
    o.SetSelectRegionBrush(brush);
    brush.setColor(Qt::blue);
    EXPECT_EQ(o.SelectRegionBrush().color(), QColor(1, 2, 3));
    EXPECT_EQ(o.SelectRegionBrush().style(), Qt::CrossPattern);
    o.SetSelectRegionPen(QPen(Qt::green));
    o.SetRectBrush(QBrush(Qt::yellow));
    EXPECT_EQ(calls, 0);
}

// At most 255 UTF-16 units are kept, and a surrogate pair crossing the limit is dropped whole: 254
// letters plus an emoji cut to 254, not 255.
TEST(MapOptions, FontNamesAreCutWithoutSplittingACharacter)
{
    EXPECT_EQ(TZybMapOptions::CutFontName(QString(255, QLatin1Char('a'))).size(), 255);
    QString s = QString(254, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("bc");
    const QString cut = TZybMapOptions::CutFontName(s);
    EXPECT_EQ(cut, QString(254, QLatin1Char('a')));
    TZybMapOptions o;
    o.SetFontSystem1(s);
    EXPECT_EQ(o.FontSystem1(), cut);
}

// The two far points lie 1e9 from the centre on each axis. At angle 0 both sit at x - 1e9, one
// above and one below, and each further 90 degrees turns the pair.
TEST(MapOptions, FarPointsOfThe3DReferenceLine)
{
    TZybMapOptions o;
    o.SetNotify(false);
    const double cx = 12345.678, cy = -4321.25;
    struct Case {
        int angle;
        double x1, y1, x2, y2; // offsets from the centre
    } cases[] = {
        {0, -1e9, -1e9, -1e9, 1e9},
        {90, -1e9, 1e9, 1e9, 1e9},
        {180, 1e9, 1e9, 1e9, -1e9},
        {-90, 1e9, -1e9, -1e9, -1e9},
    };
    for (const auto& c : cases) {
        o.SetView3DAngle(c.angle);
        const auto [p1, p2] = o.FarPoints3D(cx, cy);
        // Offsets from the centre survive at 1e9: single precision would lose them.
        EXPECT_NEAR(p1.x() - cx, c.x1, 1e-6) << c.angle;
        EXPECT_NEAR(p1.y() - cy, c.y1, 1e-6) << c.angle;
        EXPECT_NEAR(p2.x() - cx, c.x2, 1e-6) << c.angle;
        EXPECT_NEAR(p2.y() - cy, c.y2, 1e-6) << c.angle;
    }
}

// The box is wider than tall, the same call twice gives the same size, and it grows with the font
// size.
TEST(MapOptions, HouseNumberBoxFollowsFontAndSize)
{
    TZybMapOptions o;
    o.SetNotify(false);
    QImage buffer(10, 10, QImage::Format_RGB32);
    const QSizeF small = o.HouseNumberBoxSize(&buffer);
    EXPECT_GT(small.width(), small.height());
    EXPECT_GT(small.height(), 0);
    EXPECT_EQ(o.HouseNumberBoxSize(&buffer), small);
    o.SetmpNumberDomSizeFont(16);
    const QSizeF big = o.HouseNumberBoxSize(&buffer);
    EXPECT_GT(big.width(), small.width() * 1.5);
    EXPECT_GT(big.height(), small.height());
    // Twice the resolution, twice the pixels.
    QImage fine(10, 10, QImage::Format_RGB32);
    fine.setDotsPerMeterX(buffer.dotsPerMeterX() * 2);
    fine.setDotsPerMeterY(buffer.dotsPerMeterY() * 2);
    EXPECT_NEAR(o.HouseNumberBoxSize(&fine).width(), big.width() * 2, big.width() * 0.15);
    // Without a target image a positive size is still produced.
    EXPECT_GT(o.HouseNumberBoxSize().width(), 0);
}

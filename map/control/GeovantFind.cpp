// Finding things on the map and showing them: the street and town dictionaries,
// the address and id searches, fitting the view to objects or a rectangle,
// flying to a point, and the timed end of a blink.
#include "map/control/Geovant.h"

#include "platform/Cp1251.h"
#include "platform/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool usableScale(double v)
{
    return std::isfinite(v) && v > 0;
}

// Upper case as the map stores its texts: a letter whose capital has no byte in
// Windows-1251 (such as the micro sign) stays as it is, so every text remains
// writable in the map's code page.
QString addressUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        const QChar u = c.toUpper();
        unsigned char byte = 0;
        if (u != c && platform::unicodeToCp1251(u.unicode(), byte))
            c = u;
    }
    return out;
}

// Bounds over the four frame corners, so that a record with its corners out of
// order still gives its true box.
struct Box {
    double MinX = std::numeric_limits<double>::infinity();
    double MinY = std::numeric_limits<double>::infinity();
    double MaxX = -std::numeric_limits<double>::infinity();
    double MaxY = -std::numeric_limits<double>::infinity();
    bool Any = false;

    void Add(const TZYBMapObjectMem& o)
    {
        for (const TZybMapPoint& p : o.Frame) {
            MinX = std::min(MinX, double(p.X));
            MinY = std::min(MinY, double(p.Y));
            MaxX = std::max(MaxX, double(p.X));
            MaxY = std::max(MaxY, double(p.Y));
        }
        Any = true;
    }
};

} // namespace

// ---- Dictionaries -----------------------------------------------------------------

QString TGeovant::AddressName(const QString& name) const
{
    const QString trimmed = platform::trimText(name);
    return Options.AddressUpperCase() ? addressUpper(trimmed) : trimmed;
}

int TGeovant::FindTownId(const QString& name) const
{
    const QString n = AddressName(name);
    if (n.isEmpty())
        return -1;
    const auto id = Towns().IdOf(n);
    return id ? *id : -1;
}

int TGeovant::FindStreetId(const QString& name) const
{
    const QString n = AddressName(name);
    if (n.isEmpty())
        return -1;
    const auto id = Streets().IdOf(n);
    return id ? *id : -1;
}

int TGeovant::AddTown(const QString& name)
{
    const QString n = AddressName(name);
    if (n.isEmpty())
        return -1;
    if (const auto id = Towns().IdOf(n))
        return *id;
    const qint32 next = FData.Header.NextTownId;
    // Past 32767 the id would wrap to a negative value, which means "no town".
    if (next < 0 || next > MaxDictionaryId)
        return -1;
    Towns().Add(n, qint16(next));
    FData.Header.NextTownId = next + 1;
    SyncLinkedMaps();
    return next;
}

int TGeovant::AddStreet(const QString& name)
{
    const QString n = AddressName(name);
    if (n.isEmpty())
        return -1;
    if (const auto id = Streets().IdOf(n))
        return *id;
    const qint32 next = FData.Header.NextStreetId;
    if (next < 0 || next > MaxDictionaryId)
        return -1;
    Streets().Add(n, qint16(next));
    FData.Header.NextStreetId = next + 1;
    SyncLinkedMaps();
    return next;
}

// ---- Searches ---------------------------------------------------------------------

int TGeovant::FindAddress(int typeCode, const QString& town, const QString& street, const QString& house)
{
    FoundObjects.clear();
    int townId = -1;
    if (!town.isEmpty()) {
        townId = FindTownId(town);
        if (townId == -1)
            return -1;
    }
    const TZybMapList& objects = Objects();
    auto matches = [&](const TZYBMapObjectMem& o) {
        return o.HasAddress && o.Address && (typeCode < 0 || typeCode == o.TypeCode) &&
               (townId == -1 || townId == o.Address->TownId);
    };
    if (townId == -1 || !street.isEmpty()) {
        const int streetId = FindStreetId(street);
        if (streetId == -1)
            return -1;
        // Stored house numbers are compared as they are, only upper-cased.
        const QString wanted = addressUpper(platform::trimText(house));
        for (size_t i = 0; i < objects.size(); ++i) {
            const TZYBMapObjectMem& o = objects[i];
            if (!matches(o))
                continue;
            const TZybMapAddress& a = *o.Address;
            if ((a.StreetId == streetId && addressUpper(a.House.Text()) == wanted) ||
                (a.Street1Id == streetId && addressUpper(a.House1.Text()) == wanted))
                FoundObjects.push_back(int(i));
        }
    } else {
        for (size_t i = 0; i < objects.size(); ++i)
            if (matches(objects[i]))
                FoundObjects.push_back(int(i));
    }
    return FoundObjects.empty() ? -1 : FoundObjects.front();
}

int TGeovant::FindById(int id, bool fromEnd)
{
    FoundObjects.clear();
    const TZybMapList& objects = Objects();
    const int n = int(objects.size());
    for (int k = 0; k < n; ++k) {
        const int i = fromEnd ? n - 1 - k : k;
        if (objects[size_t(i)].ID == id)
            FoundObjects.push_back(i);
    }
    FireEvent(OnAfterFind, *this, !FoundObjects.empty());
    return FoundObjects.empty() ? -1 : FoundObjects.back();
}

// ---- Fitting the view -------------------------------------------------------------

void TGeovant::ZoomToObjects(std::span<const int> indexes, double newScale)
{
    if (indexes.empty() || std::isnan(newScale) || newScale == 0)
        return;
    const TZybMapList& objects = Objects();
    Box box;
    for (const int i : indexes)
        if (i >= 0 && size_t(i) < objects.size())
            box.Add(objects[size_t(i)]);
    // A damaged frame would leave the window origin at NaN for good.
    if (!box.Any || !std::isfinite(box.MinX) || !std::isfinite(box.MinY) || !std::isfinite(box.MaxX) ||
        !std::isfinite(box.MaxY))
        return;
    double w = std::abs(box.MaxX - box.MinX);
    double h = std::abs(box.MaxY - box.MinY);
    if (w == 0)
        w = 0.1;
    if (h == 0)
        h = 0.1;
    const double s = SafeScale();
    FData.Header.XWind = float(box.MinX + w / 2 - width() * 100.0 / s / 2);
    FData.Header.YWind = float(box.MinY + h / 2 - height() * 100.0 / s / 2);
    const double fit = std::min(std::min(100.0 * width() / w, 100.0 * height() / h), double(ScaleFind));
    // A window of no size or a ScaleFind of 0 gives no usable scale; SetScale
    // then keeps the old one with the box centred.
    SetScale(newScale > 0 ? newScale : fit);
}

void TGeovant::ZoomToRect(float X1, float Y1, float X2, float Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    float w = std::abs(X2 - X1);
    float h = std::abs(Y2 - Y1);
    if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(w) || !std::isfinite(h))
        return;
    if (w == 0)
        w = 1.0f;
    if (h == 0)
        h = 1.0f;
    const double s = SafeScale();
    FData.Header.XWind = float(X1 + w / 2 - width() * 100.0 / s / 2);
    FData.Header.YWind = float(Y1 + h / 2 - height() * 100.0 / s / 2);
    SetScale(std::min(100.0 * width() / w, 100.0 * height() / h));
}

TGeovant::TScrollStep TGeovant::ScrollStepFor(double dx, double dy)
{
    // Halves go to the even neighbour, as everywhere else in the view.
    const int a = int(std::nearbyint(std::abs(dx)));
    const int b = int(std::nearbyint(std::abs(dy)));
    if (dx < -0.5) {
        if (dy < -0.5)
            return {4, a, b};
        if (dy > 0.5)
            return {7, a, b};
        return {0, a, 0};
    }
    if (dx > 0.5) {
        if (dy < -0.5)
            return {5, a, b};
        if (dy > 0.5)
            return {6, a, b};
        return {2, a, 0};
    }
    if (dy <= -0.5)
        return {1, 0, b};
    if (dy >= 0.5)
        return {3, 0, b};
    return {};
}

void TGeovant::CenterAt(float X, float Y, double newScale)
{
    if (!usableScale(newScale) || !std::isfinite(X) || !std::isfinite(Y))
        return;
    float cx = 0, cy = 0;
    GetViewCenter(cx, cy);
    const double k = SafeScale() * 0.01 * FSizeFactor;
    const double dx = (double(X) - cx) * k;
    const double dy = (double(Y) - cy) * k;
    if (newScale == Scale() && std::abs(dx) < width() && std::abs(dy) < height()) {
        const TScrollStep step = ScrollStepFor(dx, dy);
        if (step.Direction < 0)
            return;
        ScrollBy(step.Direction, step.DX, step.DY);
        if (UpdatesEnabled())
            update();
        return;
    }
    FData.Header.XWind = float(X - width() * 100.0 / newScale / 2);
    FData.Header.YWind = float(Y - height() * 100.0 / newScale / 2);
    FData.Header.Scale = newScale;
    SetScale(newScale);
}

// ---- Blink control ----------------------------------------------------------------

void TGeovant::StartBlink(std::span<const int> indexes, int interval, int duration)
{
    SetBlinkObjects(indexes);
    SetTimerInterval(interval);
    QObject::connect(&FBlinkBackstop, &QTimer::timeout, this, &TGeovant::EndBlinkShown, Qt::UniqueConnection);
    FBlinkBackstop.setSingleShot(true);
    FBlinkBackstop.start(std::max(duration, 0));
}

void TGeovant::EndBlinkShown()
{
    EndBlink();
    // An end by the blink colours' handler comes while the objects are shown;
    // one by time may come between two ticks with them drawn plain, and would
    // leave the found objects as if nothing had been found.
    if (FBlinkList.empty() || FBlinkPhase)
        return;
    FBlinkPhase = true;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::EndBlink()
{
    FBlinkBackstop.stop();
    SetTimerInterval(BlinkOffInterval);
}

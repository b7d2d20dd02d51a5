#pragma once
// The discount coupon of one organisation: a framed card with the discount,
// its description, the header picture, the title, the contacts and the
// addresses with their telephones, and the programme's footer line.
#include "platform/RichDocument.h"

#include <QImage>
#include <QString>

#include <optional>

struct TMain;

// The four frame pictures by their numbers: 2 right edge, 3 top edge, 4
// bottom edge, 5 left edge; drawn here in place of stored pictures, in the
// sizes the frame is laid out for. A null image for any other number.
QImage CouponFramePicture(int number);

namespace CouponFrame {
inline constexpr int SideWidth = 19;
inline constexpr int BodyWidth = 283;
inline constexpr int Width = SideWidth + BodyWidth + SideWidth;
inline constexpr int TopHeight = 12;
inline constexpr int BottomHeight = 39;
} // namespace CouponFrame

// The texts the coupon's footer names.
struct TCouponTexts {
    QString ProgramName;
    QString TownWWW; // the city's web address
};

// The coupon of `m` (its details loaded) on `styles`; none when the
// organisation has no discount. The memo's markup derives its styles on the
// sheet.
std::optional<platform::RichDocument> MakeCoupon(const TMain& m, const TCouponTexts& texts,
                                                 const std::shared_ptr<platform::RichStyleSheet>& styles);

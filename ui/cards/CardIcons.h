#pragma once
// The small pictures of the result cards, drawn in code and named by their
// index in the cards' icon list: 2 telephone, 3 fax, 4 e-mail, 5 article,
// 8 web, 9 address, 10 memo, 11 comment, 12 mobile, 13 messenger, 14 internet
// call, 15 working hours, 16 lunch.
#include "platform/RichDocument.h"

#include <QImage>

inline constexpr int kCardIconSize = 16;

// The picture of icon `index`; a null image (shown as the invalid-picture
// image) for an index the list does not hold.
QImage CardIcon(int index);

// Adds icon `index` to `cell` as an icon item that keeps its index.
platform::RichItem& AddCardIcon(platform::RichContent& cell, int index, int paraStyle = platform::kRichContinue,
                                int tag = 0);

#pragma once
// The main window's style sheet shared by its rich-text views and the printed
// directory: 40 text styles and 13 paragraph styles in a fixed order. The
// card writers name the styles by these numbers.
#include "platform/RichStyles.h"

#include <memory>

namespace RVText {
enum : int {
    NormalText,        // "Normal text"
    Heading,           // "Heading"
    URL,               // "URL"
    Topics,            // "Topics"
    Phone,             // "phone"
    Addr,              // "addr"
    EMail,             // "e-mail"
    TextItalik,        // "Text Italik"
    AddrNoJump,        // "addr No Jump"
    PhoneComment,      // "phone comment"
    Comment,           // "comment"
    UTopics,           // "uTopics"
    Article,           // "Статья"
    Spacer,            // "spacer"
    Discont,           // "discont"
    FontStyle,         // "Font Style"
    Marshrut,          // "Marshrut"
    Station,           // "Station"
    StationsOtstup,    // "StationsOtstup"
    ShowRoute,         // "Показать маршрут"
    LastCaption,       // "Последняя надпись"
    BoldGreen,         // "Жирный зереный"
    Green,             // "Зеленый"
    BlueHeadings,      // "Заголовки жирные голубые"
    CoverageZone,      // "Зона покрытия"
    Warning,           // "Внимание! warning"
    HoursSuperscript,  // "График надстрочный"
    TownName,          // "TownName"
    HoursNormal,       // "График обычный"
    HoursWhite,        // "График белый"
    HoursShow,         // "График Показать"
    OnlineCatalogue,   // "Онлайн каталог"
    AgencyShow,        // "Агентство недв показать"
    AgencyLoad,        // "Агентство недв загрузить"
    AllAgencies,       // "Недв показать все Агентства"
    AllOffers,         // "Недв Показать все объявления"
    AddrIdMap,         // "addr ID Map"
    HoursOpen,         // "График открыто"
    HoursClosed,       // "График закрыто"
    HoursLunch,        // "График обед"
    Count
};
} // namespace RVText

namespace RVPara {
enum : int {
    NormalText,    // "Normal Text"
    Title,         // "Заголовок"
    Justified,     // "выравнивание По ширине"
    Phone,         // "Телефон"
    Topics,        // "Рубрики"
    EMail,         // "e-mail"
    Banner,        // "banner"
    Address,       // "Адрес"
    WWW,           // "www"
    Centered,      // "Выравнивание по центру"
    StopsIndent,   // "ОстановкиОтступ"
    SpaceAfter,    // "Отступ после абзаца"
    ParagraphStyle,// "Paragraph Style"
    Count
};
} // namespace RVPara

// A new sheet holding the standard styles; derived styles are appended to it
// at run time by the markup writers.
std::shared_ptr<platform::RichStyleSheet> MakeRVStyle1();

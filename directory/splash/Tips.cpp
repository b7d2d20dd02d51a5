/*
 * A city's tips list is filled once from its Tips table. When the table cannot be opened, it falls
 * back to a fixed list with the program and city names put in. RandomTip then picks from whatever
 * the list holds, so it gives an empty tip until LoadTips has filled it.
 */
#include "directory/splash/Tips.h"

#include "directory/Town.h"
#include "platform/Db.h"
#include "platform/Log.h"

#include <QRandomGenerator>

QStringList BuiltInTips(const QString& programName, const QString& townName)
{
    // Every tip that names the program uses this one text: for program "X" in city "Y" a tip reads
    // "В X Y есть…".
    const QString in = programName + QLatin1Char(' ') + townName;
    return {
        QStringLiteral("В ") + in +
            QStringLiteral(" есть Афиша всей культурной жизни города! Театры, музеи, кино, клубы, цирк, концерты, "
                           "спортивные события и многое другое.."),
        QStringLiteral("В ") + in +
            QStringLiteral(" есть Расписание движения пригородных и междугородных автобусов, а также поездов "
                           "дальнего следования!"),
        QStringLiteral("С Марта 2008 года в ") + in + QStringLiteral(" существует Дисконтная система! Экономьте вместе с нами!"),
        QStringLiteral("Если вы обладатель \"слабого\" компьютера, вы можете ускорить работу программы включив в "
                       "настройках программы \"Мгновенный перелёт\" и отключив \"Сглаживание\" карты."),
        QStringLiteral("Если вам необходимо часто обращаться к определенному месту карты, Вы можете создать "
                       "\"Закладку на карте\" для быстрого возврата к нему."),
        QStringLiteral("Теперь вы можете перетаскивать карту как левой, так и правой кнопкой мыши."),
        QStringLiteral("Знаете ли вы, что панели поиска и справочника можно скрыть и просматривать карту на весь экран."),
        QStringLiteral("Что в ") + in + QStringLiteral(" можно расположить справочник как слева, так и справа."),
        QStringLiteral("Можно кардинально менять внешний вид программы используя \"Скины\"."),
        QStringLiteral("Можно менять цвета карточек справочника в зависимости от Ваших предпочтений."),
        QStringLiteral("Можно менять цвета выделения объектов на карте в зависимости от Ваших предпочтений. По "
                       "умолчанию объекты выделяются красным."),
        QStringLiteral("Вы можете Распечатать текущий фрагмент карты."),
        QStringLiteral("Что можно Распечатывать информацию развёрнутых в данный момент карточек организаций."),
        QStringLiteral("Что существует возможность посмотреть Афишу на текущий день, на завтра, на выходные, на месяц "
                       "вперёд."),
    };
}

void LoadTips(TTown& town, platform::DbDataset& query, const QString& programName, const QString& townName)
{
    // The list is filled once: the splash asks again each time the city opens.
    if (!town.Tips.isEmpty())
        return;
    try {
        // Only opening the table is guarded here. A failure while reading its rows goes to the
        // caller.
        query.open(QStringLiteral("SELECT * FROM Tips"));
    } catch (const platform::DbError& e) {
        qCDebug(lcUi) << "no Tips table, the built-in tips are shown:" << e.what();
        if (town.Tips.isEmpty())
            town.Tips = BuiltInTips(programName, townName);
        return;
    }
    // Rows gather in a local list and join the city's only after every row was read. A failing row
    // therefore leaves the city with no tips, and the next opening tries again.
    QStringList tips;
    for (query.first(); !query.eof(); query.next())
        tips.push_back(query.field(QStringLiteral("tipsText")).asText());
    // An empty table leaves the list empty, so the next opening reads the table again instead of
    // stopping at the check above.
    town.Tips += tips;
}

QString RandomTip(const TTown& town, const QString& shown)
{
    const int count = int(town.Tips.size());
    if (count == 0)
        return {};
    // bounded(count) gives an index from 0 to count - 1.
    int tip = int(QRandomGenerator::global()->bounded(count));
    // "Next tip" shows another one whenever there is another.
    if (count > 1 && town.Tips.at(tip) == shown)
        tip = (tip + 1) % count;
    return town.Tips.at(tip);
}

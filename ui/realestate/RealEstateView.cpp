#include "ui/realestate/RealEstateView.h"

#include "platform/RichView.h"
#include "ui/widgets/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formcontrols;

TRealEstateView::TRealEstateView(QWidget& offersPage, const std::shared_ptr<platform::RichStyleSheet>& styles)
{
    auto* nl = new QVBoxLayout(&offersPage);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(2);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(label(&offersPage, QStringLiteral("Сортировать по:")));
    scbNedvSort = new QComboBox(&offersPage);
    scbNedvSort->setObjectName(QStringLiteral("scbNedvSort"));
    scbNedvSort->addItems({QStringLiteral("Количеству комнат"), QStringLiteral("Адресу"), QStringLiteral("Цене")});
    scbNedvSort->setCurrentIndex(0);
    sortRow->addWidget(scbNedvSort, 1);
    nl->addLayout(sortRow);
    rvNedvView = resultView(&offersPage, "rvNedvView", styles);
    nl->addWidget(rvNedvView);
}

void TRealEstateView::AddToolTab(QWidget& page)
{
    auto* lay = new QGridLayout(&page);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setVerticalSpacing(2);

    sGroupBoxArea = new QGroupBox(QStringLiteral("Выберите район:"), &page);
    sGroupBoxArea->setObjectName(QStringLiteral("sGroupBoxArea"));
    auto* areas = new QGridLayout(sGroupBoxArea);
    // District order of the reference list: left column, right column, bottom row.
    const char* areaNames[] = {"sCheckBox1", "sCheckBox2", "sCheckBox6", "sCheckBox4", "sCheckBox5",
                               "sCheckBox3", "sCheckBox7", "sCheckBox14", "sCheckBox15", "sCheckBox16"};
    const int areaPlace[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {4, 1}};
    for (int i = 0; i < 10; ++i) {
        QCheckBox* c = checkBox(sGroupBoxArea, areaNames[i], QStringLiteral("Район"));
        c->hide();
        areas->addWidget(c, areaPlace[i][0], areaPlace[i][1]);
        AreaBoxes.append(c);
    }
    lay->addWidget(sGroupBoxArea, 0, 0, 1, 2);

    sGroupBoxRooms = new QGroupBox(QStringLiteral("Количество комнат:"), &page);
    sGroupBoxRooms->setObjectName(QStringLiteral("sGroupBoxRooms"));
    auto* rooms = new QGridLayout(sGroupBoxRooms);
    rooms->setContentsMargins(4, 2, 4, 2);
    rooms->setVerticalSpacing(0);
    const char* roomNames[] = {"sCheckBox8", "sCheckBox9", "sCheckBox10", "sCheckBox11", "sCheckBox12", "sCheckBox13"};
    const char* roomTexts[] = {"Комнаты", "1-комн.", "2-комн.", "3-комн.", "4-комн. и более", "Частные дома"};
    for (int i = 0; i < 6; ++i) {
        QCheckBox* c = checkBox(sGroupBoxRooms, roomNames[i], QString::fromUtf8(roomTexts[i]), true);
        rooms->addWidget(c, i % 3, i / 3);
        RoomBoxes.append(c);
    }
    lay->addWidget(sGroupBoxRooms, 1, 0, 1, 2);

    auto* price = new QGroupBox(QStringLiteral("Цена"), &page);
    price->setObjectName(QStringLiteral("sGroupBoxPrice"));
    auto* pl = new QHBoxLayout(price);
    pl->setContentsMargins(4, 2, 4, 2);
    seNedvPriceBeg = new QLineEdit(price);
    seNedvPriceBeg->setObjectName(QStringLiteral("seNedvPriceBeg"));
    seNedvPriceEnd = new QLineEdit(price);
    seNedvPriceEnd->setObjectName(QStringLiteral("seNedvPriceEnd"));
    pl->addWidget(label(price, QStringLiteral("от: ")));
    pl->addWidget(seNedvPriceBeg);
    pl->addWidget(label(price, QStringLiteral("до: ")));
    pl->addWidget(seNedvPriceEnd);
    lay->addWidget(price, 2, 0);

    auto* kind = new QGroupBox(QStringLiteral("Раздел"), &page);
    kind->setObjectName(QStringLiteral("sGroupBoxTypes"));
    auto* kl = new QHBoxLayout(kind);
    kl->setContentsMargins(4, 2, 4, 2);
    scbNedvTypes = comboBox(kind, "scbNedvTypes", false);
    scbNedvTypes->addItems({QStringLiteral("Продажа"), QStringLiteral("Аренда"), QStringLiteral("Под офис")});
    kl->addWidget(scbNedvTypes);
    lay->addWidget(kind, 2, 1);

    auto* buttons = new QHBoxLayout;
    sbNedvUpdate = pushButton(&page, "sbNedvUpdate", QStringLiteral("Обновление"));
    sbNedvFind = pushButton(&page, "sbNedvFind", QStringLiteral("Найти"));
    scbAgent = comboBox(&page, "scbAgent", false);
    scbAgent->hide();
    buttons->addWidget(sbNedvUpdate);
    buttons->addStretch();
    buttons->addWidget(sbNedvFind);
    lay->addLayout(buttons, 3, 0, 1, 2);
    lay->setRowStretch(4, 1);
}

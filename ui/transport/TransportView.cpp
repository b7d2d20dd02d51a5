#include "ui/transport/TransportView.h"

#include "platform/RichView.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formcontrols;

TTransportView::TTransportView(QWidget& routesPage, const std::shared_ptr<platform::RichStyleSheet>& styles)
{
    auto* tl = new QVBoxLayout(&routesPage);
    tl->setContentsMargins(0, 0, 0, 0);
    rvTransp = resultView(&routesPage, "rvTransp", styles);
    tl->addWidget(rvTransp);
}

void TTransportView::AddToolTabs(QWidget& transportPage, QWidget& mapStopsPage)
{
    auto* grid = new QGridLayout(&transportPage);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    auto* heading = label(&transportPage, QStringLiteral("Поиск проезда"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(label(&transportPage, QStringLiteral("От остановки:")), 1, 0, 1, 3);
    scbStationA = comboBox(&transportPage, "scbStationA", true);
    scbStationA->setProperty("Tag", 1);
    sbStationA = toolButton(&transportPage, "sbStationA", QStringLiteral("> >"), QStringLiteral("Показать остановку на карте"));
    sbStationA->setProperty("Tag", 1);
    grid->addWidget(label(&transportPage, QStringLiteral("1")), 2, 0);
    grid->addWidget(scbStationA, 2, 1);
    grid->addWidget(sbStationA, 2, 2);
    grid->addWidget(label(&transportPage, QStringLiteral("До остановки:")), 3, 0, 1, 3);
    scbStationB = comboBox(&transportPage, "scbStationB", true);
    scbStationB->setProperty("Tag", 2);
    sbStationB = toolButton(&transportPage, "sbStationB", QStringLiteral("> >"), QStringLiteral("Показать остановку на карте"));
    sbStationB->setProperty("Tag", 2);
    grid->addWidget(label(&transportPage, QStringLiteral("2")), 4, 0);
    grid->addWidget(scbStationB, 4, 1);
    grid->addWidget(sbStationB, 4, 2);
    sbFindMarshrut = pushButton(&transportPage, "sbFindMarshrut", QStringLiteral("Найти проезд"));
    grid->addWidget(sbFindMarshrut, 5, 1, 1, 2, Qt::AlignRight);
    auto* routes = label(&transportPage, QStringLiteral("Поиск маршрута"));
    routes->setFont(bold);
    grid->addWidget(routes, 6, 0, 1, 3);
    scbMarshrut = comboBox(&transportPage, "scbMarshrut", true);
    sSpeedButton36 = toolButton(&transportPage, "sSpeedButton36", QStringLiteral("> >"));
    grid->addWidget(scbMarshrut, 7, 1);
    grid->addWidget(sSpeedButton36, 7, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);

    auto* lay = new QVBoxLayout(&mapStopsPage);
    lay->setContentsMargins(4, 4, 4, 4);
    seStationFind = searchBox(&mapStopsPage, "seStationFind", QString());
    seStationFind->setHint(QStringLiteral("Нажмите для поиска остановки.."), false, true);
    slbStations = listBox(&mapStopsPage, "slbStations");
    lay->addWidget(seStationFind);
    lay->addWidget(slbStations);
}

void TTransportView::SetHints()
{
    for (QComboBox* box : {scbStationA, scbStationB})
        static_cast<TPlaceholderEdit*>(box->lineEdit())->setHint(QStringLiteral("Введите название остановки.."));
    static_cast<TPlaceholderEdit*>(scbMarshrut->lineEdit())->setHint(QStringLiteral("Введите номер маршрута.."));
}

#include "ui/findonmap/FindForm.h"

#include "directory/World.h"
#include "directory/search/StreetHouses.h"
#include "map/control/Geovant.h"
#include "platform/TextUtil.h"
#include "ui/MainWindow.h"
#include "ui/maptools/MapToolBar.h"
#include "ui/maptools/ToolWindows.h"
#include "ui/mapview/MapViewController.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/PlaceholderEdit.h"
#include "ui/widgets/Placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

using namespace formcontrols;

namespace {

const QString TownHint = QStringLiteral("Поиск по населенному пункту..");

void fillList(QListWidget& list, const QStringList& lines)
{
    const QSignalBlocker block(&list);
    list.clear();
    list.addItems(lines);
}

// The entries containing the upper-cased text, in order; all for an empty text.
QStringList containing(const QStringList& entries, const QString& text)
{
    const QString wanted = platform::upperText(text);
    if (wanted.isEmpty())
        return entries;
    QStringList found;
    for (const QString& e : entries)
        if (platform::upperText(e).contains(wanted))
            found.push_back(e);
    return found;
}

// The keys that refilter the settlement list: those that type text, and the
// ones that delete it.
bool isFilterKey(int key, const QString& text)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space)
        return true;
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TfFindForm::TfFindForm(TForm1& window, TWorld& world) : QDialog(&window), window_(window), world_(world)
{
    setObjectName(QStringLiteral("fFindForm"));
    setWindowTitle(QStringLiteral("Поиск объекта на карте"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    setFixedSize(480, 283);

    sLabel3 = label(this, QStringLiteral("Населенный пункт"), "sLabel3");
    sLabel3->setGeometry(8, 10, 140, 20);
    sComboEdit1 = new TPlaceholderEdit(this);
    sComboEdit1->setObjectName(QStringLiteral("sComboEdit1"));
    sComboEdit1->setHint(TownHint, false, true);
    sComboEdit1->setGeometry(152, 8, 290, 24);
    sComboEdit1Button = toolButton(this, "sComboEdit1Button", QStringLiteral("▼"));
    sComboEdit1Button->setGeometry(444, 8, 26, 24);

    sLabel1 = label(this, QStringLiteral("Улица:"), "sLabel1");
    sLabel1->setGeometry(8, 40, 200, 20);
    sEditFilter = new QLineEdit(this);
    sEditFilter->setObjectName(QStringLiteral("sEditFilter"));
    sEditFilter->setGeometry(8, 60, 300, 24);
    sListBox1 = listBox(this, "sListBox1");
    sListBox1->setGeometry(8, 88, 300, 148);

    sLabel2 = label(this, QStringLiteral("Номер дома:"), "sLabel2");
    sLabel2->setGeometry(318, 40, 150, 20);
    sEditHouse = new QLineEdit(this);
    sEditHouse->setObjectName(QStringLiteral("sEditHouse"));
    sEditHouse->setGeometry(318, 60, 152, 24);
    sListHouses = listBox(this, "sListHouses");
    sListHouses->setGeometry(318, 88, 152, 148);

    sBitBtn1 = pushButton(this, "sBitBtn1", QStringLiteral("Показать улицу"));
    sBitBtn1->setGeometry(8, 246, 148, 28);
    sBitBtn2 = pushButton(this, "sBitBtn2", QStringLiteral("Показать дом"));
    sBitBtn2->setGeometry(164, 246, 148, 28);
    sBitBtn2->setEnabled(false);
    bCancel = pushButton(this, "bCancel", QStringLiteral("Закрыть"));
    bCancel->setGeometry(370, 246, 100, 28);
    // Enter belongs to the boxes and lists: no button takes it.
    for (QPushButton* b : {sBitBtn1, sBitBtn2, bCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    sCheckShow = checkBox(this, "sCheckShow", QStringLiteral("Отображать объекты в реальном времени"), true);
    sCheckShow->hide();

    // A raised child, not a popup, so that the box keeps the keyboard.
    sLTownBox = listBox(this, "sLTownBox");
    sLTownBox->hide();

    setTabOrder(sComboEdit1, sEditFilter);
    setTabOrder(sEditFilter, sListBox1);
    setTabOrder(sListBox1, sEditHouse);
    setTabOrder(sEditHouse, sListHouses);

    connect(sEditFilter, &QLineEdit::textChanged, this, [this] { FilterStreets(); });
    connect(sEditHouse, &QLineEdit::textChanged, this, [this] { FilterHouses(); });
    // A list's click comes also when the arrow keys move through it, so that
    // each street or house shows as it is reached (the selection follows the
    // current entry, and is made last by a mouse press); a click on the entry
    // that is already chosen shows it again.
    connect(sListBox1, &QListWidget::itemSelectionChanged, this, [this] { sListBox1Click(); });
    connect(sListHouses, &QListWidget::itemSelectionChanged, this, [this] { sListHousesClick(); });
    for (QListWidget* list : {sListBox1, sListHouses}) {
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this, [this, list] {
            if (list->currentRow() == rowAtPress_)
                list == sListBox1 ? sListBox1Click() : sListHousesClick();
        });
    }
    // What the dialog showed on the map stays when it closes.
    connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(sBitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sComboEdit1Button, &QToolButton::clicked, this, &TfFindForm::sComboEdit1ButtonClick);
    for (QWidget* w : std::initializer_list<QWidget*>{sEditFilter, sEditHouse, sComboEdit1, sLTownBox,
                                                       sLTownBox->viewport(), sListBox1, sListHouses})
        w->installEventFilter(this);
    connect(window.MapTools->sSpeedButton29, &QToolButton::clicked, this, &TfFindForm::sSpeedButton29Click);
}

TGeovant* TfFindForm::currentMap() const
{
    TTown* town = world_.CurrentTown();
    return town && town->Map ? town->Map : nullptr;
}

void TfFindForm::sSpeedButton29Click()
{
    if (!currentMap())
        return;
    placeBesideMapCentre();
    exec();
}

void TfFindForm::placeBesideMapCentre()
{
    const TGeovant* map = currentMap();
    if (!map || !map->isVisible())
        return;
    // The window manager frames the dialog as it frames the main window.
    const QRect client = window_.geometry(), framed = window_.frameGeometry();
    const QMargins frame(client.left() - framed.left(), client.top() - framed.top(), framed.right() - client.right(),
                         framed.bottom() - client.bottom());
    const QSize outer = size().grownBy(frame);
    QRect inside = client;
    if (const QScreen* screen = window_.screen())
        inside &= screen->availableGeometry();
    const QPoint centre = map->mapToGlobal(map->rect().center());
    // Beside the centre, away from the directory panel first: the first place
    // that keeps its distance inside the window, else the one that stays
    // farthest from the centre.
    // About half a building at the scale a house is shown at, and some air.
    constexpr int gap = 90;
    const TTown* town = world_.CurrentTown();
    const bool panelRight = town && town->Options && town->Options->SprPosition == 1;
    const QRect right(QPoint(centre.x() + gap, centre.y() - outer.height() / 2), outer);
    const QRect left(QPoint(centre.x() - gap - outer.width(), centre.y() - outer.height() / 2), outer);
    const QRect below(QPoint(centre.x() - outer.width() / 2, centre.y() + gap), outer);
    const QRect above(QPoint(centre.x() - outer.width() / 2, centre.y() - gap - outer.height()), outer);
    const QRect places[] = {panelRight ? left : right, panelRight ? right : left, below, above};
    QRect best;
    int bestDistance = -1;
    for (const QRect& place : places) {
        const QRect r = InsideOf(inside, place);
        const int dx = std::max({r.left() - centre.x(), centre.x() - r.right(), 0});
        const int dy = std::max({r.top() - centre.y(), centre.y() - r.bottom(), 0});
        const int distance = std::max(dx, dy);
        if (distance > bestDistance) {
            best = r;
            bestDistance = distance;
        }
        if (distance >= gap)
            break;
    }
    move(best.topLeft());
}

void TfFindForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TfFindForm::FormShow()
{
    AllStreets.clear();
    AllTowns.clear();
    if (const TGeovant* map = currentMap()) {
        // Stops are not streets here.
        for (const TZybDictEntry& e : map->GetStreets())
            if (!platform::upperText(e.Name).contains(QStringLiteral("ОСТ.")))
                AllStreets.push_back(e.Name);
        for (const TZybDictEntry& e : map->GetTowns())
            AllTowns.push_back(e.Name);
    }
    StreetHouses.clear();
    StreetObjects.clear();
    housesStreet_.clear();
    {
        const QSignalBlocker streets(sEditFilter);
        const QSignalBlocker houses(sEditHouse);
        sEditFilter->clear();
        sEditHouse->clear();
    }
    fillList(*sLTownBox, AllTowns);
    FilterStreets();
    FilterHouses();
    sEditFilter->setFocus();
}

void TfFindForm::FilterStreets()
{
    fillList(*sListBox1, containing(AllStreets, sEditFilter->text()));
    if (sListBox1->count() == 0)
        LoadHouses(QString());
    sBitBtn1->setEnabled(sListBox1->count() > 0);
}

void TfFindForm::LoadHouses(const QString& street)
{
    const TGeovant* map = currentMap();
    TStreetHouses found = map ? StreetHouseObjects(*map, street) : TStreetHouses{};
    housesStreet_ = street;
    StreetHouses = std::move(found.Houses);
    StreetObjects = std::move(found.Objects);
    FilterHouses();
}

void TfFindForm::FilterHouses()
{
    fillList(*sListHouses, containing(StreetHouses, sEditHouse->text()));
    sBitBtn2->setEnabled(sListHouses->count() > 0);
}

QRect TfFindForm::mapRoom(std::span<const int> objects) const
{
    TTown* town = world_.CurrentTown();
    const TGeovant* map = currentMap();
    if (!town || !map || !map->isVisible() || objects.empty())
        return {};
    // The dialog and the panels and windows that stand over the map hide what they cover.
    std::vector<QRect> covers{QRect(map->mapFromGlobal(frameGeometry().topLeft()), frameGeometry().size())};
    for (const QRect& panel : window_.MapTools->PanelsOverMap())
        covers.emplace_back(map->mapFrom(&window_, panel.topLeft()), panel.size());
    if (const QWidget* mini = window_.MapTools->fMinimap; mini && mini->isVisible())
        covers.emplace_back(map->mapFromGlobal(mini->frameGeometry().topLeft()), mini->frameGeometry().size());
    // Of the parts left, the one that shows the objects largest; a strip too
    // narrow for a street is no room.
    constexpr int least = 120;
    QRect best;
    double bestScale = 0;
    for (const QRect& room : FreeRects(map->rect(), covers)) {
        if (room.width() < least || room.height() < least)
            continue;
        const double scale = window_.MapView->FitObjects(objects, *town, room, -1).Scale;
        const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
        if (scale > bestScale || (scale == bestScale && area(room) > area(best))) {
            best = room;
            bestScale = scale;
        }
    }
    // Some air around them, which also takes the last step of a flight, whose
    // scale is one the zoom slider can show.
    return best.adjusted(best.width() / 16, best.height() / 16, -best.width() / 16, -best.height() / 16);
}

void TfFindForm::sListBox1Click()
{
    const QListWidgetItem* item = sListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    LoadHouses(item->text());
    TGeovant* map = currentMap();
    TTown* town = world_.CurrentTown();
    if (!map || !town || !sCheckShow->isChecked() || StreetObjects.empty())
        return;
    window_.MapView->JumpTo(*map, window_.MapView->FitObjects(StreetObjects, *town, mapRoom(StreetObjects), -1));
    window_.StartBlink(StreetObjects, *map);
}

void TfFindForm::sListHousesClick()
{
    TGeovant* map = currentMap();
    if (!map || !sCheckShow->isChecked() || sListBox1->count() == 0 || sListHouses->count() == 0)
        return;
    const QListWidgetItem* houseItem = sListHouses->currentItem();
    const QString house = (houseItem && houseItem->isSelected() ? houseItem : sListHouses->item(0))->text();
    const int found = map->FindAddress(-1, QString(), housesStreet_, house);
    if (found < 0)
        return;
    const int objects[] = {found};
    window_.ViewMapObj(objects, *map, mapRoom(objects));
    window_.StartBlink(objects, *map);
}

void TfFindForm::chooseFirst(QLineEdit& box, QListWidget& list, void (TfFindForm::*click)())
{
    if (list.count() == 0)
        return;
    const QString first = list.item(0)->text();
    box.setText(first);
    // The box's text filtered the list again: the chosen entry is found there.
    const auto items = list.findItems(first, Qt::MatchExactly);
    if (items.isEmpty())
        return;
    {
        // Chosen here once, not by the list's own signal as well.
        const QSignalBlocker quiet(&list);
        list.setCurrentItem(items.front());
    }
    (this->*click)();
    box.setCursorPosition(int(box.text().size()));
}

void TfFindForm::placeTownBox()
{
    const QRect box = sComboEdit1->geometry();
    sLTownBox->setGeometry(box.left(), box.top() + box.height() + 2, box.width() + sComboEdit1Button->width() + 2,
                           150);
    sLTownBox->raise();
}

void TfFindForm::FiltrTown(const QString& text, QListWidget& list)
{
    const QString wanted = platform::lowerText(text);
    QStringList found;
    for (const QString& t : AllTowns)
        if (wanted.isEmpty() || platform::lowerText(t).contains(wanted))
            found.push_back(t);
    if (found.isEmpty())
        found.push_back(u'"' + wanted + QStringLiteral("\" нигде не встречается.."));
    fillList(list, found);
}

void TfFindForm::ShowTownObjects(const QString& townName)
{
    TGeovant* map = currentMap();
    if (!map)
        return;
    map->StopBlink();
    if (map->FindAddress(-1, townName, QString(), QString()) < 0)
        return;
    const std::vector<int> found = map->FoundObjects;
    window_.ViewMapObj(found, *map, mapRoom(found));
}

void TfFindForm::sComboEdit1ButtonClick()
{
    if (sLTownBox->isVisible()) {
        sComboEdit1->setFocus();
        sLTownBox->hide();
        return;
    }
    placeTownBox();
    sLTownBox->show();
    sLTownBox->setFocus();
}

void TfFindForm::townBoxKeyUp(int key, const QString& text)
{
    placeTownBox();
    switch (key) {
    case Qt::Key_Down:
        if (sLTownBox->isVisible() && sLTownBox->count() > 0) {
            sLTownBox->setFocus();
            sLTownBox->setCurrentRow(0);
        }
        return;
    case Qt::Key_Escape:
        sComboEdit1->clear();
        sLTownBox->hide();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sLTownBox->hide();
        return;
    default:
        break;
    }
    if (!isFilterKey(key, text))
        return;
    LastTownText = sComboEdit1->value();
    FiltrTown(LastTownText, *sLTownBox);
    sLTownBox->show();
}

void TfFindForm::townListChosen()
{
    const QListWidgetItem* item = sLTownBox->currentItem();
    sLTownBox->hide();
    // The "not found" line names no settlement: it shows nothing.
    if (!item || !item->isSelected() || !AllTowns.contains(item->text()))
        return;
    sComboEdit1->setValue(item->text());
    ShowTownObjects(item->text());
}

bool TfFindForm::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == sEditFilter || watched == sEditHouse) {
            const bool streets = watched == sEditFilter;
            QListWidget& list = streets ? *sListBox1 : *sListHouses;
            if (k->key() == Qt::Key_Down) {
                list.setFocus();
                // The first Down reaches the first entry, as each next one the next.
                if (list.count() > 0 && list.selectedItems().isEmpty())
                    list.setCurrentRow(0);
                return true;
            }
            if (enter) {
                chooseFirst(*static_cast<QLineEdit*>(watched), list,
                            streets ? &TfFindForm::sListBox1Click : &TfFindForm::sListHousesClick);
                return true;
            }
        } else if (watched == sListBox1 || watched == sListHouses) {
            // Enter on a list chooses its entry, as a click does.
            if (enter) {
                if (watched == sListBox1)
                    sListBox1Click();
                else
                    sListHousesClick();
                return true;
            }
        } else if (watched == sLTownBox) {
            if (k->key() == Qt::Key_Up && sLTownBox->currentRow() <= 0) {
                sComboEdit1->setFocus();
                sLTownBox->clearSelection();
                sLTownBox->setCurrentRow(-1);
                return true;
            }
            // The list's own Escape and Enter come on key release; the dialog must not close.
            if (enter || k->key() == Qt::Key_Escape)
                return true;
        } else if (watched == sComboEdit1) {
            // Escape with the list shown closes the list, not the dialog.
            if ((k->key() == Qt::Key_Escape && sLTownBox->isVisible()) || enter)
                return true;
        }
    } else if (type == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (watched == sComboEdit1 && !k->isAutoRepeat()) {
            townBoxKeyUp(k->key(), k->text());
        } else if (watched == sLTownBox && sLTownBox->count() > 0) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                townListChosen();
                sComboEdit1->setFocus();
            } else if (k->key() == Qt::Key_Escape) {
                sComboEdit1->clear();
                sLTownBox->hide();
                sComboEdit1->setFocus();
            }
        }
    } else if (type == QEvent::MouseButtonPress && (watched == sListBox1->viewport() || watched == sListHouses->viewport())) {
        rowAtPress_ = (watched == sListBox1->viewport() ? sListBox1 : sListHouses)->currentRow();
    } else if (type == QEvent::MouseButtonRelease && watched == sLTownBox->viewport() && sLTownBox->count() > 0) {
        townListChosen();
    } else if (type == QEvent::FocusOut && (watched == sComboEdit1 || watched == sLTownBox)) {
        // The new focus is known by now: the list stays while it or the box has it.
        const QWidget* next = QApplication::focusWidget();
        if (next != sLTownBox && next != sComboEdit1)
            sLTownBox->hide();
    }
    return QDialog::eventFilter(watched, e);
}

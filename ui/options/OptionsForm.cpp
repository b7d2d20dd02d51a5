#include "ui/options/OptionsForm.h"

#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/Town.h"
#include "directory/TownTable.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/LookSnapshot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace formcontrols;

namespace {

const QString NoSkins = QStringLiteral("No skins available");

QColor fromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int toBgr(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Half to even, as the layout's divisions are rounded.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

TColorBox::TColorBox(QWidget* parent, const char* name) : QToolButton(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFixedSize(40, 20);
    SetValue(0);
    connect(this, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(fromBgr(value_), this);
        if (c.isValid())
            SetValue(toBgr(c));
    });
}

void TColorBox::SetValue(int bgr)
{
    value_ = bgr & 0xFFFFFF;
    QPixmap swatch(28, 12);
    swatch.fill(fromBgr(value_));
    QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    setIcon(swatch);
    setIconSize(swatch.size());
}

TRadioGroup::TRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items)
{
    Box = new QGroupBox(caption, parent);
    Box->setObjectName(QString::fromLatin1(name));
    Buttons = new QButtonGroup(Box);
    auto* lay = new QHBoxLayout(Box);
    lay->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), Box);
        Buttons->addButton(b, i);
        lay->addWidget(b);
    }
}

int TRadioGroup::ItemIndex() const
{
    return Buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    const QSignalBlocker block(Buttons);
    if (QAbstractButton* b = Buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: unchecking needs it open.
    Buttons->setExclusive(false);
    for (QAbstractButton* b : Buttons->buttons())
        b->setChecked(false);
    Buttons->setExclusive(true);
}

TfOptions::TfOptions(TForm1& window, TWorld& world)
    : QDialog(&window),
      sMapViewCh(nullptr, "sMapViewCh", QStringLiteral("Перемещение между объектами"),
                 {QStringLiteral("Перелет"), QStringLiteral("Мгновенное")}),
      sSprPosition(nullptr, "sSprPosition", QStringLiteral("Расположение справочника"),
                   {QStringLiteral("Слева"), QStringLiteral("Справа")}),
      window_(window), world_(world)
{
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(QStringLiteral("Настройки"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(414, 320);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(4);
    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    lay->addWidget(sPageControl1, 1);

    // ---- "Общие" ----
    sTabSheet1 = page(sPageControl1, "sTabSheet1", QStringLiteral("Общие"));
    // The page's controls are packed so that all fit the dialog's fixed size.
    auto* general = new QVBoxLayout(sTabSheet1);
    general->setContentsMargins(6, 4, 6, 4);
    general->setSpacing(3);
    sMapViewCh.Box->setParent(sTabSheet1);
    sSprPosition.Box->setParent(sTabSheet1);
    general->addWidget(sMapViewCh.Box);
    general->addWidget(sSprPosition.Box);
    auto* smoothing = new QGroupBox(QStringLiteral("Сглаживание карты"), sTabSheet1);
    auto* sm = new QGridLayout(smoothing);
    sm->setContentsMargins(6, 2, 6, 2);
    sm->setVerticalSpacing(0);
    stbAntiAliasing = new QSlider(Qt::Horizontal, smoothing);
    stbAntiAliasing->setObjectName(QStringLiteral("stbAntiAliasing"));
    stbAntiAliasing->setRange(0, 4);
    stbAntiAliasing->setPageStep(1);
    stbAntiAliasing->setTickPosition(QSlider::TicksBelow);
    sm->addWidget(stbAntiAliasing, 0, 0, 1, 2);
    sm->addWidget(label(smoothing, QStringLiteral("Без сглаживания")), 1, 0, Qt::AlignLeft);
    sm->addWidget(label(smoothing, QStringLiteral("Лучшее сглаживание")), 1, 1, Qt::AlignRight);
    general->addWidget(smoothing);
    auto* selected = new QHBoxLayout;
    sColorSelected = new TColorBox(sTabSheet1, "sColorSelected");
    selected->addWidget(sColorSelected);
    selected->addWidget(label(sTabSheet1, QStringLiteral("Цвет выделенного объекта")), 1);
    scbPsevdo3d = checkBox(sTabSheet1, "scbPsevdo3d", QStringLiteral(" Псевдо 3D"));
    selected->addWidget(scbPsevdo3d);
    general->addLayout(selected);
    sBitBtn3 = pushButton(sTabSheet1, "sBitBtn3", QStringLiteral("Восстановить настройки по-умолчанию"));
    sBitBtn3->setAutoDefault(false);
    general->addWidget(sBitBtn3, 0, Qt::AlignLeft);
    // Kept for the search lists and the form's other settings; never shown.
    sEdit2 = new QLineEdit(QStringLiteral("200"), sTabSheet1);
    sEdit2->setObjectName(QStringLiteral("sEdit2"));
    sLabel2 = label(sTabSheet1, QStringLiteral("Количество выводимых\r\n записей при поиске"), "sLabel2");
    CheckBox3 = checkBox(sTabSheet1, "CheckBox3", QStringLiteral("Отображать баннер, если есть название"));
    CheckBox3->setEnabled(false);
    CheckBox5 = checkBox(sTabSheet1, "CheckBox5", QStringLiteral("Отображение рамки адресов"));
    CheckBox4 = checkBox(sTabSheet1, "CheckBox4", QStringLiteral("Отображение рамки карточки"));
    for (QWidget* w : std::initializer_list<QWidget*>{sEdit2, sLabel2, CheckBox3, CheckBox4, CheckBox5})
        w->hide();

    // ---- "Внешний вид" ----
    sTabSheet3 = page(sPageControl1, "sTabSheet3", QStringLiteral("Внешний вид"));
    auto* look = new QHBoxLayout(sTabSheet3);
    auto* skins = new QGroupBox(QStringLiteral("Скины"), sTabSheet3);
    auto* sk = new QVBoxLayout(skins);
    SkinsListBox = listBox(skins, "SkinsListBox");
    SkinsListBox->setSortingEnabled(true);
    sk->addWidget(SkinsListBox);
    look->addWidget(skins, 1);
    auto* colours = new QGroupBox(QStringLiteral("Цвета карточки"), sTabSheet3);
    auto* cl = new QGridLayout(colours);
    const auto colourRow = [&](TColorBox*& box, const char* name, const QString& caption) {
        box = new TColorBox(colours, name);
        QLabel* l = label(colours, caption);
        const int row = cl->rowCount();
        cl->addWidget(box, row, 0);
        cl->addWidget(l, row, 1);
        return l;
    };
    colourRow(sColorCollapsed, "sColorCollapsed", QStringLiteral("Четная свернутая карточка"));
    colourRow(sColorCollapsed2, "sColorCollapsed2", QStringLiteral("Нечетная свернутая карточка"));
    QLabel* expanded = colourRow(sColorExpanded, "sColorExpanded", QStringLiteral("Развернутая карточка"));
    sColorExpanded->hide();
    expanded->hide();
    colourRow(sColorEven, "sColorEven", QStringLiteral("Четный адрес"));
    colourRow(sColorOdd, "sColorOdd", QStringLiteral("Нечетный адрес"));
    colourRow(sColorMain, "sColorMain", QStringLiteral("Основной цвет"));
    colourRow(sColorSelect1, "sColorSelect1", QStringLiteral("Цвет выделения объекта"));
    cl->setRowStretch(cl->rowCount(), 1);
    look->addWidget(colours, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    sBitBtn1 = pushButton(this, "sBitBtn1", QStringLiteral("Применить"));
    sBitBtn2 = pushButton(this, "sBitBtn2", QStringLiteral("Отмена"));
    sBitBtn1->setDefault(true);
    sBitBtn2->setAutoDefault(false);
    buttons->addWidget(sBitBtn1);
    buttons->addWidget(sBitBtn2);
    lay->addLayout(buttons);

    // Escape is "Отмена" (QDialog::reject), never the restore button.
    connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(sBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(sBitBtn3, &QPushButton::clicked, this, &TfOptions::sBitBtn3Click);
    connect(sSprPosition.Buttons, &QButtonGroup::idClicked, this, [this] { sSprPositionClick(); });
    connect(SkinsListBox, &QListWidget::itemClicked, this, [this] { SkinsListBoxClick(); });
    connect(SkinsListBox, &QListWidget::currentRowChanged, this, [this] { SkinsListBoxClick(); });
    connect(window.MapTools->sbOptions, &QToolButton::clicked, this, &TfOptions::sbOptionsClick);
    GenerateSkinsList();
}

TOptions* TfOptions::currentOptions() const
{
    TTown* town = world_.CurrentTown();
    return town && town->Options ? town->Options.get() : nullptr;
}

void TfOptions::GenerateSkinsList()
{
    const QSignalBlocker block(SkinsListBox);
    SkinsListBox->clear();
    const QStringList names = Skins ? Skins->SkinNames() : QStringList();
    if (names.isEmpty())
        SkinsListBox->addItem(NoSkins);
    else
        SkinsListBox->addItems(names);
}

void TfOptions::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TfOptions::FormShow()
{
    const TOptions* o = currentOptions();
    if (!o)
        return;
    sColorCollapsed->SetValue(o->CC);
    sColorCollapsed2->SetValue(o->CC2);
    sColorExpanded->SetValue(o->CE);
    sColorEven->SetValue(o->CEV);
    sColorOdd->SetValue(o->CO);
    sColorMain->SetValue(o->CM);
    sColorSelected->SetValue(o->CS);
    sSprPosition.SetItemIndex(o->SprPosition);
    sMapViewCh.SetItemIndex(o->MapMove);
    scbPsevdo3d->setChecked(o->View3D);
    stbAntiAliasing->setValue(o->AntiAliasing);
    // The skin in use is the selected entry; selecting it applies nothing.
    const QSignalBlocker block(SkinsListBox);
    const QString current = Skins ? Skins->SkinName() : QString();
    const auto found = SkinsListBox->findItems(current, Qt::MatchExactly);
    SkinsListBox->setCurrentItem(found.isEmpty() || current.isEmpty() ? nullptr : found.front());
}

void TfOptions::SkinsListBoxClick()
{
    const QListWidgetItem* item = SkinsListBox->currentItem();
    // The placeholder line of an empty folder names no skin.
    if (!Skins || !item || item->text() == NoSkins)
        return;
    // The skin's controls take other sizes: the window is laid out again.
    if (item->text() != Skins->SkinName() && Skins->SetSkinName(item->text()))
        changeSprPosition(LastPosition);
}

void TfOptions::sSprPositionClick()
{
    changeSprPosition(sSprPosition.ItemIndex());
}

void TfOptions::sBitBtn3Click()
{
    TTown* town = world_.CurrentTown();
    TOptions* o = currentOptions();
    if (!o || !DataModule1)
        return;
    TDataModule1& dm = *DataModule1;
    // The Town row of the city: the data module keeps it open for the current city.
    const bool read = dm.InfoTown() == town && RunStep("reading the Town row's defaults", [&] {
        if (!dm.TblOptions.isOpen())
            dm.TblOptions.open(TownRowStatement(dm.ADOConnection1));
        dm.TblOptions.first();
        if (dm.TblOptions.eof())
            throw platform::DbError(0, QStringLiteral("the Town table has no row"));
        ReadTownDefaults(dm.TblOptions, *o);
    });
    if (!read)
        return;
    o->FixedColor = 15915452;
    FormShow();
    restored_ = true;
    reject();
}

void TfOptions::changeSprPosition(int position)
{
    changeSprPosition(position, window_.width() + FrameAllowance);
}

void TfOptions::changeSprPosition(int position, int W)
{
    if (position != 0 && position != 1)
        return;
    LastPosition = position;
    const bool left = position == 0;
    TDirectoryPanel& directory = *window_.Directory;
    QWidget* panel = directory.sBannerPanel;
    QWidget* toolBar = window_.MapTools->ToolPanel;
    QWidget* ads = window_.Banners->sRecBtnPanel;
    QWidget* towns = window_.TownList->sTownPanel;
    const int H = window_.height();

    const int panelHeight = std::min(directory.PanelHeight(H), H - PanelTop - Margin);
    const int panelLeft = left ? Margin : W - TDirectoryPanel::Width - 15;
    panel->setGeometry(panelLeft, PanelTop, TDirectoryPanel::Width, panelHeight);
    // The tool bar keeps to the map's side of the panel; in a narrow window
    // its buttons go on in a second row rather than under the panel.
    const int panelRight = panel->x() + panel->width();
    window_.MapTools->FitToolBar(left ? W - 15 - panelRight - Margin : panel->x() - 2 * Margin);
    toolBar->move(left ? W - toolBar->width() - 15 : Margin, PanelTop);
    // The banner fills the top of the panel from its margin. The advertising
    // panel stands in the middle, or beside the directory panel when the
    // middle would cover the panel's buttons.
    ads->adjustSize();
    QRect adsPlace(roundHalfEven(W / 2.0 - ads->width() / 2.0), H - ads->height() - Margin, ads->width(),
                   ads->height());
    if (adsPlace.intersects(panel->geometry()))
        adsPlace.moveLeft(left ? panelRight + Margin : panel->x() - Margin - ads->width());
    ads->move(adsPlace.topLeft());
    directory.SetSideButtonsReversed(!left);
    towns->resize(TownPanelWidth, TownPanelHeight);
    towns->move(left ? panel->x() + panel->width() + Margin : W - towns->width() - panel->width() - 15,
                toolBar->y() + toolBar->height() + Margin);

    // The floating tool panel stays beside the directory panel, clear of the
    // tool bar, and leaves the region base's cities in sight.
    const QWidget* tools = window_.Tools->sToolPanel;
    const QPoint beside(left ? panel->x() + panel->width() + Margin : panel->x() - Margin - tools->width(), PanelTop);
    window_.Tools->KeepInside(window_.MapArea(), toolBar->geometry(), panel->geometry(), beside,
                              towns->isHidden() ? QRect() : towns->geometry());

    // Every city's zoom slider: at the right edge, or clear of the directory
    // on the left; under the tool bar when that has grown a second row.
    const int underToolBar = toolBar->y() + toolBar->height() + Margin;
    for (const auto& town : world_.Towns) {
        TLineMashtab* bar = town->ScaleBar.data();
        if (!bar || !town->Map)
            continue;
        bar->AnchorX = left ? W - 80 : SliderRightX;
        bar->AnchorY = std::max(SliderTop, underToolBar - town->Map->mapTo(&window_, QPoint()).y());
        bar->Arrange();
        // Arrange parks the thumb at the start scale: it shows the map's own.
        bar->ShowScale(float(town->Map->Scale()));
    }
    // The mini map and the measurement window keep clear of the panels as
    // they now stand.
    window_.MapTools->ArrangeToolWindows();
}

void TfOptions::applyToCity()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Options)
        return;
    const TOptions& o = *town->Options;
    window_.MapTools->sB3d->setChecked(o.View3D);
    if (town->Map) {
        town->Map->Options.SetView3D(o.View3D);
        ApplySmoothing(*town->Map, o);
        town->Map->Redraw();
        town->Map->update();
    }
    // The cards take their colours from the settings when drawn.
    window_.ShowResults(ResultModeToShow(*town));
}

void TfOptions::sbOptionsClick()
{
    TOptions* o = currentOptions();
    if (!o)
        return;
    restored_ = false;
    // Cancel gives back the look the dialog opened on, also when the skin
    // the settings name could not be loaded.
    const QString skinInUse = Skins ? Skins->SkinName() : QString();
    const TLookSnapshot defaultLook = skinInUse.isEmpty() ? TLookSnapshot(window_) : TLookSnapshot();
    if (exec() == QDialog::Accepted) {
        if (Skins)
            world_.SkinName = Skins->SkinName();
        // A stored value without a button stays when none was chosen.
        if (sSprPosition.ItemIndex() >= 0)
            o->SprPosition = sSprPosition.ItemIndex();
        if (sMapViewCh.ItemIndex() >= 0)
            o->MapMove = sMapViewCh.ItemIndex();
        o->CC = sColorCollapsed->Value();
        o->CC2 = sColorCollapsed2->Value();
        o->CE = sColorExpanded->Value();
        o->CEV = sColorEven->Value();
        o->CO = sColorOdd->Value();
        o->CM = sColorMain->Value();
        o->CS = sColorSelected->Value();
        o->View3D = scbPsevdo3d->isChecked();
        o->AntiAliasing = quint8(stbAntiAliasing->value());
        applyToCity();
        return;
    }
    if (Skins && Skins->SkinName() != skinInUse && Skins->SetSkinName(skinInUse) && skinInUse.isEmpty())
        defaultLook.Restore();
    // The restored defaults are the city's settings now: the map and the
    // cards show them, as after "Применить".
    if (restored_)
        applyToCity();
    changeSprPosition(o->SprPosition);
}

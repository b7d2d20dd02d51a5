/*
 * Builds the object property panel of a map and keeps it in step with the map's edit buffer.
 * SetMap links the panel both ways: the map's ReloadPropertyFrame calls Load, and the map holds
 * the panel as its GeovantProperty. Load copies the buffer object into the controls while FLoaded
 * is false. The handlers then write back through Apply, which records undo, copies every control
 * into the buffer, posts it and repaints. ChangedSpread also applies one change to each member of
 * a group. Helper widgets give colour swatches, a raster preview that picks colours, and combos
 * that refill their lists when opened.
 */
#include "map/property/GeovantProperty.h"

#include "map/control/Geovant.h"
#include "map/control/MapCursors.h"
#include "map/control/ZybViewIcon.h"
#include "map/dialogs/CapitalsEdit.h"
#include "map/render/Canvas.h"
#include "platform/Cp1251.h"
#include "platform/Dialogs.h"
#include "platform/TextUtil.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Byte lengths passed to platform::cp1251Left: 12 for house numbers, 30 for icon library and icon
// names.
constexpr int HouseBytes = 12;
constexpr int NameBytes = 30;
// A raster file larger than this is not read.
constexpr qint64 MaxRasterFile = 64LL * 1024 * 1024;

// Pairs a style's shown name with the value kept as item data; Load finds rows by that value with
// findData, not by position.
struct TStyleName {
    const char* Name;
    int Value;
};
constexpr TStyleName PenStyles[] = {{"psClear", psClear},
                                    {"psDash", psDash},
                                    {"psDashDot", psDashDot},
                                    {"psDashDotDot", psDashDotDot},
                                    {"psDot", psDot},
                                    {"psInsideFrame", psInsideFrame},
                                    {"psSolid", psSolid}};
constexpr TStyleName BrushStyles[] = {{"bsSolid", bsSolid},         {"bsClear", bsClear},
                                      {"bsBDiagonal", bsBDiagonal}, {"bsFDiagonal", bsFDiagonal},
                                      {"bsCross", bsCross},         {"bsDiagCross", bsDiagCross},
                                      {"bsHorizontal", bsHorizontal}, {"bsVertical", bsVertical}};
// The PenCaps items; bit 0 of the pen flags is the square ends, -1 custom.
enum { CapsCustom = 0, CapsStandart = 1, CapsSquare = 2 };

// The owner-drawn cells of the style lists, drawn as the map draws.
class TStyleDelegate : public QStyledItemDelegate {
public:
    // Which list a cell belongs to: pen lines, brush fills or line ends.
    enum TKind { Pen, Brush, Caps };
    // FFill is called at each paint, so the brush list shows the fill colour current at drawing
    // time.
    TStyleDelegate(TKind kind, std::function<TColor()> fill, QObject* parent)
        : QStyledItemDelegate(parent), FKind(kind), FFill(std::move(fill))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // Cells too small for the one-pixel frame are left unpainted.
        if (r.width() <= 2 || r.height() <= 2)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const TColor highlight = FromQColor(option.palette.color(QPalette::Highlight));
        // Each cell is drawn off-screen with the map's own canvas and then copied in one
        // drawImage.
        QImage cell(r.size(), QImage::Format_RGB32);
        cell.fill(option.palette.color(QPalette::Base));
        {
            TCanvas canvas(&cell);
            const int w = r.width(), h = r.height();
            // Item data holds the style value from the tables above; the caps items carry none, so
            // their row decides instead.
            const int value = index.data(Qt::UserRole).toInt();
            switch (FKind) {
            case Pen:
                canvas.Pen = TPen{clBlack};
                canvas.Brush = TBrush{clWhite, bsSolid, {}};
                canvas.Rectangle(1, 1, w - 1, h - 1);
                canvas.Pen = TPen{selected ? highlight : clBlack, 1, TPenStyle(value)};
                canvas.MoveTo(4, h / 2);
                canvas.LineTo(w - 4, h / 2);
                break;
            case Brush: {
                TColor fill = FFill();
                // A fill equal to the list background would not show, so the highlight colour
                // stands in for it.
                if (fill == FromQColor(option.palette.color(QPalette::Base)))
                    fill = highlight;
                canvas.Pen = TPen{clBlack};
                canvas.Brush = TBrush{fill, TBrushStyle(value), {}};
                canvas.Rectangle(1, 1, w - 1, h - 1);
                // A clear brush paints nothing, so its name is written in a colour that contrasts
                // with the fill.
                if (value == bsClear) {
                    canvas.Font = TFont{QStringLiteral("Arial"), -11, ContrastOf(fill), 0, 1};
                    canvas.Brush.Style = bsClear;
                    canvas.TextOut(4, 1, QStringLiteral("bsClear"));
                }
                break;
            }
            case Caps:
                if (index.row() == CapsCustom) {
                    canvas.Font = TFont{QStringLiteral("Arial"), -11, selected ? highlight : clBlack, 0, 1};
                    canvas.Brush.Style = bsClear;
                    canvas.TextOut(4, 1, index.data().toString());
                } else {
                    // A thick geometric pen, at least 3 or half the cell height, makes the end
                    // shape visible; the line is inset by half the height so the caps stay inside
                    // the cell.
                    TPen pen{selected ? highlight : clBlack, std::max(3, h / 2), psSolid};
                    pen.Geometric = true;
                    pen.EndCap = index.row() == CapsSquare ? pecSquare : pecRound;
                    canvas.Pen = pen;
                    canvas.MoveTo(h / 2 + 2, h / 2);
                    canvas.LineTo(w - h / 2 - 2, h / 2);
                }
                break;
            }
        }
        painter->drawImage(r.topLeft(), cell);
    }

private:
    static TColor ContrastOf(TColor c) { return TGeovantProperty::ContrastColor(c); }
    TKind FKind;
    std::function<TColor()> FFill;
};

// Joins the parts with newlines, for multi-line tooltips.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList l;
    for (const char* p : parts)
        l << QString::fromUtf8(p);
    return l.join(QLatin1Char('\n'));
}

QSlider* slider(int min, int max)
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(min, max);
    return s;
}

// Sets a control without its change signal reaching the frame.
template <class W, class V>
void setQuietly(W* w, V value)
{
    const QSignalBlocker blocker(w);
    w->setValue(value);
}

// Every object inside a group, nested groups included.
void forEachMember(TZYBMapObjectMem& group, const std::function<void(TZYBMapObjectMem&)>& f)
{
    // Non-groups and groups without a child list end the recursion; f runs on each child before
    // that child's own members.
    if (group.Kind != cGroup || !group.Children)
        return;
    for (TZYBMapObjectMem& child : *group.Children) {
        f(child);
        forEachMember(child, f);
    }
}

} // namespace

// ---- Small controls --------------------------------------------------------------------

TColorShape::TColorShape(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMinimumSize(24, 20);
}

void TColorShape::SetColor(TColor value)
{
    FColor = value;
    update();
}

void TColorShape::paintEvent(QPaintEvent* e)
{
    {
        QPainter p(this);
        // Filled one pixel inside the edge; the painter ends before QFrame::paintEvent draws the
        // border over it.
        p.fillRect(rect().adjusted(1, 1, -1, -1), ToQColor(FColor));
    }
    QFrame::paintEvent(e);
}

void TColorShape::mousePressEvent(QMouseEvent* e)
{
    // Only a left click on an enabled swatch reaches OnMouseDown.
    if (e->button() == Qt::LeftButton && OnMouseDown && isEnabled())
        OnMouseDown();
}

TImagePreview::TImagePreview(QWidget* parent) : QWidget(parent)
{
    setCursor(TZybMapCursors::Cursor(TZybMapCursors::EyeDropper));
    setMinimumSize(120, 120);
}

void TImagePreview::Clear(const QColor& background)
{
    FBackground = background;
    FImage = QImage();
    Compose();
}

void TImagePreview::SetImage(const QImage& image)
{
    FImage = image;
    Compose();
}

void TImagePreview::Compose()
{
    // The composed image matches the widget, at least 1x1, so an unsized widget still gives a
    // valid image.
    FShown = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    FShown.fill(FBackground);
    if (!FImage.isNull()) {
        // Fitted with its aspect ratio kept, then centred: a 200x100 picture in a 120x120 preview
        // becomes 120x60, drawn at y 30.
        const QImage scaled = FImage.scaled(FShown.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter p(&FShown);
        p.drawImage((FShown.width() - scaled.width()) / 2, (FShown.height() - scaled.height()) / 2, scaled);
    }
    update();
}

void TImagePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, FShown);
}

void TImagePreview::resizeEvent(QResizeEvent*)
{
    Compose();
}

void TImagePreview::mousePressEvent(QMouseEvent* e)
{
    // The colour comes from the composed image, so a click beside the picture picks the background
    // colour.
    const QPoint at = e->position().toPoint();
    if (OnPickColor && FShown.rect().contains(at))
        OnPickColor(FromQColor(FShown.pixelColor(at)));
}

TDropDownCombo::TDropDownCombo(QWidget* parent) : QComboBox(parent)
{
    // Typed text stays in the edit line but is never added to the list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TDropDownCombo::showPopup()
{
    // Runs before the list opens, so the handler can refill the items first.
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

// ---- The frame ---------------------------------------------------------------------------

TGeovantProperty::TGeovantProperty(QWidget* parent) : QFrame(parent)
{
    resize(318, 587);
    BuildControls();
    BindHandlers();
    // The empty page is shown until a map is linked and loaded.
    PageControl1->setCurrentWidget(TabNone);
}

TGeovantProperty::~TGeovantProperty()
{
    // The icon view lets go of the map's library; the map's link back is cleared only when it
    // still names this panel.
    ViewIcon->SetZybIcon(nullptr);
    if (TGeovant* map = FMap; map && map->GeovantProperty() == this)
        map->SetGeovantProperty(nullptr);
}

void TGeovantProperty::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    GroupBox1 = new QGroupBox(QStringLiteral("Свойства объекта"));
    outer->addWidget(GroupBox1);
    auto* body = new QVBoxLayout(GroupBox1);

    auto* upper = new QGridLayout;
    upper->addWidget(new QLabel(QStringLiteral("ID")), 0, 0);
    ID = new QLineEdit;
    ID->setReadOnly(true);
    upper->addWidget(ID, 0, 1);
    Locked = new QCheckBox(QStringLiteral("Замок"));
    upper->addWidget(Locked, 0, 2);
    const QString planeHint = lines({"Плоскость отображения объекта. Объекты", "всегда отрисовываются в порядке их ",
                                     "нумерации в плоскостях."});
    // The slider holds plane + 64, so its 0..128 covers the spin box's -64..64; the handlers and
    // Load keep that offset.
    Ploskost = slider(0, 128);
    Ploskost->setToolTip(planeHint);
    Ploskost1 = new QSpinBox;
    Ploskost1->setRange(-64, 64);
    Ploskost1->setToolTip(planeHint);
    upper->addWidget(Ploskost, 1, 0, 1, 2);
    upper->addWidget(Ploskost1, 1, 2);
    HeightObject = new QDoubleSpinBox;
    HeightObject->setRange(-1e6, 1e6);
    HeightObject->setSingleStep(0.5);
    HeightObject->setToolTip(QStringLiteral("Высота объекта в масштабе схемы"));
    upper->addWidget(new QLabel(QStringLiteral("Высота")), 2, 0);
    upper->addWidget(HeightObject, 2, 1, 1, 2);
    body->addLayout(upper);

    auto* pen = new QGridLayout;
    const QString widthHint = lines({"Свойство задает толщину линий", "контура объекта"});
    ZYBSpinEdit1 = new QDoubleSpinBox;
    ZYBSpinEdit1->setRange(0, 100000);
    ZYBSpinEdit1->setSingleStep(0.5);
    ZYBSpinEdit1->setToolTip(widthHint);
    TrackBar1 = slider(0, 100);
    TrackBar1->setToolTip(widthHint);
    pen->addWidget(ZYBSpinEdit1, 0, 0);
    pen->addWidget(TrackBar1, 0, 1, 1, 2);
    Shape1 = new TColorShape;
    Shape1->setToolTip(QStringLiteral("Цвет линий контура объекта"));
    PenStyle = new QComboBox;
    for (const TStyleName& s : PenStyles)
        PenStyle->addItem(QString::fromLatin1(s.Name), s.Value);
    PenCaps = new QComboBox;
    // Rows follow CapsCustom, CapsStandart, CapsSquare in that order.
    for (const char* caps : {"Custom", "Standart", "Square"})
        PenCaps->addItem(QString::fromLatin1(caps));
    Border = new QCheckBox(QStringLiteral("Рамка"));
    pen->addWidget(Shape1, 1, 0);
    pen->addWidget(PenStyle, 1, 1);
    pen->addWidget(PenCaps, 1, 2);
    pen->addWidget(Border, 2, 2);
    Shape2 = new TColorShape;
    Shape2->setToolTip(QStringLiteral("Цвет заливки внутренней области объекта"));
    BrushStyle = new QComboBox;
    for (const TStyleName& s : BrushStyles)
        BrushStyle->addItem(QString::fromLatin1(s.Name), s.Value);
    pen->addWidget(Shape2, 3, 0);
    pen->addWidget(BrushStyle, 3, 1, 1, 2);
    pen->addWidget(new QLabel(QStringLiteral("Прозрачность")), 4, 0);
    AlphaTrack = slider(0, 255);
    pen->addWidget(AlphaTrack, 4, 1, 1, 2);
    body->addLayout(pen);
    // Each delegate is parented to its combo. The pen and caps delegates never call their fill
    // function; the brush one reads Shape2's colour at each paint.
    PenStyle->setItemDelegate(new TStyleDelegate(TStyleDelegate::Pen, [] { return clBlack; }, PenStyle));
    BrushStyle->setItemDelegate(
        new TStyleDelegate(TStyleDelegate::Brush, [this] { return Shape2->Color(); }, BrushStyle));
    PenCaps->setItemDelegate(new TStyleDelegate(TStyleDelegate::Caps, [] { return clBlack; }, PenCaps));

    AddressGroup = new QGroupBox(QStringLiteral("Адрес объекта:"));
    auto* address = new QGridLayout(AddressGroup);
    Town = new TDropDownCombo;
    STREET = new TDropDownCombo;
    House = new QLineEdit;
    STREET1 = new TDropDownCombo;
    House1 = new QLineEdit;
    int row = 0;
    for (const auto& [label, field] : {std::pair<const char*, QWidget*>{"Город:", Town},
                                       {"Улица:", STREET},
                                       {"Дом:", House},
                                       {"Улица1:", STREET1},
                                       {"Дом1:", House1}}) {
        address->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        address->addWidget(field, row, 1);
        ++row;
    }
    Button1 = new QPushButton(QStringLiteral("Применить"));
    Button1->setToolTip(lines({"Данная кнопка вызывает запись адреса", "объекта в базу данных (аналогичное действие ENTER)"}));
    address->addWidget(Button1, row, 1);
    body->addWidget(AddressGroup);

    PageControl1 = new QStackedWidget;
    TabNone = new QWidget;
    TabText = new QWidget;
    {
        auto* l = new QGridLayout(TabText);
        FontName = new QComboBox;
        FontSize = new QDoubleSpinBox;
        FontSize->setDecimals(4);
        FontSize->setRange(0.0001, 20000);
        AngleText = new QSpinBox;
        // The spin box and the slider share 0..3599, so each can mirror the other.
        AngleText->setRange(0, 3599);
        AngleText1 = slider(0, 3599);
        EditText = new QLineEdit;
        l->addWidget(FontName, 0, 0, 1, 2);
        l->addWidget(FontSize, 1, 0);
        l->addWidget(AngleText, 1, 1);
        l->addWidget(AngleText1, 2, 0, 1, 2);
        l->addWidget(EditText, 3, 0, 1, 2);
    }
    TabIcon = new QWidget;
    {
        auto* l = new QVBoxLayout(TabIcon);
        NameLib = new QComboBox;
        ViewIcon = new TZybViewIcon;
        TZybViewOptions& grid = ViewIcon->Options();
        grid.SetXSizeThumbnail(40);
        grid.SetYSizeThumbnail(40);
        grid.SetSizeBorder(2);
        grid.SetColorSelect(QColor(0, 0, 0x80));
        l->addWidget(NameLib);
        l->addWidget(ViewIcon, 1);
    }
    TabImage = new QWidget;
    {
        auto* l = new QGridLayout(TabImage);
        ImagePreview = new TImagePreview;
        // Makes a tool button with a hint and one of the style's standard icons.
        const auto button = [](const char* hint, QStyle::StandardPixmap icon, QWidget* owner) {
            auto* b = new QToolButton;
            b->setToolTip(QString::fromUtf8(hint));
            b->setIcon(owner->style()->standardIcon(icon));
            return b;
        };
        SpeedButton1 = button("Загрузить растр из файла", QStyle::SP_DialogOpenButton, this);
        SpeedButton2 = button("Сохранить растр в файл", QStyle::SP_DialogSaveButton, this);
        SpeedButton3 = button("Убрать трансформации растра", QStyle::SP_BrowserReload, this);
        AlphaColorShape = new TColorShape;
        AlphaColorShape->setToolTip(QStringLiteral("Выбор прозрачного цвета"));
        AlphaCheckBox = new QCheckBox(QStringLiteral("Включить прозрачность заданного цвета"));
        l->addWidget(ImagePreview, 0, 0, 1, 4);
        l->addWidget(SpeedButton1, 1, 0);
        l->addWidget(SpeedButton2, 1, 1);
        l->addWidget(SpeedButton3, 1, 2);
        l->addWidget(AlphaColorShape, 1, 3);
        l->addWidget(AlphaCheckBox, 2, 0, 1, 4);
    }
    // Pages are chosen by widget everywhere, not by index, so this order only fixes the stack
    // layout.
    for (QWidget* page : {TabNone, TabText, TabIcon, TabImage})
        PageControl1->addWidget(page);
    body->addWidget(PageControl1, 1);
}

void TGeovantProperty::BindHandlers()
{
    // Goes through Changed, which ignores signals fired while Load fills the controls.
    const auto onChange = [this] { Changed(); };
    connect(EditText, &QLineEdit::textChanged, this, onChange);
    connect(FontSize, &QDoubleSpinBox::valueChanged, this, onChange);
    connect(FontName, &QComboBox::currentIndexChanged, this, onChange);
    connect(AlphaCheckBox, &QCheckBox::clicked, this, onChange);
    // Any thumbnail click applies; Apply takes the icon name from ViewIcon->NamePic.
    ViewIcon->OnClickThumbnail = [this](int, int, const QString&, const QString&, int) { Changed(); };
    // A colour picked from the preview becomes the transparent colour and is applied at once, but
    // only after loading has finished.
    ImagePreview->OnPickColor = [this](TColor c) {
        if (!FLoaded)
            return;
        AlphaColorShape->SetColor(c);
        Apply();
    };
    // Apply first so the lock is stored, then the editable state follows it; EnableControls keeps
    // Locked itself enabled.
    connect(Locked, &QCheckBox::clicked, this, [this] {
        if (!FLoaded)
            return;
        Apply();
        TGeovant* map = FMap;
        EnableControls(map && map->BufferActive && !Locked->isChecked() && map->Options.mpEdit());
    });

    // Paired controls follow each other without echo.
    connect(Ploskost, &QSlider::valueChanged, this, [this](int v) {
        // Slider 70 sets the spin box to 6 without its signal, so only one Changed runs per move.
        setQuietly(Ploskost1, v - 64);
        Changed();
    });
    connect(Ploskost1, &QSpinBox::valueChanged, this, [this](int v) {
        setQuietly(Ploskost, v + 64);
        Changed();
    });
    connect(AngleText, &QSpinBox::valueChanged, this, [this](int v) {
        setQuietly(AngleText1, v);
        Changed();
    });
    connect(AngleText1, &QSlider::valueChanged, this, [this](int v) {
        setQuietly(AngleText, v);
        Changed();
    });
    // The track bar shows the rounded width; a fractional width typed stays.
    connect(ZYBSpinEdit1, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // A typed 2.6 moves the slider to 3 while the stored width stays 2.6, since the slider's
        // own handler is blocked.
        setQuietly(TrackBar1, int(std::lround(v)));
        // ChangedSpread applies the panel, then also sets the width on every member when the
        // buffer is a group.
        ChangedSpread([v](TZYBMapObjectMem& o) { o.Pen.Width = float(v); });
    });
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) {
        setQuietly(ZYBSpinEdit1, double(v));
        ChangedSpread([v](TZYBMapObjectMem& o) { o.Pen.Width = float(v); });
    });

    // Changes that spread into groups.
    connect(PenStyle, &QComboBox::currentIndexChanged, this, [this] {
        const quint8 style = quint8(PenStyle->currentData().toInt());
        ChangedSpread([style](TZYBMapObjectMem& o) { o.Pen.Style = style; });
    });
    connect(PenCaps, &QComboBox::currentIndexChanged, this, [this](int caps) {
        ChangedSpread([caps](TZYBMapObjectMem& o) {
            // Custom changes nothing; the other rows set or clear bit 0 only, keeping the border
            // bit.
            if (caps == CapsSquare)
                o.Pen.Flags |= 1;
            else if (caps == CapsStandart)
                o.Pen.Flags &= ~1;
        });
    });
    connect(Border, &QCheckBox::clicked, this, [this](bool on) {
        // Bit 1 is the border flag; the other bits are kept.
        ChangedSpread([on](TZYBMapObjectMem& o) { o.Pen.Flags = on ? (o.Pen.Flags | 2) : (o.Pen.Flags & ~2); });
    });
    connect(BrushStyle, &QComboBox::currentIndexChanged, this, [this] {
        const quint8 style = quint8(BrushStyle->currentData().toInt());
        ChangedSpread([style](TZYBMapObjectMem& o) { o.Brush.Style = style; });
    });
    connect(HeightObject, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // A negative height is put back to 0 in the box without re-firing, and 0 is what gets
        // stored.
        if (v < 0)
            setQuietly(HeightObject, 0.0);
        const float height = float(std::max(0.0, v));
        ChangedSpread([height](TZYBMapObjectMem& o) { o.Height = height; });
    });
    connect(AlphaTrack, &QSlider::valueChanged, this, [this](int v) {
        ChangedSpread([v](TZYBMapObjectMem& o) { o.Alpha = quint8(v); });
    });
    Shape1->OnMouseDown = [this] { Shape1MouseDown(); };
    Shape2->OnMouseDown = [this] { Shape2MouseDown(); };
    AlphaColorShape->OnMouseDown = [this] {
        TColor c = AlphaColorShape->Color();
        // A cancelled dialog, or a panel still loading, leaves the colour as it was.
        if (!PickColor(c) || !FLoaded)
            return;
        AlphaColorShape->SetColor(c);
        Apply();
    };

    // NameLib's signals are blocked during Load, so this rebuild runs only on the user's choice.
    connect(NameLib, &QComboBox::currentIndexChanged, this, [this] {
        ViewIcon->SetNameLib(NameLib->currentText());
        ViewIcon->Rebuild();
    });

    // The address: "Применить" or Enter in any of its fields.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The town and street combos are editable, so their line edits get the same Enter handling as
    // the house fields.
    for (QLineEdit* edit : {Town->lineEdit(), STREET->lineEdit(), STREET1->lineEdit(), House, House1}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
        // Each field gets a function that reads the map's AddressUpperCase option, or false when
        // no map is linked.
        TurnIntoCapitals(*edit, [this] {
            TGeovant* map = FMap;
            return map && map->Options.AddressUpperCase();
        });
    }
    for (TDropDownCombo* list : {Town, STREET, STREET1})
        list->OnDropDown = [this, list] {
            // The typed text is saved before the list is cleared and put back after the refill.
            const QString text = list->currentText();
            list->clear();
            list->addItems(DropDownItems(list == Town));
            list->setEditText(text);
        };

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
}

// Names come from the map's town or street dictionary, then the matching OnBeforeLoadTown or
// OnBeforeLoadStreet handler may change the list in place; no map gives an empty list.
QStringList TGeovantProperty::DropDownItems(bool towns)
{
    QStringList items;
    TGeovant* map = FMap;
    if (!map)
        return items;
    const TZybMapDictionary& dictionary = towns ? map->Towns() : map->Streets();
    for (const TZybDictEntry& e : dictionary.Entries())
        items << e.Name;
    bool active = false;
    const auto& event = towns ? OnBeforeLoadTown : OnBeforeLoadStreet;
    if (event)
        event(items, active);
    return items;
}

// ---- Linking -----------------------------------------------------------------------------

TGeovant* TGeovantProperty::Map() const
{
    return FMap;
}

void TGeovantProperty::SetMap(TGeovant* map)
{
    // Linking the same map again does nothing, and no reload happens.
    if (FMap == map)
        return;
    TGeovant* old = FMap;
    FMap = map;
    // The old map loses its reload callback and, if it still names this panel, its panel link;
    // FMap already holds the new map at that point.
    if (old) {
        old->ReloadPropertyFrame = nullptr;
        if (old->GeovantProperty() == this)
            old->SetGeovantProperty(nullptr);
    }
    if (!map) {
        ViewIcon->SetZybIcon(nullptr);
        return;
    }
    // The map refreshes the panel through this callback.
    map->ReloadPropertyFrame = [this] { Load(); };
    // The check keeps the map from being set again when it already points here.
    if (map->GeovantProperty() != this)
        map->SetGeovantProperty(this);
    Load();
}

// Drops the link from the panel's side only: unlike SetMap(nullptr), the map's panel pointer is
// left as it is.
void TGeovantProperty::Unlink()
{
    if (TGeovant* map = FMap)
        map->ReloadPropertyFrame = nullptr;
    FMap = nullptr;
    ViewIcon->SetZybIcon(nullptr);
}

// ---- Load and apply ----------------------------------------------------------------------

void TGeovantProperty::EnableControls(bool value)
{
    // Every child widget changes except group boxes, the page stack and the pages themselves, and
    // the raster save button; Locked is then re-enabled so a locked object can be unlocked.
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Saving the raster follows only whether it has a picture (LoadPage).
        if (qobject_cast<QGroupBox*>(w) || qobject_cast<QStackedWidget*>(w) || w->parent() == PageControl1 ||
            w == SpeedButton2)
            continue;
        w->setEnabled(value);
    }
    Locked->setEnabled(true);
}

TColor TGeovantProperty::ContrastColor(TColor color)
{
    // The strongest channel decides: (200, 30, 30) gives black, (100, 100, 120) gives white.
    const int strongest = std::max({GetRValue(color), GetGValue(color), GetBValue(color)});
    return strongest >= 150 ? clBlack : clWhite;
}

void TGeovantProperty::Load()
{
    TGeovant* map = FMap;
    if (!map)
        return;
    // The guard sets FLoaded back to true however Load ends, so handlers fired by the setValue
    // calls below do not write back.
    FLoaded = false;
    const auto loaded = qScopeGuard([this] { FLoaded = true; });
    const QSignalBlocker fontNames(FontName);
    const QSignalBlocker libraries(NameLib);
    FontName->clear();
    FontName->addItem(map->Options.FontSystem());
    FontName->addItem(map->Options.FontSystem1());
    TZybIcon& icons = map->IconLibrary();
    ViewIcon->SetZybIcon(&icons);
    NameLib->clear();
    for (int i = 0; i < icons.LibraryCount(); ++i)
        NameLib->addItem(icons.LibraryName(i));
    // No library stays selected until LoadPage picks the note's library.
    NameLib->setCurrentIndex(-1);

    const TZYBMapObjectMem& o = map->Buffer;
    // Editing needs an active buffer, an unlocked object and the map's edit option.
    EnableControls(map->BufferActive && o.Locked == 0 && map->Options.mpEdit());
    Locked->setChecked(o.Locked != 0);
    ID->setText(QString::number(o.ID));
    Ploskost->setValue(o.Plane + 64);
    Ploskost1->setValue(o.Plane);
    HeightObject->setValue(o.Height);
    Town->setEditText(map->BufferTown);
    STREET->setEditText(map->BufferStreet);
    House->setText(map->BufferHouse);
    STREET1->setEditText(map->BufferStreet1);
    House1->setText(map->BufferHouse1);
    AlphaTrack->setValue(o.Alpha);
    Shape1->SetColor(o.Pen.Color);
    // findData gives -1 for an unlisted value, leaving no row selected; Apply then keeps the
    // stored style.
    PenStyle->setCurrentIndex(PenStyle->findData(int(o.Pen.Style)));
    // Bit 1 is the border: the caps follow bit 0 alone.
    PenCaps->setCurrentIndex(o.Pen.Flags == -1 ? CapsCustom : (o.Pen.Flags & 1) ? CapsSquare : CapsStandart);
    Border->setChecked(o.Pen.Flags & 2);
    ZYBSpinEdit1->setValue(o.Pen.Width);
    TrackBar1->setValue(int(std::lround(o.Pen.Width)));
    Shape2->SetColor(o.Brush.Color);
    BrushStyle->setCurrentIndex(BrushStyle->findData(int(o.Brush.Style)));
    LoadPage();
}

// Shows the page that fits the buffer's kind and fills it. Reached from Load, after Load has
// checked the map.
void TGeovantProperty::LoadPage()
{
    TGeovant* map = FMap;
    const TZYBMapObjectMem& o = map->Buffer;
    if (!map->BufferActive) {
        PageControl1->setCurrentWidget(TabNone);
        return;
    }
    switch (o.Kind) {
    case cText: {
        TZYBMapText text;
        map->GetBufferText(text);
        // FontChoice 1 picks the second font name (FontSystem1); any other value picks the first.
        FontName->setCurrentIndex(text.FontChoice == 1 ? 1 : 0);
        FontSize->setValue(text.FontSize);
        AngleText->setValue(text.Angle);
        EditText->setText(text.Text);
        PageControl1->setCurrentWidget(TabText);
        break;
    }
    case cBitmap: {
        // The preview is cleared to the panel colour first, so an object without a picture shows
        // an empty preview.
        ImagePreview->Clear(GroupBox1->palette().color(QPalette::Window));
        TZybMapRaster raster;
        const bool has = map->GetRaster(raster) && !raster.Image.isEmpty();
        // Saving the picture changes nothing in the object: a locked raster saves too.
        SpeedButton2->setEnabled(has);
        if (has) {
            AlphaCheckBox->setChecked(raster.Transparent != 0);
            AlphaColorShape->SetColor(raster.TransparentColor);
            // Format 1 is decoded as JPEG, anything else as BMP.
            ImagePreview->SetImage(QImage::fromData(raster.Image, raster.Format == 1 ? "JPEG" : "BMP"));
        }
        PageControl1->setCurrentWidget(TabImage);
        break;
    }
    case cZametka: {
        TZYBMapZametka note;
        map->GetZametka(note);
        NameLib->setCurrentIndex(map->IconLibrary().LibraryIndex(note.LibName));
        ViewIcon->SetNameLib(note.LibName);
        ViewIcon->SetNamePic(note.IconName);
        ViewIcon->Rebuild();
        PageControl1->setCurrentWidget(TabIcon);
        break;
    }
    default:
        PageControl1->setCurrentWidget(TabNone);
        break;
    }
}

void TGeovantProperty::Changed()
{
    if (FLoaded)
        Apply();
}

// Apply first stores the panel into the buffer; for a group, the change then runs on each member,
// nested ones too, and a second Apply posts and redraws the result, recording a second undo step.
void TGeovantProperty::ChangedSpread(const std::function<void(TZYBMapObjectMem&)>& change)
{
    TGeovant* map = FMap;
    if (!FLoaded || !map)
        return;
    Apply();
    if (map->Buffer.Kind != cGroup)
        return;
    forEachMember(map->Buffer, change);
    Apply();
}

void TGeovantProperty::Apply()
{
    TGeovant* map = FMap;
    if (!map || !map->BufferActive)
        return;
    // Undo is recorded and the old screen rectangle taken before any field changes, so the old
    // state and the old area are kept.
    map->PushUndo(map->BufferIndex, TOperationUndo::Changed);
    TRect before;
    map->ObjectScreenRect(map->Buffer, before);

    TZYBMapObjectMem& o = map->Buffer;
    // Every control is written back, not only the one that changed.
    o.Locked = Locked->isChecked() ? 1 : 0;
    o.Plane = Ploskost->value() - 64;
    o.Alpha = quint8(AlphaTrack->value());
    o.Pen.Color = Shape1->Color();
    if (PenStyle->currentIndex() >= 0)
        o.Pen.Style = quint8(PenStyle->currentData().toInt());
    // Custom leaves bit 0 as stored.
    if (PenCaps->currentIndex() == CapsSquare)
        o.Pen.Flags |= 1;
    else if (PenCaps->currentIndex() == CapsStandart)
        o.Pen.Flags &= ~1;
    o.Pen.Flags = Border->isChecked() ? (o.Pen.Flags | 2) : (o.Pen.Flags & ~2);
    o.Pen.Width = float(ZYBSpinEdit1->value());
    // A height below ground means none.
    o.Height = float(std::max(0.0, HeightObject->value()));
    o.Brush.Color = Shape2->Color();
    if (BrushStyle->currentIndex() >= 0)
        o.Brush.Style = quint8(BrushStyle->currentData().toInt());

    switch (o.Kind) {
    case cText: {
        // Starts from the map's BufferText, which GetBufferText then fills.
        TZYBMapText text = map->BufferText;
        map->GetBufferText(text);
        text.FontChoice = quint8(FontName->currentIndex() == 1 ? 1 : 0);
        text.FontSize = float(FontSize->value());
        text.Angle = AngleText->value();
        text.Text = EditText->text();
        map->SetBufferText(text);
        break;
    }
    case cBitmap: {
        TZybMapRaster raster;
        if (map->GetRaster(raster)) {
            raster.Transparent = AlphaCheckBox->isChecked() ? 1 : 0;
            raster.TransparentColor = AlphaColorShape->Color();
            map->SetRaster(raster);
        }
        break;
    }
    case cZametka: {
        TZYBMapZametka note;
        if (map->GetZametka(note)) {
            // The library name is cut to 30 bytes in cp1251; the icon name is taken only when the
            // view shows the same library, compared with platform::sameText.
            if (NameLib->currentIndex() >= 0)
                note.LibName = platform::cp1251Left(NameLib->currentText(), NameBytes);
            if (!ViewIcon->NamePic().isEmpty() && platform::sameText(ViewIcon->NameLib(), note.LibName))
                note.IconName = platform::cp1251Left(ViewIcon->NamePic(), NameBytes);
            map->SetZametka(note);
        }
        break;
    }
    default:
        break;
    }

    // After posting, RedrawChange is given the screen rectangles from before and after the change.
    map->PostObject();
    map->NeedRedraw = true;
    TRect after;
    map->ObjectScreenRect(map->Buffer, after);
    map->RedrawChange(before, after);
    map->update();
}

// ---- Colours, address, raster ------------------------------------------------------------

bool TGeovantProperty::PickColor(TColor& color)
{
    // A ChooseColor handler takes the place of the dialog and reports whether a colour was chosen.
    if (ChooseColor)
        return ChooseColor(color);
    const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
    // An invalid colour means the dialog was cancelled, and `color` stays untouched.
    if (chosen.isValid())
        color = FromQColor(chosen);
    return chosen.isValid();
}

void TGeovantProperty::Shape1MouseDown()
{
    TColor c = Shape1->Color();
    if (!PickColor(c))
        return;
    Shape1->SetColor(c);
    ChangedSpread([c](TZYBMapObjectMem& o) { o.Pen.Color = c; });
}

void TGeovantProperty::Shape2MouseDown()
{
    TColor c = Shape2->Color();
    if (!PickColor(c))
        return;
    Shape2->SetColor(c);
    // Repaints the brush list so its previews use the new fill colour.
    BrushStyle->update();
    ChangedSpread([c](TZYBMapObjectMem& o) { o.Brush.Color = c; });
}

void TGeovantProperty::Button1Click()
{
    TGeovant* map = FMap;
    if (!map || !map->BufferActive || !FLoaded)
        return;
    map->BufferTown = Town->currentText();
    map->BufferStreet = STREET->currentText();
    // House numbers are cut to 12 bytes in cp1251; town and street names are taken as typed.
    map->BufferHouse = platform::cp1251Left(House->text(), HouseBytes);
    map->BufferStreet1 = STREET1->currentText();
    map->BufferHouse1 = platform::cp1251Left(House1->text(), HouseBytes);
    Apply();
    // A group also asks whether every member should take the address, through AskQuestion or else
    // an OK/Cancel box.
    if (map->Buffer.Kind == cGroup) {
        const QString question = QStringLiteral("Вы действительно хотите присвоить адрес всем объектам группы?");
        const bool yes = AskQuestion ? AskQuestion(question) : platform::askOkCancel(QString(), question, this);
        if (yes) {
            const std::shared_ptr<TZybMapAddress> address = map->Buffer.Address;
            // Each member gets its own copy of the group's address, or loses its address when the
            // group has none.
            forEachMember(map->Buffer, [&address](TZYBMapObjectMem& member) {
                if (address) {
                    member.Address = std::make_shared<TZybMapAddress>(*address);
                    member.HasAddress = 1;
                } else {
                    member.Address.reset();
                    member.HasAddress = 0;
                }
            });
            Apply();
        }
    }
    // Runs also when the group question was refused.
    if (OnAfterApply)
        OnAfterApply();
}

void TGeovantProperty::SpeedButton1Click()
{
    TGeovant* map = FMap;
    if (!map || !map->BufferActive || map->Buffer.Kind != cBitmap)
        return;
    const QString title = QStringLiteral("Загрузить растр");
    const QString filter = QStringLiteral("Bitmaps (*.bmp)");
    const QString file = ChooseLoadFile ? ChooseLoadFile(title, filter) : QFileDialog::getOpenFileName(this, title, {}, filter);
    if (file.isEmpty())
        return;
    QFile f(file);
    // A file that will not open, or is larger than 64 MiB, is ignored without a message.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxRasterFile)
        return;
    const QByteArray bytes = f.readAll();
    TZybMapRaster old;
    const bool hadRaster = map->GetRaster(old);
    TZybMapRaster raster;
    // The first corner of the old raster is passed as the position for the new picture.
    if (!RasterFromFileBytes(file, bytes, old.Corners[0].X, old.Corners[0].Y, raster))
        return;
    // Only the picture and its format change: the raster keeps its turned or
    // stretched corners until "Убрать трансформации растра" removes them. Corners
    // that are all one point place no picture: the new one gets its own size.
    const bool placed = std::any_of(old.Corners.begin(), old.Corners.end(),
                                    [&old](const TZybMapPoint& p) { return p != old.Corners[0]; });
    if (hadRaster && placed)
        raster.Corners = old.Corners;
    // Transparency settings carry over from the old raster.
    raster.Transparent = old.Transparent;
    raster.TransparentColor = old.TransparentColor;
    map->PushUndo(map->BufferIndex, TOperationUndo::Changed);
    map->SetRaster(raster);
    map->PostObject();
    map->NeedRedraw = true;
    map->Redraw();
    map->update();
    // Reloading refreshes the preview and the state of the save button.
    Load();
}

void TGeovantProperty::SpeedButton2Click()
{
    TGeovant* map = FMap;
    TZybMapRaster raster;
    if (!map || !map->BufferActive || !map->GetRaster(raster) || raster.Image.isEmpty())
        return;
    // Format 1 is saved as .jpg, any other as .bmp; the stored bytes are written unchanged.
    const bool jpeg = raster.Format == 1;
    const QString title = QStringLiteral("Сохранить растр в файл");
    const QString filter = jpeg ? QStringLiteral("JPEG (*.jpg)") : QStringLiteral("Bitmaps (*.bmp)");
    const QString suffix = jpeg ? QStringLiteral("jpg") : QStringLiteral("bmp");
    QString file;
    if (ChooseSaveFile) {
        file = ChooseSaveFile(title, filter, suffix);
    } else {
        QFileDialog dialog(this, title, {}, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().first();
    }
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write leaves the target untouched.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(raster.Image) == raster.Image.size())
        out.commit();
}

void TGeovantProperty::SpeedButton3Click()
{
    TGeovant* map = FMap;
    TZybMapRaster raster;
    // When FitRasterToImage reports false, nothing is changed.
    if (!map || !map->BufferActive || !map->GetRaster(raster) || !TGeovant::FitRasterToImage(raster))
        return;
    map->PushUndo(map->BufferIndex, TOperationUndo::Changed);
    map->SetRaster(raster);
    map->PostObject();
    // The centre is recomputed from the posted raster, and the buffer is then posted again.
    map->ReinitCentre(map->Buffer);
    map->PostObject();
    map->NeedRedraw = true;
    map->Redraw();
    map->update();
    Load();
}

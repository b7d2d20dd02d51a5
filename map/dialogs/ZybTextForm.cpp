/*
 * Builds a modal tool dialog for the text label held in a TGeovant's buffer: an angle slider, a
 * font size, a choice between the map's two system fonts, and the text. Execute loads the buffered
 * text into the controls, centres the dialog on the primary screen and runs it. Each later change
 * to a control writes all four values back to the map, posts the object, records an undo step and
 * redraws the map, so OK only closes the dialog.
 */
#include "map/dialogs/ZybTextForm.h"

#include "map/control/Geovant.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSlider>
#include <QStyle>

TZybTextForm::TZybTextForm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Текстовая метка"));
    setFixedSize(406, 150);
    setModal(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Угол наклона")), 0, 0);
    Ugol = new QSlider(Qt::Horizontal);
    Ugol->setObjectName(QStringLiteral("Ugol"));
    Ugol->setRange(0, 3599);
    Ugol->setTickInterval(50);
    Ugol->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(Ugol, 0, 1, 1, 3);

    layout->addWidget(new QLabel(QStringLiteral("Размер шрифта")), 1, 0);
    SizeFont = new QDoubleSpinBox;
    SizeFont->setObjectName(QStringLiteral("SizeFont"));
    SizeFont->setRange(1, 10000);
    SizeFont->setDecimals(2);
    layout->addWidget(SizeFont, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Шрифт")), 1, 2);
    VybFont = new QComboBox;
    VybFont->setObjectName(QStringLiteral("VybFont"));
    layout->addWidget(VybFont, 1, 3);

    layout->addWidget(new QLabel(QStringLiteral("Текст")), 2, 0);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(Edit1, 2, 1, 1, 3);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    layout->addWidget(BitBtn1, 3, 3);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // All four controls share Edit1Change, which always writes every value together.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(VybFont, &QComboBox::currentIndexChanged, this, [this] { Edit1Change(); });
    connect(Ugol, &QSlider::valueChanged, this, [this] { Edit1Change(); });
    connect(SizeFont, &QDoubleSpinBox::valueChanged, this, [this] { Edit1Change(); });
}

void TZybTextForm::Load(TGeovant& Map)
{
    FMap = &Map;
    // FLoading stays true until Load returns, so filling the controls, which fires their change
    // signals, writes nothing back to the map.
    const QScopedValueRollback loading(FLoading, true);
    TZYBMapText text = Map.DefaultText;
    // GetBufferText fills the copy from the buffer when it succeeds; otherwise BufferText is used.
    if (!Map.GetBufferText(text))
        text = Map.BufferText;
    VybFont->clear();
    // Each face shown in itself.
    for (const QString& face : {Map.Options.FontSystem(), Map.Options.FontSystem1()}) {
        VybFont->addItem(face);
        VybFont->setItemData(VybFont->count() - 1, QFont(face), Qt::FontRole);
    }
    // Any FontChoice other than 1 selects the first face.
    VybFont->setCurrentIndex(text.FontChoice == 1 ? 1 : 0);
    Ugol->setValue(text.Angle);
    SizeFont->setValue(text.FontSize);
    Edit1->setText(text.Text);
}

void TZybTextForm::Execute(TGeovant& Map)
{
    Load(Map);
    // Centres on the primary screen's available area; with no screen, the dialog keeps its
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void TZybTextForm::Edit1Change()
{
    TGeovant* map = FMap;
    // Writes back only while the map's buffer holds an active text object.
    if (FLoading || !map || !map->BufferActive || map->Buffer.Kind != cText)
        return;
    // Starts from BufferText and lets GetBufferText overwrite it, so fields the dialog does not
    // show are carried over.
    TZYBMapText text = map->BufferText;
    map->GetBufferText(text);
    text.Angle = Ugol->value();
    text.FontChoice = quint8(VybFont->currentIndex() == 1 ? 1 : 0);
    text.FontSize = float(SizeFont->value());
    text.Text = Edit1->text();
    map->SetBufferText(text);
    map->PostObject();
    // The text instrument arms the flag before the dialog opens: the first
    // change records the creation.
    map->PushUndo(map->BufferIndex, TOperationUndo::Added);
    // The map is redrawn and repainted after every change, so edits show while the dialog is open.
    map->NeedRedraw = true;
    map->Redraw();
    map->update();
}

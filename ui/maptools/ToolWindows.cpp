#include "ui/maptools/ToolWindows.h"

#include "map/control/MiniPreview.h"
#include "ui/widgets/FormControls.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* valueLabel(QWidget* parent, const char* name, int pointSize)
{
    QLabel* l = formcontrols::label(parent, QStringLiteral("0 м"), name);
    l->setFont(QFont(QStringLiteral("Arial"), pointSize));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TfMeasureResult::TfMeasureResult(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fMeasureResult"));
    setWindowTitle(QStringLiteral("Результат измерений"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    lSumm = valueLabel(this, "lSumm", 12);
    lLast = valueLabel(this, "lLast", 15);
    grid->addWidget(formcontrols::label(this, QStringLiteral("Всего:")), 0, 0);
    grid->addWidget(lSumm, 0, 1);
    grid->addWidget(formcontrols::label(this, QStringLiteral("Длина \nсегмента:")), 1, 0);
    grid->addWidget(lLast, 1, 1);
    grid->setColumnStretch(1, 1);
    resize(184, 86);
}

void TfMeasureResult::closeEvent(QCloseEvent* e)
{
    if (OnCloseQuery)
        OnCloseQuery();
    QWidget::closeEvent(e);
}

TfMinimap::TfMinimap(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fMinimap"));
    setWindowTitle(QStringLiteral("Общий вид"));
    setWindowOpacity(200.0 / 255.0);
    setMinimumSize(120, 120);
    setMaximumSize(400, 400);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    SmallPreView = new TSmallPreView(this);
    SmallPreView->setObjectName(QStringLiteral("SmallPreView"));
    SmallPreView->SetObjectView(1);
    lay->addWidget(SmallPreView);
    resize(172, 199);
}

void TfMinimap::FormCreate()
{
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    move(owner->x() + owner->width() - width() - 9, owner->y() + 68);
}

void TfMinimap::closeEvent(QCloseEvent* e)
{
    if (OnClose)
        OnClose();
    QWidget::closeEvent(e);
}

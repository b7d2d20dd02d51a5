#include "ui/maptools/ToolWindows.h"

#include "map/control/MiniPreview.h"
#include "platform/Dialogs.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/Placement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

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

TfMeasureResult::TfMeasureResult(QWidget* owner) : QWidget(owner, Qt::Tool)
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
    resize(std::max(184, platform::captionWidth(windowTitle())), 86);
}

void TfMeasureResult::closeEvent(QCloseEvent* e)
{
    if (OnCloseQuery)
        OnCloseQuery();
    QWidget::closeEvent(e);
}

TfMinimap::TfMinimap(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fMinimap"));
    const QString title = QStringLiteral("Общий вид");
    setWindowTitle(title);
    setWindowOpacity(200.0 / 255.0);
    setMinimumSize(120, 120);
    setMaximumSize(400, 400);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    SmallPreView = new TSmallPreView(this);
    SmallPreView->setObjectName(QStringLiteral("SmallPreView"));
    SmallPreView->SetObjectView(1);
    lay->addWidget(SmallPreView);
    resize(std::clamp(std::max(172, platform::captionWidth(title)), minimumWidth(), maximumWidth()), 199);
}

void TfMinimap::closeEvent(QCloseEvent* e)
{
    if (OnClose)
        OnClose();
    QWidget::closeEvent(e);
}

QRect MiniMapPlace(const QRect& area, const QSize& size, int besideX, int top, std::span<const QRect> obstacles,
                   std::optional<QPoint> remembered)
{
    constexpr int gap = 5;
    if (remembered)
        return InsideOf(area, QRect(*remembered, size));
    const QRect candidates[] = {
        {QPoint(besideX - gap - size.width(), top), size},
        {QPoint(area.right() + 1 - gap - size.width(), area.bottom() + 1 - gap - size.height()), size},
        {QPoint(area.left() + gap, area.bottom() + 1 - gap - size.height()), size},
        {QPoint(area.left() + gap, area.top() + gap), size},
    };
    for (const QRect& place : candidates) {
        const bool clear = std::none_of(obstacles.begin(), obstacles.end(),
                                        [&place](const QRect& r) { return r.intersects(place); });
        if (clear && area.contains(place))
            return place;
    }
    return candidates[0];
}

/*
 * A small tool window that stays on top of its owner and shows two right-aligned, sunken value
 * labels: the total in 12 pt and the last segment in 15 pt. Both labels start at "0 м", and the
 * owner writes them through lSumm and lLast. Closing the window first calls OnCloseQuery and then
 * always accepts, so the window closes whatever the callback does.
 */
#include "ui/MeasureResult.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

QLabel* valueLabel(QWidget* parent, const char* name, int pointSize)
{
    auto* label = new QLabel(QStringLiteral("0 м"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Plain text keeps a written value from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(QFont(QStringLiteral("Arial"), pointSize));
    return label;
}

} // namespace

TfMeasureResult::TfMeasureResult(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fMeasureResult"));
    setWindowTitle(QStringLiteral("Результат измерений"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(new QLabel(QStringLiteral("Всего:"), this), 0, 0);
    lSumm = valueLabel(this, "lSumm", 12);
    grid->addWidget(lSumm, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Длина \nсегмента:"), this), 1, 0);
    lLast = valueLabel(this, "lLast", 15);
    grid->addWidget(lLast, 1, 1);
    grid->setColumnStretch(1, 1);
    setFixedSize(184, 86);
}

void TfMeasureResult::closeEvent(QCloseEvent* e)
{
    // The callback is optional; without it the window simply closes.
    if (OnCloseQuery)
        OnCloseQuery();
    e->accept();
}

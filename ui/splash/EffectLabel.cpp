#include "ui/splash/EffectLabel.h"

#include <QPainter>

TEffectLabel::TEffectLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QSize TEffectLabel::sizeHint() const
{
    return QLabel::sizeHint() + QSize(ShadowOffset.x(), ShadowOffset.y());
}

void TEffectLabel::paintEvent(QPaintEvent*)
{
    // The text twice: the shadow first, then the text over it, both within
    // the label so that the shadow is never cut off.
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QRect box = contentsRect().adjusted(0, 0, -ShadowOffset.x(), -ShadowOffset.y());
    const int flags = int(alignment()) | Qt::TextSingleLine;
    p.setPen(Shadow);
    p.drawText(box.translated(ShadowOffset), flags, text());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    p.drawText(box, flags, text());
}

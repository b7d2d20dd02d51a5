#include "ui/widgets/PlaceholderEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/TextUtil.h"

TPlaceholderEdit::TPlaceholderEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != hint_)
            emit valueChanged(t);
    });
}

void TPlaceholderEdit::setHint(const QString& hint, bool boldHint, bool italicHint)
{
    hint_ = hint;
    boldHint_ = boldHint;
    italicHint_ = italicHint;
    showHint();
}

void TPlaceholderEdit::setHintBackground(const QColor& color)
{
    hintBackground_ = color;
    applyLook();
}

void TPlaceholderEdit::applyLook()
{
    QFont f = font();
    f.setBold(tag_ == 0 && boldHint_);
    f.setItalic(tag_ == 0 && italicHint_);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Text, tag_ == 0 ? QColor(Qt::gray) : QColor(Qt::black));
    if (hintBackground_.isValid())
        p.setColor(QPalette::Base, tag_ == 0 ? hintBackground_ : QColor(Qt::white));
    setPalette(p);
}

void TPlaceholderEdit::enterRule()
{
    if (tag_ != 0)
        return;
    tag_ = 1;
    clear();
    applyLook();
}

void TPlaceholderEdit::exitRule()
{
    if (!platform::trimText(text()).isEmpty())
        return;
    showHint();
}

void TPlaceholderEdit::showHint()
{
    const bool hadValue = !value().isEmpty();
    tag_ = 0;
    applyLook();
    setText(hint_);
    // With the hint shown the box holds nothing: whoever keeps its text hears so.
    if (hadValue)
        emit valueChanged(QString());
}

void TPlaceholderEdit::setValue(const QString& text)
{
    if (text.isEmpty()) {
        showHint();
        return;
    }
    tag_ = 1;
    applyLook();
    setText(text);
}

void TPlaceholderEdit::focusInEvent(QFocusEvent* e)
{
    enterRule();
    QLineEdit::focusInEvent(e);
}

void TPlaceholderEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A popup (a context menu of the box) takes the focus only for a moment.
    if (e->reason() != Qt::PopupFocusReason)
        exitRule();
}

void TPlaceholderEdit::mousePressEvent(QMouseEvent* e)
{
    // The hint may come back while the box keeps the focus (the tips button).
    enterRule();
    QLineEdit::mousePressEvent(e);
}

void TPlaceholderEdit::keyPressEvent(QKeyEvent* e)
{
    // The hint may come back while the box keeps the focus ("Очистить", the
    // tips button): what is typed then replaces the hint, never extends it.
    if (tag_ == 0 && !e->text().isEmpty() && e->text().at(0).isPrint())
        enterRule();
    QLineEdit::keyPressEvent(e);
}

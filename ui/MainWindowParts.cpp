/*
 * Helpers that create a named widget or menu action with its text and tooltip set, so the window
 * builders can make controls in one call each. The object name is always set from a Latin-1 C
 * string, except for label, where a null name leaves it unset.
 */
#include "ui/MainWindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace mainwindow {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    // Tool buttons are flat until hovered and never take keyboard focus when clicked.
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, const char* name)
{
    auto* l = new QLabel(parent);
    // Plain text format, so the text is never interpreted as rich text markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, bool checked)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& text, const QString& hint)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    // An empty hint makes the tooltip repeat the item text, while the status tip stays empty.
    a->setToolTip(hint.isEmpty() ? text : hint);
    a->setStatusTip(hint);
    return a;
}

} // namespace mainwindow

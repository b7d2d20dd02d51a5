/*
 * Creates the main window's controls with their parents, object names, captions and hints. Each
 * maker returns a new widget owned by its parent, or by the tab control in the case of page.
 * dropDownMenu is the only maker that wires behaviour: it connects the menu's closing to a
 * deferred check of the button's hover state.
 */
#include "ui/widgets/FormControls.h"

#include "platform/RichView.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace formcontrols {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    // With no focus policy, a click on the button leaves the keyboard focus in the control that
    // had it.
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
    // Plain text format shows any markup in the caption literally.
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
    // An empty hint falls back to the caption for the tool tip, while the status tip stays empty.
    a->setToolTip(hint.isEmpty() ? text : hint);
    a->setStatusTip(hint);
    return a;
}

void dropDownMenu(QToolButton* button, QMenu* menu)
{
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    // While the menu is up it has the mouse: the button hears nothing of the
    // mouse leaving it, and keeps its highlight unless told once the menu is gone.
    QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
        // A zero-delay timer runs the check after the menu has actually gone and its events have
        // been handled.
        QTimer::singleShot(0, button, [button] {
            // The check only acts when the button still thinks the mouse is over it but the cursor
            // is outside its rectangle.
            if (!button->underMouse() || button->rect().contains(button->mapFromGlobal(QCursor::pos())))
                return;
            // Clearing the attribute and sending a synthetic Leave event makes the button repaint
            // without its hover highlight.
            button->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
            button->update();
        });
    });
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setAutoFillBackground(true);
    return f;
}

QWidget* page(QTabWidget* tabs, const char* name, const QString& caption)
{
    // The page is created without a parent; addTab gives it one inside the tab control.
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    tabs->addTab(p, caption);
    return p;
}

TPlaceholderEdit* searchBox(QWidget* parent, const char* name, const QString& hint)
{
    auto* e = new TPlaceholderEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(hint);
    e->setFont(QFont(QStringLiteral("Arial"), 8));
    return e;
}

QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMaxVisibleItems(8);
    if (editable) {
        c->setEditable(true);
        // The combo box takes ownership of the line edit. With no completer, typing is not
        // autocompleted, and with NoInsert, Enter does not add the typed text as a new item.
        c->setLineEdit(new TPlaceholderEdit(c));
        c->setCompleter(nullptr);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    return c;
}

QListWidget* listBox(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

platform::RichView* resultView(QWidget* parent, const char* name,
                               const std::shared_ptr<platform::RichStyleSheet>& styles)
{
    auto* v = new platform::RichView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->model().setStyles(styles);
    v->setMinTextWidth(280);
    v->setFrameShape(QFrame::NoFrame);
    return v;
}

} // namespace formcontrols

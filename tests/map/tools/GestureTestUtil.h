#pragma once
// Real mouse and key events played on a map control from a short script, for
// the tables of gestures of the instrument tests. Steps are separated by ";",
// each a letter and a pixel of the control:
//   "L x,y" a left click        "R x,y" a right click
//   "P x,y" a left press        "U x,y" a left release
//   "D x,y" a double click (press, release, double click, release, as Qt sends it)
//   "M x,y" a move              "K"     a key (Backspace)
#include "tests/map/control/MapInputTestUtil.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

// The events go to the control itself, as the window system would deliver
// them: a move is sent even where the pointer already is, and (0, 0) is a
// pixel like any other.
inline void sendMouse(TGeovant& m, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), m.mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&m, &e);
}

inline void sendDoubleClick(TGeovant& m, QPoint p)
{
    sendMouse(m, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(m, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    sendMouse(m, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(m, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

inline void play(TGeovant& m, const QString& script)
{
    Qt::MouseButtons held;
    const auto click = [&](QPoint p, Qt::MouseButton b) {
        sendMouse(m, QEvent::MouseButtonPress, p, b, b);
        sendMouse(m, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    };
    for (const QString& raw : script.split(u';', Qt::SkipEmptyParts)) {
        const QString step = raw.trimmed();
        const QChar what = step.at(0);
        QPoint p;
        const QStringList xy = step.mid(1).trimmed().split(u',');
        if (xy.size() == 2)
            p = {xy[0].toInt(), xy[1].toInt()};
        switch (what.unicode()) {
        case 'L': click(p, Qt::LeftButton); break;
        case 'R': click(p, Qt::RightButton); break;
        case 'P':
            held = Qt::LeftButton;
            sendMouse(m, QEvent::MouseButtonPress, p, Qt::LeftButton, held);
            break;
        case 'U':
            held = Qt::NoButton;
            sendMouse(m, QEvent::MouseButtonRelease, p, Qt::LeftButton, held);
            break;
        case 'D': sendDoubleClick(m, p); break;
        case 'M': sendMouse(m, QEvent::MouseMove, p, Qt::NoButton, held); break;
        case 'K': QTest::keyClick(&m, Qt::Key_Backspace); break;
        default: ADD_FAILURE() << "unknown step " << step.toStdString(); break;
        }
    }
}

// A shown map at scale 100 from the origin, one map unit a pixel, without
// edge scrolling, so that presses anywhere reach the instrument.
inline std::unique_ptr<TGeovant> toolMap(TInstrument instrument, int w = 400, int h = 300)
{
    auto m = shownMap(100, w, h);
    m->Options.SetZoneScroll(0);
    m->SetMashtab(1000);
    m->SetInstrument(instrument);
    return m;
}

#pragma once
// The fonts and palettes of a window's widgets at one moment, to be given
// back later. Taking an application style sheet away again leaves the widgets
// that inherited their window's font and palette with the application's own;
// the snapshot puts back what they showed before the style sheet came.
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <vector>

class TLookSnapshot {
public:
    TLookSnapshot() = default;
    // `root` and every widget under it.
    explicit TLookSnapshot(QWidget& root);

    // The recorded fonts and palettes on the widgets that still exist, parents
    // first; what was inherited counts as inherited again.
    void Restore() const;

private:
    struct Entry {
        QPointer<QWidget> Widget;
        QFont Font;
        QPalette Palette;
        bool OwnFont = false;
        bool OwnPalette = false;
    };
    std::vector<Entry> entries_;
};

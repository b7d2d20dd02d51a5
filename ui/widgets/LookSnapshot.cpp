/*
 * Records the root widget and every widget under it, parents first, with each one's font, its
 * palette, and whether that font and palette were set explicitly. Restore walks the same order and
 * writes back only what differs.
 */
#include "ui/widgets/LookSnapshot.h"

namespace {

bool sameFont(const QFont& a, const QFont& b)
{
    // Fonts that are equal in value but differ in which properties are explicitly set still count
    // as different.
    return a == b && a.resolveMask() == b.resolveMask();
}

bool samePalette(const QPalette& a, const QPalette& b)
{
    return a == b && a.resolveMask() == b.resolveMask();
}

} // namespace

TLookSnapshot::TLookSnapshot(QWidget& root)
{
    const auto record = [this](QWidget* w) {
        entries_.push_back({w, w->font(), w->palette(), w->testAttribute(Qt::WA_SetFont),
                            w->testAttribute(Qt::WA_SetPalette)});
    };
    // findChildren walks depth first: a parent comes before its children.
    record(&root);
    for (QWidget* w : root.findChildren<QWidget*>())
        record(w);
}

void TLookSnapshot::Restore() const
{
    for (const Entry& e : entries_) {
        QWidget* w = e.Widget.data();
        if (!w)
            continue;
        if (!sameFont(w->font(), e.Font)) {
            w->setFont(e.Font);
            // Clearing WA_SetFont after setFont makes the widget count as inheriting its font
            // again.
            if (!e.OwnFont)
                w->setAttribute(Qt::WA_SetFont, false);
        }
        if (!samePalette(w->palette(), e.Palette)) {
            w->setPalette(e.Palette);
            if (!e.OwnPalette)
                w->setAttribute(Qt::WA_SetPalette, false);
        }
    }
}

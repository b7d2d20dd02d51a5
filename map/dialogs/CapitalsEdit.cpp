/*
 * Upper-cases the text on each user edit (textEdited does not fire for setText) while enabled
 * allows it. The edit's signals are blocked during the replacement, and the cursor is put back
 * where it was.
 */
#include "map/dialogs/CapitalsEdit.h"

#include "platform/TextUtil.h"

#include <QLineEdit>
#include <QSignalBlocker>

void TurnIntoCapitals(QLineEdit& edit, std::function<bool()> enabled)
{
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit, enabled = std::move(enabled)](const QString& text) {
        if (enabled && !enabled())
            return;
        const QString upper = platform::upperText(text);
        if (upper == text)
            return;
        const int cursor = edit.cursorPosition();
        const QSignalBlocker blocker(edit);
        edit.setText(upper);
        edit.setCursorPosition(cursor);
    });
}

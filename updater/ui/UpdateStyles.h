#pragma once
// The style sheet of the update list (RVStyle1 of the updater window): six text
// styles and five paragraph styles, numbered as TUpdateStyle names them.
#include "platform/RichStyles.h"

class QLabel;

const platform::RichStyleSheet& UpdateStyleSheet();
// Gives `Label` the font and colour of text style `Text` and the indents, spacing
// and alignment of paragraph style `Para`.
void ApplyUpdateStyle(QLabel* Label, int Text, int Para);

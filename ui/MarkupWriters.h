#pragma once
// Writers of the light markup that organisation memos and discount texts carry,
// in either of two notations: tags ("<b>", "<i>", "<u>" and their closing
// forms) or backslash escapes ("\b", "\i", "\u" toggles, "\c" and "\k" with six
// hexadecimal digits for text and background colours). Each writes the text
// as styled runs into a cell, deriving the styles it needs on the style sheet.
#include "platform/RichDocument.h"

#include <QColor>
#include <QString>

// Colour of six hexadecimal digits read as red, green and blue; an invalid
// colour for any other text.
QColor HexToColor(const QString& text);

// Number of the style derived from `base`: "b", "i", "u" toggle bold, italic,
// underline (the value is ignored); "c" sets the text colour and "k" the
// background colour to `value`; any other letter gives `base`.
int ChangeTextStyle(platform::RichStyleSheet& sheet, QChar letter, const QColor& value, int base);

// Number of the style derived from `base`: "<b>", "<i>", "<u>" set bold,
// italic, underline; "</b>", "</i>", "</u>" clear them (letter case ignored);
// any other tag gives `base`.
int ApplyTag(platform::RichStyleSheet& sheet, const QString& tag, int base);

// Texts in the tag notation, which the escape writer would show literally.
bool HasTaggedMarkup(const QString& text);

void AddTaggedText(const QString& text, platform::RichContent& cell, platform::RichStyleSheet& sheet);
// A backslash opens an escape and the next backslash closes it again, so "\\"
// escapes nothing; other characters, line breaks included, leave an open
// escape open until a style letter comes. The backslash and the sequence go
// from the text, whatever stood between them stays.
void AddEscapedText(const QString& text, platform::RichContent& cell, platform::RichStyleSheet& sheet);
// The tag writer for a text with lower-case tags, else the escape writer.
void AddMarkupText(const QString& text, platform::RichContent& cell, platform::RichStyleSheet& sheet);

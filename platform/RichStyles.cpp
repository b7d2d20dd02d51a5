/*
 * Implements the style sheet's lookups and the look comparison behind derived styles. Lookups by
 * number fall back to style 0, or to a static default on an empty sheet; lookups by name or look
 * scan in order and return the first match. Derived text styles go through reuseOrAdd, which tries
 * the base, then any style with the same look, and only then appends.
 */
#include "platform/RichStyles.h"

#include <tuple>

namespace platform {

QColor colorFromBgr(std::uint32_t bgr)
{
    // Red comes from the low byte, so 0x0000FF gives (255, 0, 0).
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

auto lookOf(const RichTextStyle& s)
{
    // Only these fields are compared. A new field that changes how text shows must be added here,
    // or derived styles could wrongly reuse a style that differs in it.
    return std::tie(s.fontName, s.size, s.bold, s.italic, s.underline, s.dottedUnderline, s.strikeOut,
                    s.superscript, s.raise, s.charSpacing, s.color, s.backColor, s.hoverColor, s.hoverBackColor,
                    s.hoverUnderline, s.jump, s.cursor, s.nextStyle);
}

const RichTextStyle& fallbackText()
{
    // A function-local static keeps the returned reference valid when the sheet is empty.
    static const RichTextStyle s;
    return s;
}

const RichParaStyle& fallbackPara()
{
    static const RichParaStyle s;
    return s;
}

} // namespace

bool RichTextStyle::sameLook(const RichTextStyle& o) const
{
    return lookOf(*this) == lookOf(o);
}

int RichStyleSheet::addTextStyle(RichTextStyle style)
{
    text_.push_back(std::move(style));
    return textStyleCount() - 1;
}

int RichStyleSheet::addParaStyle(RichParaStyle style)
{
    para_.push_back(std::move(style));
    return paraStyleCount() - 1;
}

const RichTextStyle& RichStyleSheet::textStyle(int no) const
{
    if (hasTextStyle(no))
        return text_[std::size_t(no)];
    return text_.empty() ? fallbackText() : text_.front();
}

const RichParaStyle& RichStyleSheet::paraStyle(int no) const
{
    if (hasParaStyle(no))
        return para_[std::size_t(no)];
    return para_.empty() ? fallbackPara() : para_.front();
}

int RichStyleSheet::findTextStyle(const QString& name) const
{
    for (int i = 0; i < textStyleCount(); ++i)
        if (text_[std::size_t(i)].name == name)
            return i;
    return -1;
}

int RichStyleSheet::findParaStyle(const QString& name) const
{
    for (int i = 0; i < paraStyleCount(); ++i)
        if (para_[std::size_t(i)].name == name)
            return i;
    return -1;
}

int RichStyleSheet::findSameLook(const RichTextStyle& style) const
{
    for (int i = 0; i < textStyleCount(); ++i)
        if (text_[std::size_t(i)].sameLook(style))
            return i;
    return -1;
}

int RichStyleSheet::reuseOrAdd(int base, RichTextStyle copy)
{
    // The base is checked first so that it keeps its number even when an earlier style looks the
    // same.
    if (hasTextStyle(base) && text_[std::size_t(base)].sameLook(copy))
        return base;
    if (const int found = findSameLook(copy); found >= 0)
        return found;
    copy.standard = false;
    return addTextStyle(std::move(copy));
}

} // namespace platform

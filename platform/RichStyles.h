#pragma once
// Numbered text and paragraph styles of the rich-text views. A document item
// names its looks by number, so the numbers are the order in which the styles
// were added; the sheet only grows (derived styles are appended at run time).
#include <QColor>
#include <QList>
#include <QString>
#include <Qt>

#include <cstdint>
#include <vector>

namespace platform {

// A colour stored as 0x00BBGGRR (red in the low byte), as the data and the
// style tables give colours.
QColor colorFromBgr(std::uint32_t bgr);

struct RichTextStyle {
    QString name;
    QString fontName = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool dottedUnderline = false; // underline drawn dotted when underline is on
    bool strikeOut = false;
    bool superscript = false;
    int raise = 0;       // pixels the baseline is raised (negative: lowered)
    int charSpacing = 0; // pixels added between letters (may be negative)
    QColor color = Qt::black;
    QColor backColor; // invalid: transparent
    // Looks under the mouse of a link; invalid colours leave that part unchanged.
    QColor hoverColor;
    QColor hoverBackColor;
    bool hoverUnderline = false;
    bool jump = false; // the item is a link: clicking it reports a jump
    Qt::CursorShape cursor = Qt::PointingHandCursor; // shown over a link
    int nextStyle = -1; // style after a paragraph break while typing; -1 the same
    bool standard = true; // false for styles derived at run time

    // Equal in everything that shows or acts; the name and the standard flag
    // are not compared, so a derived style that matches an existing one reuses it.
    bool sameLook(const RichTextStyle& o) const;
};

struct RichTabStop {
    double position = 0; // pixels from the left indent
    // Leader drawn up to the tab stop; QTextDocument draws none, so the value
    // is carried for callers that ask the sheet but not rendered.
    QString leader;
};

struct RichParaStyle {
    QString name;
    int leftIndent = 0;  // pixels
    int rightIndent = 0; // pixels
    int firstIndent = 0; // pixels, first line relative to the left indent
    int spaceBefore = 0; // pixels
    int spaceAfter = 0;  // pixels
    Qt::Alignment alignment = Qt::AlignLeft;
    QList<RichTabStop> tabs;
    int nextParaStyle = -1;    // -1: the same style
    int defaultTextStyle = -1; // -1: none
    bool standard = true;
};

class RichStyleSheet {
public:
    // Size of styles that give none, and of the document's default font.
    double defaultSize = 10;

    int addTextStyle(RichTextStyle style);
    int addParaStyle(RichParaStyle style);

    int textStyleCount() const { return static_cast<int>(text_.size()); }
    int paraStyleCount() const { return static_cast<int>(para_.size()); }
    bool hasTextStyle(int no) const { return no >= 0 && no < textStyleCount(); }
    bool hasParaStyle(int no) const { return no >= 0 && no < paraStyleCount(); }

    // Out-of-range numbers give style 0 (or a default style on an empty sheet),
    // so an item with a damaged number still shows.
    const RichTextStyle& textStyle(int no) const;
    const RichParaStyle& paraStyle(int no) const;

    // First style with that name, or -1.
    int findTextStyle(const QString& name) const;
    int findParaStyle(const QString& name) const;
    // First style that looks like `style`, or -1.
    int findSameLook(const RichTextStyle& style) const;

    // The number of a copy of style `base` changed by `change`: `base` itself
    // when the copy looks the same, an existing style that looks like it, or
    // the copy appended as a non-standard style.
    template <class Change>
    int deriveTextStyle(int base, Change&& change)
    {
        RichTextStyle copy = textStyle(base);
        change(copy);
        return reuseOrAdd(base, std::move(copy));
    }

private:
    int reuseOrAdd(int base, RichTextStyle copy);

    std::vector<RichTextStyle> text_;
    std::vector<RichParaStyle> para_;
};

} // namespace platform

/*
 * Builds the update list's style sheet once, on first use, and copies one text style and one
 * paragraph style from it onto a label. UpdateStyleSheet fills the sheet inside a static that a
 * lambda initialises, so every later call returns the same object. ApplyUpdateStyle reads that
 * sheet and turns the text style into the font and palette colours, and the paragraph style into
 * the alignment and contents margins.
 */
#include "updater/ui/UpdateStyles.h"

#include "platform/RichRender.h"

#include <QLabel>

const platform::RichStyleSheet& UpdateStyleSheet()
{
    // A function-local static: the lambda runs only on the first call, and the language runs that
    // initialisation once, even when callers arrive at the same time.
    static const platform::RichStyleSheet sheet = [] {
        using platform::RichParaStyle;
        using platform::RichTextStyle;
        platform::RichStyleSheet s;
        const auto text = [&](const char* name, double size, bool bold, bool italic, QColor color) {
            RichTextStyle t;
            t.name = QString::fromUtf8(name);
            t.size = size;
            t.bold = bold;
            t.italic = italic;
            t.color = color;
            return t;
        };
        s.addTextStyle(text("Normal text", s.defaultSize, true, false, platform::colorFromBgr(15377408)));
        s.addTextStyle(text("progress", 9, false, false, Qt::gray));
        s.addTextStyle(text("Subheading", s.defaultSize, true, false, QColor(0, 0, 128)));
        s.addTextStyle(text("Descr", 8, false, true, Qt::gray));
        s.addTextStyle(text("Default Update", 8, false, true, Qt::red));
        RichTextStyle jump = text("Jump 2", s.defaultSize, false, false, QColor(0, 128, 0));
        jump.underline = true;
        jump.jump = true;
        s.addTextStyle(jump);

        const auto para = [](const char* name, int left, int right, int before, int after, Qt::Alignment align) {
            RichParaStyle p;
            p.name = QString::fromUtf8(name);
            p.leftIndent = left;
            p.rightIndent = right;
            p.spaceBefore = before;
            p.spaceAfter = after;
            p.alignment = align;
            return p;
        };
        s.addParaStyle(para("Paragraph Style", 0, 0, 0, 0, Qt::AlignLeft));
        s.addParaStyle(para("Centered", 0, 0, 0, 0, Qt::AlignHCenter));
        s.addParaStyle(para("Right", 0, 20, 3, 3, Qt::AlignRight));
        s.addParaStyle(para("Left", 10, 0, 0, 0, Qt::AlignLeft));
        s.addParaStyle(para("Title", 0, 0, 10, 5, Qt::AlignLeft));
        return s;
    }();
    return sheet;
}

void ApplyUpdateStyle(QLabel* Label, int Text, int Para)
{
    const platform::RichTextStyle& t = UpdateStyleSheet().textStyle(Text);
    const platform::RichParaStyle& p = UpdateStyleSheet().paraStyle(Para);
    Label->setFont(platform::richCharFormat(t).font());
    QPalette palette = Label->palette();
    // Inside the list's white page a label draws with the text role, elsewhere with the window text role.
    palette.setColor(QPalette::WindowText, t.color);
    palette.setColor(QPalette::Text, t.color);
    Label->setPalette(palette);
    // Vertical centring is added to the paragraph's horizontal alignment. The spacing before and
    // after become the top and bottom margins, so "Title" gives a top margin of 10 and a bottom
    // margin of 5.
    Label->setAlignment(p.alignment | Qt::AlignVCenter);
    Label->setContentsMargins(p.leftIndent, p.spaceBefore, p.rightIndent, p.spaceAfter);
    Label->setWordWrap(true);
    // In plain text, any markup in a row's text is shown as written, not rendered.
    Label->setTextFormat(Qt::PlainText);
}

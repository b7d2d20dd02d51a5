#include "ui/MarkupWriters.h"

#include "ui/RVStyle1.h"

#include <algorithm>

using platform::RichContent;
using platform::RichStyleSheet;
using platform::RichTextStyle;

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

QColor HexToColor(const QString& text)
{
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), isHexDigit))
        return {};
    const uint rgb = text.toUInt(nullptr, 16);
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

int ChangeTextStyle(RichStyleSheet& sheet, QChar letter, const QColor& value, int base)
{
    const char16_t l = letter.toLower().unicode();
    return sheet.deriveTextStyle(base, [&](RichTextStyle& s) {
        switch (l) {
        case u'b':
            s.bold = !s.bold;
            break;
        case u'i':
            s.italic = !s.italic;
            break;
        case u'u':
            s.underline = !s.underline;
            break;
        case u'c':
            s.color = value;
            break;
        case u'k':
            s.backColor = value;
            break;
        default:
            break;
        }
    });
}

int ApplyTag(RichStyleSheet& sheet, const QString& tag, int base)
{
    const QString t = tag.toLower();
    return sheet.deriveTextStyle(base, [&](RichTextStyle& s) {
        if (t == QLatin1String("<b>"))
            s.bold = true;
        else if (t == QLatin1String("<i>"))
            s.italic = true;
        else if (t == QLatin1String("<u>"))
            s.underline = true;
        else if (t == QLatin1String("</b>"))
            s.bold = false;
        else if (t == QLatin1String("</i>"))
            s.italic = false;
        else if (t == QLatin1String("</u>"))
            s.underline = false;
    });
}

bool HasTaggedMarkup(const QString& text)
{
    return text.contains(QLatin1String("<b>")) || text.contains(QLatin1String("<i>"))
           || text.contains(QLatin1String("<u>"));
}

namespace {

// Collects the runs of one text: each run has one style, and the first run of
// every paragraph begins a new justified paragraph.
class RunWriter {
public:
    RunWriter(const QString& text, RichContent& cell) : text_(text), cell_(cell) {}

    int style = RVText::NormalText;

    // Adds the text from the current run start up to `end` and starts the next
    // run at `next`.
    void run(qsizetype end, qsizetype next)
    {
        if (end > start_) {
            QString cut = text_.mid(start_, end - start_);
            cut.replace(QLatin1String("\\\\"), QLatin1String("\\"));
            if (!cut.isEmpty()) {
                cell_.addText(cut, style, pending_);
                pending_ = platform::kRichContinue;
            }
        }
        start_ = next;
    }
    void paragraph() { pending_ = RVPara::Justified; }
    qsizetype start() const { return start_; }
    void finish() { run(text_.size(), text_.size()); }

private:
    const QString& text_;
    RichContent& cell_;
    qsizetype start_ = 0;
    int pending_ = RVPara::Justified;
};

bool isCrLf(const QString& t, qsizetype i)
{
    return t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n';
}

} // namespace

void AddTaggedText(const QString& text, RichContent& cell, RichStyleSheet& sheet)
{
    static const QLatin1String opening[] = {QLatin1String("<b>"), QLatin1String("<i>"), QLatin1String("<u>")};
    static const QLatin1String closing[] = {QLatin1String("</b>"), QLatin1String("</i>"), QLatin1String("</u>")};
    RunWriter w(text, cell);
    qsizetype i = 0;
    while (i < text.size()) {
        const auto tagAt = [&](const QLatin1String* tags, qsizetype len) {
            const QString part = text.mid(i, len).toLower();
            for (int k = 0; k < 3; ++k)
                if (part == tags[k])
                    return true;
            return false;
        };
        if (tagAt(opening, 3) || tagAt(closing, 4)) {
            const qsizetype len = text[i + 1] == u'/' ? 4 : 3;
            w.run(i, i + len);
            w.style = ApplyTag(sheet, text.mid(i, len), w.style);
            i += len;
        } else if (isCrLf(text, i)) {
            w.run(i, i + 2);
            w.paragraph();
            i += 2;
        } else {
            ++i;
        }
    }
    w.finish();
}

void AddEscapedText(const QString& text, RichContent& cell, RichStyleSheet& sheet)
{
    RunWriter w(text, cell);
    // Set by a backslash and cleared by the next one; any character but a
    // style letter leaves it as it is, a line break too.
    bool escape = false;
    QChar colour;             // pending colour letter, null when none
    QString digits;
    qsizetype backslash = 0;  // the backslash that set the flag
    qsizetype letter = 0;     // the pending colour letter's place
    // An escape read: the backslash and the sequence from `from` to `next`
    // leave the text; what stood between them stays.
    const auto takeEscape = [&](qsizetype from, qsizetype next) {
        if (backslash >= w.start())
            w.run(backslash, backslash + 1);
        w.run(from, next);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (!colour.isNull()) {
            if (isHexDigit(ch)) {
                digits += ch;
                if (digits.size() == 6) {
                    takeEscape(letter, i + 1);
                    w.style = ChangeTextStyle(sheet, colour, HexToColor(digits), w.style);
                    colour = QChar();
                }
                continue;
            }
            // The sequence stays in the text as typed; this character is read afresh.
            colour = QChar();
        }
        if (isCrLf(text, i)) {
            w.run(i, i + 2);
            w.paragraph();
            ++i;
            continue;
        }
        const char16_t l = ch.toLower().unicode();
        if (escape && (l == u'b' || l == u'i' || l == u'u')) {
            takeEscape(i, i + 1);
            w.style = ChangeTextStyle(sheet, ch, QColor(), w.style);
            escape = false;
        } else if (escape && (l == u'c' || l == u'k')) {
            colour = QChar(l);
            digits.clear();
            letter = i;
            escape = false;
        } else if (ch == u'\\') {
            escape = !escape;
            if (escape)
                backslash = i;
        }
    }
    w.finish();
}

void AddMarkupText(const QString& text, RichContent& cell, RichStyleSheet& sheet)
{
    if (HasTaggedMarkup(text))
        AddTaggedText(text, cell, sheet);
    else
        AddEscapedText(text, cell, sheet);
}

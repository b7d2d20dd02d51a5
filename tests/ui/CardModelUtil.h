#pragma once
// Reading the result list back out of its document model.
#include "platform/RichDocument.h"
#include "platform/RichView.h"
#include "ui/RVStyle1.h"
#include "ui/cards/ResultCards.h"

#include <QStringList>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace cardmodel {

// Every item of the content, tables' cells included, in document order.
inline void collect(const platform::RichContent& c, std::vector<const platform::RichItem*>& out)
{
    for (const platform::RichItem& it : c.items) {
        out.push_back(&it);
        if (const platform::RichTable* t = it.table())
            for (int r = 0; r < t->rows(); ++r)
                for (int col = 0; col < t->columns(); ++col)
                    collect(t->cell(r, col).content, out);
    }
}

inline std::vector<const platform::RichItem*> allItems(const platform::RichContent& c)
{
    std::vector<const platform::RichItem*> out;
    collect(c, out);
    return out;
}

// The first table with that tag, searched depth first; null when none.
inline const platform::RichTable* findTable(const platform::RichContent& c, int tag)
{
    for (const platform::RichItem* it : allItems(c))
        if (it->table() && it->table()->tag == tag)
            return it->table();
    return nullptr;
}

inline const platform::RichItem* findText(const platform::RichContent& c, const QString& text)
{
    for (const platform::RichItem* it : allItems(c))
        if (it->kind == platform::RichItemKind::Text && it->text == text)
            return it;
    return nullptr;
}

// What a reader sees of the list: the caption, then the card titles or the
// lines of the empty-list message. The outdated-data warning is left out.
inline QStringList shownLines(const platform::RichContent& body)
{
    QStringList out;
    for (const platform::RichItem& it : body.items) {
        if (it.kind == platform::RichItemKind::Text && it.textStyle == RVText::LastCaption)
            out << it.text;
        const platform::RichTable* t = it.table();
        if (!t)
            continue;
        // The card list holds the titles, a message table its lines.
        for (int r = 0; r < t->rows(); ++r)
            for (const platform::RichItem& line : t->cell(r, 0).content.items)
                if (line.kind == platform::RichItemKind::Text &&
                    (t->tag == CardTable::Results ? line.textStyle == RVText::Heading && !line.text.trimmed().isEmpty()
                                                  : line.textStyle == RVText::Comment))
                    out << line.text;
    }
    return out;
}

inline QStringList shownLines(const platform::RichView& view) { return shownLines(view.shownModel().body); }

} // namespace cardmodel

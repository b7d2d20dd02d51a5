/*
 * Maps each search box to its placeholder and to the TFind field that holds its text. Both Text
 * overloads share one switch: the non-const one casts the const one's result back, since the
 * object itself is non-const.
 */
#include "directory/Find.h"

#include <algorithm>

QString SearchPlaceholder(TSearchBox box)
{
    switch (box) {
    case TSearchBox::Mega:
        return QStringLiteral("Введите слово для поиска..");
    case TSearchBox::Title:
        return QStringLiteral("Поиск по названию..");
    case TSearchBox::Phone:
        return QStringLiteral("№ телефона..");
    case TSearchBox::Topic:
        return QStringLiteral("Поиск по рубрике..");
    case TSearchBox::Street:
        return QStringLiteral("Поиск по улице..");
    case TSearchBox::Number:
        return QStringLiteral("№ дома..");
    case TSearchBox::Www:
        return QStringLiteral("Адрес сайта..");
    case TSearchBox::Email:
        return QStringLiteral("E-mail..");
    }
    // Reached only for a value outside the enum, which gets no placeholder.
    return {};
}

QString& TFind::Text(TSearchBox box)
{
    return const_cast<QString&>(static_cast<const TFind&>(*this).Text(box));
}

const QString& TFind::Text(TSearchBox box) const
{
    switch (box) {
    case TSearchBox::Mega:
        return Mega;
    case TSearchBox::Title:
        return Title;
    case TSearchBox::Phone:
        return Phone;
    case TSearchBox::Topic:
        return Topic;
    case TSearchBox::Street:
        return Street;
    case TSearchBox::Number:
        return Number;
    case TSearchBox::Www:
        return Www;
    case TSearchBox::Email:
        // Email leaves the switch, so every path, including a value outside the enum, returns a
        // reference.
        break;
    }
    return Email;
}

void TFind::StoreBoxText(TSearchBox box, const QString& text)
{
    // A placeholder leaves the stored text unchanged rather than clearing it. Setting the Phone
    // box to "№ телефона.." keeps the earlier number.
    if (text != SearchPlaceholder(box))
        Text(box) = text;
}

bool TFind::NothingTyped() const
{
    return std::all_of(AllSearchBoxes.begin(), AllSearchBoxes.end(), [this](TSearchBox b) { return Text(b).isEmpty(); });
}

QString TFind::RestoreText(TSearchBox box) const
{
    const QString& text = Text(box);
    // Text() can be written directly, bypassing StoreBoxText, so a stored placeholder is turned
    // back into empty here.
    return text == SearchPlaceholder(box) ? QString() : text;
}

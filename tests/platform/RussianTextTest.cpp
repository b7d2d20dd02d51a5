// Whatever the system's locale (the tests run under C), the words the
// programs show are Russian: the buttons of their boxes, Qt's own dialogs and
// the dates they write in words.
#include "platform/DateUtil.h"
#include "platform/Dialogs.h"
#include "platform/Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// The captions of the buttons of the next box that comes up, which is then
// closed with its first button of `role`; sorted once the box is gone.
std::shared_ptr<QStringList> answerNextBox(QDialogButtonBox::ButtonRole role)
{
    auto captions = std::make_shared<QStringList>();
    QTimer::singleShot(0, [captions, role] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        QAbstractButton* close = nullptr;
        for (QAbstractButton* b : buttons->buttons()) {
            *captions << b->text();
            if (!close && buttons->buttonRole(b) == role)
                close = b;
        }
        captions->sort();
        ASSERT_TRUE(close);
        close->click();
    });
    return captions;
}

} // namespace

TEST(RussianButtons, TheProgramsOwnBoxesNameTheirButtonsInRussian)
{
    auto captions = answerNextBox(QDialogButtonBox::YesRole);
    EXPECT_TRUE(askQuestion(QStringLiteral("Подтверждение"), QStringLiteral("Открыть карту?")));
    EXPECT_EQ(*captions, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет")}));

    captions = answerNextBox(QDialogButtonBox::RejectRole);
    EXPECT_FALSE(askOkCancel(QStringLiteral("Мирв-ТЛ"), QStringLiteral("Закрыть программу?")));
    EXPECT_EQ(*captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Отмена")}));

    captions = answerNextBox(QDialogButtonBox::AcceptRole);
    showMessage(QStringLiteral("Готово"));
    EXPECT_EQ(*captions, QStringList{QStringLiteral("OK")});

    captions = answerNextBox(QDialogButtonBox::RejectRole);
    EXPECT_FALSE(inputText(QStringLiteral("Добавление закладки"), QStringLiteral("Введите название закладки:"), {}));
    EXPECT_EQ(*captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Отмена")}));

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    nameButtonsInRussian(box);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Закрыть"));
}

TEST(RussianButtons, QtsOwnDialogsReadRussianOnceTheTranslationIsLoaded)
{
    ASSERT_TRUE(installRussianQtTranslation(*qApp)) << "qt6-translations-l10n is installed by scripts/setup.sh";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Печать"));
    // The other tests see Qt's own words again.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(RussianDates, DatesInWordsAreRussianWhateverTheLocale)
{
    const QDate day(2026, 12, 16);
    const struct {
        QLocale user;
        QLocale::FormatType format;
        const char* text;
    } cases[] = {
        {QLocale::c(), QLocale::ShortFormat, "16.12.2026"},
        {QLocale::c(), QLocale::LongFormat, "среда, 16 декабря 2026 г."},
        {QLocale(QLocale::Russian, QLocale::Russia), QLocale::ShortFormat, "16.12.2026"},
        // The user's own format stays, only its words are Russian.
        {QLocale(QLocale::German, QLocale::Germany), QLocale::ShortFormat, "16.12.26"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::ShortFormat, "12/16/26"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::LongFormat, "среда, декабря 16, 2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dateText(day, c.user, c.format), QString::fromUtf8(c.text)) << c.user.name().toStdString();
}

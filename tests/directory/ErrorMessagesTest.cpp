// The numbered diagnostic messages and the switch that shows them.
#include "directory/ErrorMessages.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {
struct DiagnosticsGuard {
    explicit DiagnosticsGuard(bool on) { ShowDiagnostics = on; }
    ~DiagnosticsGuard() { ShowDiagnostics = false; }
};
} // namespace

TEST(ErrorMessages, TableNumbersItsEntries)
{
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(ErrorMessages(i).startsWith(QStringLiteral("Error#%1: ").arg(i))) << i;
    EXPECT_TRUE(ErrorMessages(40).isEmpty());
    EXPECT_TRUE(ErrorMessages(-1).isEmpty());
    EXPECT_TRUE(ErrorMessages(41).isEmpty());
    EXPECT_EQ(ErrorMessages(0), QStringLiteral("Error#0: Ошибка при считывании названий городов из корня"));
    EXPECT_EQ(ErrorMessageIcon(18), platform::MessageIcon::Information);
    EXPECT_EQ(ErrorMessageIcon(19), platform::MessageIcon::Error);
    EXPECT_EQ(ErrorMessageIcon(28), platform::MessageIcon::Error);
}

TEST(ErrorMessages, ShownOnlyWithDiagnosticsExceptTheIconLibrary)
{
    {
        DiagnosticsGuard off(false);
        MessageRecorder rec;
        ShowErrorMessage(0);
        ShowErrorMessage(25);
        ShowErrorMessage(14);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, ErrorMessages(14));
    }
    {
        DiagnosticsGuard on(true);
        MessageRecorder rec;
        ShowErrorMessage(3);
        ShowErrorMessage(3, platform::MessageIcon::Error);
        ShowErrorMessage(40); // no text: nothing to show
        ShowErrorMessage(99);
        ASSERT_EQ(rec.messages.size(), 2u);
        EXPECT_EQ(rec.messages[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(rec.messages[1].icon, platform::MessageIcon::Error);
    }
}

TEST(ErrorMessages, SwitchedOnByTheEnvironment)
{
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"1 ", false}};
    for (const auto& c : cases) {
        qputenv("MIRVTL_DIAGNOSTICS", c.value);
        EXPECT_EQ(DiagnosticsRequested(), c.on) << c.value;
    }
    qunsetenv("MIRVTL_DIAGNOSTICS");
    EXPECT_FALSE(DiagnosticsRequested());
}

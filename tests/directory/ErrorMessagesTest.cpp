// The numbered diagnostic messages and the switch that shows them.
#include "directory/ErrorMessages.h"
#include "platform/Db.h"
#include "platform/Log.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/MessageRecorder.h"

#include <QScopedValueRollback>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
using DiagnosticsGuard = QScopedValueRollback<bool>;
} // namespace

// Entries 0 through 39 each begin with their own number; any index outside that range, such as 40,
// -1 or 41 here, yields an empty string.
TEST(ErrorMessages, TableNumbersItsEntries)
{
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(ErrorMessages(i).startsWith(QStringLiteral("Error#%1: ").arg(i))) << i;
    EXPECT_TRUE(ErrorMessages(40).isEmpty());
    EXPECT_TRUE(ErrorMessages(-1).isEmpty());
    EXPECT_TRUE(ErrorMessages(41).isEmpty());
    EXPECT_EQ(ErrorMessages(0), QStringLiteral("Error#0: Ошибка при считывании названий городов из корня"));
    // Entries carry their own icon: 18 is informational, while 19 and 28 are errors.
    EXPECT_EQ(ErrorMessageIcon(18), platform::MessageIcon::Information);
    EXPECT_EQ(ErrorMessageIcon(19), platform::MessageIcon::Error);
    EXPECT_EQ(ErrorMessageIcon(28), platform::MessageIcon::Error);
}

TEST(ErrorMessages, ShownOnlyWithDiagnosticsExceptTheIconLibrary)
{
    {
        // QScopedValueRollback puts the global ShowDiagnostics flag back when the block ends, so
        // later tests see its earlier value.
        DiagnosticsGuard off(ShowDiagnostics, false);
        MessageRecorder rec;
        ShowErrorMessage(0);
        ShowErrorMessage(25);
        ShowErrorMessage(14);
        // With diagnostics off, entry 14 is the only one of the three calls that is still shown.
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, ErrorMessages(14));
    }
    {
        DiagnosticsGuard on(ShowDiagnostics, true);
        MessageRecorder rec;
        ShowErrorMessage(3);
        ShowErrorMessage(3, platform::MessageIcon::Error);
        ShowErrorMessage(40); // no text: nothing to show
        ShowErrorMessage(99);
        // Of the four calls only the two for entry 3 show anything; the first takes the
        // Information icon by default, the second the icon passed in.
        ASSERT_EQ(rec.messages.size(), 2u);
        EXPECT_EQ(rec.messages[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(rec.messages[1].icon, platform::MessageIcon::Error);
    }
}

// A failing step leaves what was caught in the log, then reports its entry as
// the switch says; a fault of the program itself is not taken for a failed step.
TEST(ErrorMessages, RunStepLogsWhatWasCaughtBeforeTheDiagnostic)
{
    // Both settings are run because the log line must be written either way, while the dialog
    // appears only when diagnostics are on.
    for (const bool diagnostics : {false, true}) {
        SCOPED_TRACE(diagnostics);
        DiagnosticsGuard guard(ShowDiagnostics, diagnostics);
        MessageRecorder rec;
        LogRecorder log;
        // RunStep returns false when the step throws DbError and true when the step returns
        // normally.
        EXPECT_FALSE(RunStep(4, [] { throw platform::DbError(0, QStringLiteral("no column PhoneKode")); }));
        EXPECT_TRUE(RunStep(4, [] {}));
        ASSERT_EQ(log.warnings("mirvtl.directory").size(), 1u);
        // The log line is the entry's text, then " -- ", then the caught error's message.
        EXPECT_EQ(log.warnings("mirvtl.directory")[0], ErrorMessages(4) + QStringLiteral(" -- no column PhoneKode"));
        EXPECT_EQ(rec.messages.size(), diagnostics ? 1u : 0u);

        // A step without a number of its own is only logged.
        EXPECT_FALSE(RunStep("reading the Town row", [] { throw platform::DbError(0, QStringLiteral("no row")); }));
        // A step named by text logs "<name> failed -- <message>" and shows nothing, so the message
        // count stays where step 4 left it.
        EXPECT_EQ(log.warnings("mirvtl.directory").back(), QStringLiteral("reading the Town row failed -- no row"));
        EXPECT_EQ(rec.messages.size(), diagnostics ? 1u : 0u);

        // A std::logic_error is not caught: it leaves RunStep unchanged and shows no diagnostic.
        EXPECT_THROW(RunStep(25, [] { throw std::logic_error("a bug"); }), std::logic_error);
        EXPECT_EQ(rec.messages.size(), diagnostics ? 1u : 0u);
    }
}

// Rows left out of a list make one line, however many they are.
TEST(ErrorMessages, SkippedRowsAreLoggedOnce)
{
    LogRecorder log;
    {
        // SkippedRows writes its single summary when it is destroyed, hence the enclosing block;
        // an instance with nothing added, like the one below, writes nothing.
        platform::SkippedRows skipped(lcDirectory(), "Phones");
        for (int i = 0; i < 1000; ++i)
            skipped.add(platform::DbError(0, QStringLiteral("row %1 is damaged").arg(i)));
    }
    {
        platform::SkippedRows none(lcDirectory(), "Adr");
    }
    ASSERT_EQ(log.warnings("mirvtl.directory").size(), 1u);
    // The summary gives the count and only the first error's message.
    EXPECT_EQ(log.warnings("mirvtl.directory")[0], QStringLiteral("1000 rows of Phones left out; the first: row 0 is damaged"));
}

TEST(ErrorMessages, SwitchedOnByTheEnvironment)
{
    // Only the exact value "1" switches diagnostics on; "0", an empty value, "yes" and "1" with a
    // trailing space all leave them off.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"1 ", false}};
    for (const auto& c : cases) {
        qputenv("MIRVTL_DIAGNOSTICS", c.value);
        EXPECT_EQ(DiagnosticsRequested(), c.on) << c.value;
    }
    // Unsetting keeps the variable out of later tests and also shows that an absent variable
    // counts as off.
    qunsetenv("MIRVTL_DIAGNOSTICS");
    EXPECT_FALSE(DiagnosticsRequested());
}

/*
 * Checks that ScriptedDialogs answers queued prompt expectations in order with their scripted
 * replies. It reports each prompt that departs from the script, or that nothing expects, through
 * the failure callback and answers it as a cancel. Expectations still unmet when the object is
 * destroyed are reported then. The last test checks that BoxText turns carriage returns into line
 * breaks.
 */
#include "platform/dialogs/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::MessageIcon;
using platform::ScriptedDialogs;

TEST(ScriptedDialogs, AnswersExpectedPromptsInOrderAndReportsEveryDeparture)
{
    // Declared outside the inner scope so the report made when dialogs is destroyed can still be
    // checked afterwards.
    std::vector<std::string> failures;
    {
        ScriptedDialogs dialogs([&](const std::string& f) { failures.push_back(f); });
        // The expectations are consumed in script order. The final one is never met and is
        // reported at destruction.
        dialogs.expectMessage(MessageIcon::None, "first")
            .expectYesNo("sure?", true)
            .expectText("Name", QString("Borehole 1"))
            .expectOpenFile("Connect to database...", "/tmp/a.xlsx", "Karvelin Database (*.xlsx)")
            .expectMessage(MessageIcon::Error, "never shown");
        dialogs.showMessage(MessageIcon::None, "first");
        EXPECT_TRUE(dialogs.askYesNo("sure?"));
        EXPECT_EQ(dialogs.askText("caption", "Name", ""), QString("Borehole 1"));
        QString filter;
        // The scripted path is returned and the scripted filter is written through the pointer.
        EXPECT_EQ(dialogs.openFileName("Connect to database...", "", &filter), "/tmp/a.xlsx");
        EXPECT_EQ(filter, "Karvelin Database (*.xlsx)");
        EXPECT_TRUE(failures.empty());
        // A different text is a departure, answered as a cancel.
        dialogs.showMessage(MessageIcon::Error, "something else");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("something else"), std::string::npos);
    }
    // The expectation never met is reported when the script goes.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[1].find("never shown"), std::string::npos);
}

TEST(ScriptedDialogs, UnexpectedPromptIsAFailureAndCancels)
{
    std::vector<std::string> failures;
    ScriptedDialogs dialogs([&](const std::string& f) { failures.push_back(f); });
    // With nothing expected, each prompt adds one failure and is answered as a cancel: false for
    // yes/no and an empty optional for text.
    EXPECT_FALSE(dialogs.askYesNo("Delete?"));
    EXPECT_FALSE(dialogs.askText("c", "Name", "x").has_value());
    EXPECT_EQ(failures.size(), 2u);
}

TEST(MessageBoxText, ACarriageReturnBreaksTheLine)
{
    // Each lone \r becomes \n, two in a row give two breaks, and \r\n collapses to a single \n.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"File can't be open\rNo driver reads the file", "File can't be open\nNo driver reads the file"},
        {"one\r\ntwo", "one\ntwo"},  // a Windows line end stays one break
        {"a\r\rb", "a\n\nb"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::BoxText(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

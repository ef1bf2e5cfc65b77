// The recent project files: order, limit, sameness of paths, the pane texts
// and the user's settings store.
#include "app/project/recent_projects.h"
#include "platform/ribbon/ribbon.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QMenu>
#include <QSettings>

#include <gtest/gtest.h>

namespace {
// Adds each name in turn through AddItem and returns Items() afterwards, so a case's expected list
// is the list after all of its additions, newest first.
QStringList run(TpelDevExpressMRU& mru, const QStringList& adds)
{
    for (const QString& name : adds)
        mru.AddItem(name);
    return mru.Items();
}
} // namespace

// The list keeps at most four entries (five additions leave four), and an empty name is skipped,
// not stored.
TEST(RecentFiles, SequencesOfAdditions)
{
    ProgramFolder folder;
    const QString d = folder.path() + QLatin1Char('/');
    // Both spellings are written as separate files, which the letter-case case relies on to expect
    // two entries.
    folder.write(QStringLiteral("Same.kvn"), "x");
    folder.write(QStringLiteral("same.kvn"), "x");
    // In the case with "../program/Same.kvn", that path is expected to reach the same file as d +
    // "Same.kvn", so it replaces that entry rather than adding a fifth.
    const struct {
        const char* what;
        QStringList adds;
        QStringList expected;
    } cases[] = {
        {"newest first", {d + "a", d + "b", d + "c"}, {d + "c", d + "b", d + "a"}},
        {"a fifth file drops the oldest",
         {d + "a", d + "b", d + "c", d + "d", d + "e"},
         {d + "e", d + "d", d + "c", d + "b"}},
        {"re-adding moves to the top", {d + "a", d + "b", d + "c", d + "a"}, {d + "a", d + "c", d + "b"}},
        {"re-adding the newest changes nothing", {d + "a", d + "b", d + "b"}, {d + "b", d + "a"}},
        {"an empty name is ignored", {d + "a", QString(), d + "b"}, {d + "b", d + "a"}},
        {"the same file by another path is one entry",
         {d + "Same.kvn", d + "x", d + "y", d + "../program/Same.kvn"},
         {d + "../program/Same.kvn", d + "y", d + "x"}},
        {"names differing in letter case are different files",
         {d + "Same.kvn", d + "same.kvn"},
         {d + "same.kvn", d + "Same.kvn"}},
    };
    // A new list for each case, so no case sees another's entries.
    for (const auto& c : cases) {
        TpelDevExpressMRU mru;
        EXPECT_EQ(run(mru, c.adds), c.expected) << c.what;
    }
}

TEST(RecentFiles, RemovingAndReadingEntries)
{
    ProgramFolder folder;
    const QString d = folder.path() + QLatin1Char('/');
    TpelDevExpressMRU mru;
    run(mru, {d + "a", d + "b", d + "c"});
    // RemoveItem returns true only when the entry was there, so removing b a second time gives
    // false.
    EXPECT_TRUE(mru.RemoveItem(d + "b"));
    EXPECT_FALSE(mru.RemoveItem(d + "b"));
    EXPECT_EQ(mru.Items(), QStringList({d + "c", d + "a"}));
    EXPECT_EQ(mru.GetItem(0), d + "c");
    // GetItem gives an empty string for any index outside 0 to Count() - 1, both below and at the
    // end.
    EXPECT_EQ(mru.GetItem(-1), QString());
    EXPECT_EQ(mru.GetItem(mru.Count()), QString());
}

TEST(RecentFiles, MaxItemsLimits)
{
    TpelDevExpressMRU mru;
    run(mru, {"/p/a", "/p/b", "/p/c", "/p/d"});
    // The limit is raised to at least 1, and the four entries already held stay until a smaller
    // limit is set.
    mru.SetMaxItems(0);  // stored as 1 without trimming
    EXPECT_EQ(mru.MaxItems(), 1u);
    EXPECT_EQ(mru.Count(), 4);
    // 1 << 31 is 2147483648, and it is stored as 2147483646.
    mru.SetMaxItems(std::uint64_t(1) << 31);
    EXPECT_EQ(mru.MaxItems(), 2147483646u);
    EXPECT_EQ(mru.Count(), 4);
    // A limit below Count() trims at once, keeping the two newest, d and c.
    mru.SetMaxItems(2);
    EXPECT_EQ(mru.Items(), QStringList({"/p/d", "/p/c"}));
}

TEST(RecentFiles, PaneShowsEntriesWithAmpersandsDoubled)
{
    ribbon::Ribbon ribbon;
    ribbon.build({});
    TpelDevExpressMRU mru;
    mru.SetParentMenuItem(ribbon.extraPane());
    run(mru, {"/p/x.kvn", "/p/a&b.kvn"});
    ASSERT_EQ(ribbon.extraPane()->count(), 2);
    // The pane lists entries newest first, with '&' doubled so that the menu shows the character
    // instead of taking it as a shortcut mark.
    EXPECT_EQ(ribbon.extraPane()->itemText(0), QStringLiteral("/p/a&&b.kvn"));
    EXPECT_EQ(ribbon.extraPane()->itemText(1), QStringLiteral("/p/x.kvn"));
    // Hiding the full path rewrites the texts already shown, leaving only the file name.
    mru.SetShowFullPath(false);
    EXPECT_EQ(ribbon.extraPane()->itemText(0), QStringLiteral("a&&b.kvn"));
    // The pane reports the index of the entry clicked in the menu.
    int clicked = -1;
    QObject::connect(ribbon.extraPane(), &ribbon::ExtraPane::itemClicked, [&clicked](int i) { clicked = i; });
    clicks::ClickMenuEntry(*ribbon.applicationMenu(), *ribbon.extraPane()->itemAction(1));
    EXPECT_EQ(clicked, 1);
}

// The values are written with QSettings under "Karvelin", and
// SetRegistryPath("Software\\Karvelin") is expected to read those same values.
TEST(RecentFiles, StoreKeepsNumberedValuesWrittenAtEachChangeWithoutGapsOrTwins)
{
    ProgramFolder folder;
    // The "name=value" texts are sorted so the comparison does not depend on childKeys order; with
    // fewer than ten entries, text order is number order.
    const auto stored = [] {
        QSettings key(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Karvelin"));
        QStringList values;
        for (const QString& name : key.childKeys())
            values << name + QLatin1Char('=') + key.value(name).toString();
        values.sort();
        return values;
    };
    {
        // A list with a gap, and a project named twice (once by another spelling).
        QSettings key(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Karvelin"));
        key.setValue(QStringLiteral("MRU1"), QStringLiteral("/p/one"));
        key.setValue(QStringLiteral("MRU2"), QStringLiteral("/p/two"));
        // MRU3 is missing, and MRU4 names /p/one by another spelling, so loading keeps only /p/one
        // and /p/two.
        key.setValue(QStringLiteral("MRU4"), QStringLiteral("/p/x/../one"));
    }
    {
        TpelDevExpressMRU mru;
        mru.SetRegistryPath(QStringLiteral("Software\\Karvelin"));
        EXPECT_EQ(mru.Items(), QStringList({"/p/one", "/p/two"}));
        // Each change is in the store at once, numbered without a gap.
        mru.AddItem(QStringLiteral("/p/three"));
        EXPECT_EQ(stored(), QStringList({"MRU1=/p/three", "MRU2=/p/one", "MRU3=/p/two"}));
        // Removing renumbers the rest: /p/two moves from MRU3 to MRU2, and MRU3 is gone.
        mru.RemoveItem(QStringLiteral("/p/one"));
        EXPECT_EQ(stored(), QStringList({"MRU1=/p/three", "MRU2=/p/two"}));
    }
    // The next start shows each project once, in order.
    TpelDevExpressMRU next;
    // A new list reads the store as the next start would.
    next.SetRegistryPath(QStringLiteral("Software\\Karvelin"));
    EXPECT_EQ(next.Items(), QStringList({"/p/three", "/p/two"}));
}

TEST(RecentFiles, MissingKeyLeavesTheListEmpty)
{
    // With no values stored under the key, the list starts empty.
    ProgramFolder folder;
    TpelDevExpressMRU mru;
    mru.SetRegistryPath(QStringLiteral("Software\\Karvelin"));
    EXPECT_EQ(mru.Count(), 0);
}

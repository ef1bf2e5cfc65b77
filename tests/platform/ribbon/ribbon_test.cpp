// The ribbon built from a small table: handlers, start states, values and
// the checks on the table itself.
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using ribbon::ItemSpec;
using ribbon::Kind;
using ribbon::Place;

namespace {
// Every item made here sits on a tab named by tab, in the one group "G", with Latin-1 name and
// caption. Callers change further fields, such as start state, entries or default, before passing
// the spec to build.
ItemSpec spec(const char* tab, const char* name, const char* caption, Kind kind)
{
    ItemSpec s;
    s.place = Place::Tab;
    s.container = QString::fromLatin1(tab);
    s.group = QStringLiteral("G");
    s.name = QString::fromLatin1(name);
    s.caption = QString::fromLatin1(caption);
    s.kind = kind;
    return s;
}
} // namespace

TEST(Ribbon, HandlersStartStatesAndValues)
{
    int runs = 0;
    int ticks = 0;
    ItemSpec off = spec("T", "off", "Off", Kind::Button);
    off.startEnabled = false;
    ItemSpec box = spec("T", "box", "Box", Kind::CheckBox);
    box.checked = true;
    ItemSpec list = spec("U", "list", "List", Kind::List);
    list.entries = QStringList({"a", "b"});
    list.defaultValue = 1;
    list.stored = true;
    ItemSpec colour = spec("U", "colour", "Colour", Kind::ColourCombo);
    colour.defaultValue = QColor(1, 2, 3);
    // Each table row pairs a spec with a handler, and an empty std::function means no handler.
    ribbon::Ribbon r;
    r.build({{spec("T", "run", "Run", Kind::Button), [&runs] { ++runs; }},
             {spec("T", "idle", "Idle", Kind::Button), {}},
             {off, [&runs] { ++runs; }},
             {box, [&ticks] { ++ticks; }},
             {list, {}},
             {colour, {}}});

    // The expected captions follow the order in which tabs first occur in the table: T from the
    // first row, U from the list.
    EXPECT_EQ(r.tabCaptions(), QStringList({"T", "U"}));
    r.action("run")->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(r.action("idle")->isEnabled());
    EXPECT_FALSE(r.action("off")->isEnabled());

    // The check box widget and its action are one.
    auto* widget = r.findChild<QCheckBox*>(QStringLiteral("box"));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isChecked());
    int changed = 0;
    // Connected after build, so changed counts only the setChecked below and not the box's start
    // state.
    QObject::connect(&r, &ribbon::Ribbon::valueChanged, [&changed](const QString&) { ++changed; });
    // Unticking the widget itself must change the value, run the handler once and emit
    // valueChanged once. This is what shows that widget and action share one state.
    widget->setChecked(false);
    EXPECT_FALSE(r.value("box").toBool());
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(changed, 1);

    EXPECT_EQ(r.value("list"), 1);
    EXPECT_TRUE(r.editor("list")->isEnabled());   // stored: editable without a handler
    EXPECT_FALSE(r.editor("colour")->isEnabled()); // neither stored nor handled
    EXPECT_EQ(r.value("colour"), QColor(1, 2, 3));
    // The colour is set away from its default and back, and each value must read back exactly.
    r.setValue("colour", QColor(255, 0, 0));
    EXPECT_EQ(r.value("colour"), QColor(255, 0, 0));
    r.setValue("colour", QColor(1, 2, 3));
    EXPECT_EQ(r.value("colour"), QColor(1, 2, 3));

    // Each setter is read back through its getter: tab visibility, active tab, and the caption of
    // group "G".
    r.setTabVisible("U", false);
    EXPECT_FALSE(r.isTabVisible("U"));
    r.setActiveTab("T");
    EXPECT_EQ(r.activeTab(), QStringLiteral("T"));
    r.setGroupCaption("G", "Renamed");
    EXPECT_EQ(r.groupCaption("G"), QStringLiteral("Renamed"));
}

TEST(Ribbon, TableErrorsAreRefused)
{
    // Two rows named "same" are refused even though their captions differ, so only the name has to
    // be unique.
    ribbon::Ribbon twice;
    EXPECT_THROW(twice.build({{spec("T", "same", "A", Kind::Button), {}}, {spec("T", "same", "B", Kind::Button), {}}}),
                 std::logic_error);
    // A popup item whose parent names no item in the table. Its tab and name are left empty.
    ItemSpec orphan = spec("", "", "Sub", Kind::Button);
    orphan.place = Place::Popup;
    orphan.container = QStringLiteral("pop");
    orphan.parent = QStringLiteral("missing");
    ribbon::Ribbon r;
    EXPECT_THROW(r.build({{orphan, {}}}), std::logic_error);
}

namespace {
// Sends press then release synchronously with sendEvent, so their effects are visible when Key
// returns. text carries the typed character and stays empty for keys such as Return or Up.
void Key(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
} // namespace

TEST(Ribbon, DateEditorAnswersEachUserChangeOnceAndShowsTheDateInForce)
{
    int calls = 0;
    ribbon::Ribbon r;
    r.build({{spec("T", "stop", "Stop", Kind::DateCombo), [&calls] { ++calls; }}});
    // A DateCombo's editor must be a QDateEdit. Otherwise qobject_cast yields null and the ASSERT
    // ends the test.
    auto* edit = qobject_cast<QDateEdit*>(r.editor("stop"));
    ASSERT_NE(edit, nullptr);
    // A fixed display format keeps the text checks below independent of locale.
    edit->setDisplayFormat("yyyy-MM-dd");
    EXPECT_FALSE(r.value("stop").toDate().isValid()); // empty at first

    // The program's own changes call nothing; the span's first day shows as a date.
    r.setDateRange("stop", QDate(2010, 1, 1), QDate(2016, 12, 31));
    r.setValue("stop", QDate(2010, 1, 1));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(r.value("stop").toDate(), QDate(2010, 1, 1));
    EXPECT_EQ(edit->text(), "2010-01-01");

    // Gestures run in order on the same editor, so their effects build up. expected is the value
    // after the gesture and callsAfter is the running total. Example: typing "2012" leaves
    // 2014-06-30 and 1 call, Enter then gives 2012-06-30 and 2 calls.
    struct Gesture {
        const char* what;
        std::function<void()> act;
        QDate expected;
        int callsAfter;
    } gestures[] = {
        {"calendar pick",
         [&] { emit edit->calendarWidget()->clicked(QDate(2014, 6, 30)); }, QDate(2014, 6, 30), 1},
        {"typing a year, not yet confirmed",
         [&] {
             // With the year section selected, the typed digits replace only the year.
             edit->setSelectedSection(QDateTimeEdit::YearSection);
             // Key_0 plus the digit value gives that digit's key code, so '2' becomes Key_2.
             for (QChar c : QStringLiteral("2012"))
                 Key(edit, Qt::Key_0 + c.digitValue(), QString(c));
         },
         QDate(2014, 6, 30), 1},
        {"typed year confirmed with Enter", [&] { Key(edit, Qt::Key_Return); }, QDate(2012, 6, 30), 2},
        {"arrow key steps the year",
         [&] {
             // Up steps the selected year by one, from 2012 to 2013, while day and month stay, and
             // it counts as the third call.
             edit->setSelectedSection(QDateTimeEdit::YearSection);
             Key(edit, Qt::Key_Up);
         },
         QDate(2013, 6, 30), 3},
    };
    for (const Gesture& g : gestures) {
        g.act();
        EXPECT_EQ(r.value("stop").toDate(), g.expected) << g.what;
        EXPECT_EQ(calls, g.callsAfter) << g.what;
    }

    // A whole date typed over the box's text, in any of the forms a user
    // writes; confirmed by Enter or by leaving the box, brought into the span.
    QLineEdit other;
    // Every row first selects all the text, so the typed text replaces it. Out-of-span dates are
    // clamped to the nearer end, so 2009-12-31 becomes 2010-01-01. Unreadable or impossible dates
    // keep the value before yet still count one call, and only Escape counts none.
    struct Typed {
        const char* text;
        Qt::Key confirm;  // Qt::Key_Tab: the focus moves to another box
        QDate expected;
        int calls;        // handler calls by the gesture
    } typed[] = {
        {"15 Mar 2015", Qt::Key_Return, QDate(2015, 3, 15), 1},
        {"2011-07-08", Qt::Key_Return, QDate(2011, 7, 8), 1},
        {"8 July 2012", Qt::Key_Tab, QDate(2012, 7, 8), 1},
        {"1 Jan 2030", Qt::Key_Return, QDate(2016, 12, 31), 1},  // after the span: its last day
        {"2009-12-31", Qt::Key_Return, QDate(2010, 1, 1), 1},
        {"no date", Qt::Key_Return, QDate(2010, 1, 1), 1},       // the date before stays
        {"2014-02-30", Qt::Key_Return, QDate(2010, 1, 1), 1},    // no such day
        {"2014-05-05", Qt::Key_Escape, QDate(2010, 1, 1), 0},    // Esc gives the text back
    };
    // Shown so that the editor can take the keyboard focus the typing below needs.
    edit->show();
    for (const Typed& t : typed) {
        const int before = calls;
        edit->setFocus();
        // Ctrl+A selects the whole text so the typed characters replace it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(t.text));
        EXPECT_EQ(calls, before) << t.text << ": nothing counts while typing";
        // Leaving the box is imitated by a FocusOut event with TabFocusReason sent straight to the
        // editor.
        if (t.confirm == Qt::Key_Tab) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &out);
        } else {
            QTest::keyClick(edit, t.confirm);
        }
        EXPECT_EQ(r.value("stop").toDate(), t.expected) << t.text;
        EXPECT_EQ(edit->text(), t.expected.toString(QStringLiteral("yyyy-MM-dd"))) << t.text;
        EXPECT_EQ(calls - before, t.calls) << t.text;
    }
    // A typed day within the text, the rest kept.
    r.setValue("stop", QDate(2013, 6, 30));
    edit->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(edit, QStringLiteral("05"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(r.value("stop").toDate(), QDate(2013, 6, 5));
    const int callsBefore = calls;

    // Emptied by the program: blank again and no call.
    r.setValue("stop", QDate());
    EXPECT_FALSE(r.value("stop").toDate().isValid());
    EXPECT_EQ(calls, callsBefore);
}

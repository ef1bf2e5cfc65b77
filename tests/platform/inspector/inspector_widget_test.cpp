#include "platform/inspector/inspector_widget.h"

#include "base/number_format.h"
#include "model/object_borehole.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/recharge_methods.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using platform::InspectorWidget;
using platform::NumberEdit;

namespace {
// Types text into an editor key by key, then presses Return, as a user would.
void TypeAndReturn(QWidget* editor, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
}

// The study area's own properties serve as a text and an integer to bind to.
struct Fixture {
    TObjectBase object;
    InspectorWidget widget;
    QStringList emitted;

    Fixture()
    {
        object.ObjName = "Area";
        object.ObjImage = 3;
        QObject::connect(&widget, &InspectorWidget::edited, [this](const QString& name) { emitted << name; });
    }
    QLineEdit* text(int row) { return qobject_cast<QLineEdit*>(widget.editor(row)); }
    NumberEdit* number(int row) { return qobject_cast<NumberEdit*>(widget.editor(row)); }
    QComboBox* combo(int row) { return qobject_cast<QComboBox*>(widget.editor(row)); }
};
} // namespace

TEST(InspectorWidget, AutoApplyAndLeaveOnlyRowsWriteAndEmitOnce)
{
    Fixture f;
    f.widget.Associate(f.object);
    const int group = f.widget.AddRow(Row(RowKind::Text, "Group").Bold());
    const int name = f.widget.AddRow(Row(RowKind::Text, "Name", group).Bind("objname").AutoApply());
    const int image = f.widget.AddRow(Row(RowKind::Spin, "Image", group).Bind("ObjImage").Range(0, 10).Step(2));
    EXPECT_EQ(f.widget.editor(group), nullptr);
    EXPECT_EQ(f.widget.valueText(name), "Area");
    EXPECT_EQ(f.widget.valueText(image), "3");

    f.text(name)->setText("Renamed");
    EXPECT_EQ(f.object.ObjName, "Renamed");
    emit f.text(name)->editingFinished();  // leaving an unchanged editor writes nothing new

    // Without auto-apply the value is written when the editor is left.
    f.number(image)->stepBy(1);
    EXPECT_EQ(f.object.ObjImage, 3);
    emit f.number(image)->editingFinished();
    EXPECT_EQ(f.object.ObjImage, 5);
    EXPECT_EQ(f.emitted, (QStringList{"objname", "ObjImage"}));
}

TEST(InspectorWidget, RefusesReadOnlyAndInvalidEdits)
{
    Fixture f;
    f.widget.Associate(f.object);
    const int locked = f.widget.AddRow(Row(RowKind::Text, "Name").Bind("ObjName").ReadOnly().AutoApply());
    const int image = f.widget.AddRow(Row(RowKind::Number, "Image").Bind("ObjImage").Range(0, 10).AutoApply());

    f.text(locked)->setText("Changed");
    emit f.text(locked)->editingFinished();
    EXPECT_EQ(f.object.ObjName, "Area");

    struct Case {
        const char* typed;
        bool rejected;
    };
    const Case cases[] = {{"11", true}, {"2.5", true}, {"-", true}, {"7", false}};
    for (const Case& c : cases) {
        f.number(image)->editor()->setText(c.typed);
        emit f.number(image)->editingFinished();
        EXPECT_EQ(f.widget.isRejected(image), c.rejected) << c.typed;
    }
    EXPECT_EQ(f.object.ObjImage, 7);
    EXPECT_EQ(f.emitted, QStringList{"ObjImage"});
}

TEST(InspectorWidget, ShowsOutOfRangeValuesAsStoredAndStepsIntoRange)
{
    // A new CRD object's fraction lies below its row's minimum 0.01.
    TObjectCRD crd;
    crd.ObjType = okCRD;
    crd.Fraction = 0.001;
    InspectorWidget widget;
    ProcessObject(crd, widget);
    const int fraction = widget.findRow("Fraction");
    EXPECT_EQ(widget.valueText(fraction), "0.001");
    EXPECT_EQ(crd.Fraction, 0.001);
    auto* edit = qobject_cast<NumberEdit*>(widget.editor(fraction));
    emit edit->editingFinished();  // leaving it untouched is no error
    EXPECT_FALSE(widget.isRejected(fraction));
    edit->stepBy(-1);
    EXPECT_EQ(crd.Fraction, 0.01);
    edit->stepBy(2);
    EXPECT_EQ(crd.Fraction, 0.03);
}

TEST(InspectorWidget, ComboRowsWriteChosenOrTypedTextUnchanged)
{
    Fixture f;
    f.object.ObjName = "Typed before";
    f.widget.Associate(f.object);
    const int choice = f.widget.AddRow(Row(RowKind::Combo, "Choice").Bind("ObjName").Lines({"Default", "Calculated"}));
    EXPECT_EQ(f.widget.valueText(choice), "Typed before");  // a stored text off the list shows as it is
    EXPECT_EQ(f.combo(choice)->count(), 2);

    emit f.combo(choice)->textActivated("Calculated");
    EXPECT_EQ(f.object.ObjName, "Calculated");

    f.combo(choice)->setEditText("calculated ");
    EXPECT_EQ(f.object.ObjName, "Calculated");  // no auto-apply: written when the editor is left
    emit f.combo(choice)->lineEdit()->editingFinished();
    EXPECT_EQ(f.object.ObjName, "calculated ");
    EXPECT_EQ(f.emitted, (QStringList{"ObjName", "ObjName"}));
}

// A drop-down takes typed text letter for letter: "major aquifer" is not the
// list's "Major Aquifer", and a part of a list entry is not completed to it.
TEST(InspectorWidget, TypedDropDownTextIsNeitherCompletedNorMatchedToTheList)
{
    TObjectUnit unit;
    unit.ObjType = okUnit;
    InspectorWidget widget;
    ProcessObject(unit, widget);
    struct Case {
        const char* caption;
        const char* typed;
        const std::string* field;
    };
    const Case cases[] = {
        {"Aquifer Type", "major aquifer", &unit.AquiferType},
        {"Indicator", "High", &unit.Indicator},
        {"Stress Level", "class ii", &unit.ClassSLC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* combo = qobject_cast<QComboBox*>(widget.editor(widget.findRow(c.caption)));
        ASSERT_TRUE(combo);
        TypeAndReturn(combo->lineEdit(), c.typed);
        EXPECT_EQ(*c.field, c.typed);
        EXPECT_EQ(widget.valueText(widget.findRow(c.caption)).toStdString(), c.typed);
    }
}

// Scrolling the page with the wheel passes over the editors under the pointer:
// only an editor the user is working in takes the wheel.
TEST(InspectorWidget, WheelOverAnEditorThatIsNotBeingEditedChangesNothing)
{
    TObjectBorehole bore;
    bore.ObjType = okBorehole;
    InspectorWidget widget;
    QStringList emitted;
    QObject::connect(&widget, &InspectorWidget::edited, [&](const QString& name) { emitted << name; });
    ProcessObject(bore, widget);
    for (const char* caption : {"Static Level (mbgl)", "Storativity", "Microbial Risk"}) {
        SCOPED_TRACE(caption);
        QWidget* editor = widget.editor(widget.findRow(caption));
        ASSERT_FALSE(editor->hasFocus());
        QWheelEvent wheel(QPointF(5, 5), editor->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor, &wheel);
    }
    EXPECT_EQ(bore.StatWL, 5);
    EXPECT_EQ(bore.SSel, "Default");
    EXPECT_EQ(bore.Micro, "None");
    EXPECT_TRUE(emitted.isEmpty());
}

TEST(InspectorWidget, RefreshesTheFirstRowWithACaption)
{
    Fixture f;
    f.widget.Associate(f.object);
    f.widget.AddRow(Row(RowKind::Text, "Value").Bind("ObjName"));
    f.widget.AddRow(Row(RowKind::Text, "Value").Bind("ObjName"));
    f.object.ObjName = "Recomputed";
    EXPECT_TRUE(f.widget.refresh("Value"));
    EXPECT_FALSE(f.widget.refresh("value"));
    EXPECT_EQ(f.widget.valueText(0), "Recomputed");
    EXPECT_EQ(f.widget.valueText(1), "Area");
    EXPECT_TRUE(f.emitted.isEmpty());

    f.widget.Clear();
    EXPECT_EQ(f.widget.rowCount(), 0);
    EXPECT_EQ(f.widget.tree()->topLevelItemCount(), 0);
}

TEST(InspectorWidget, EditsABoreholeThroughItsPage)
{
    TObjectBorehole bore;
    bore.ObjType = okBorehole;
    bore.ObjName = "BH1";
    bore.ParVal = 12.5;
    InspectorWidget widget;
    QStringList emitted;
    QObject::connect(&widget, &InspectorWidget::edited, [&](const QString& name) { emitted << name; });
    ProcessObject(bore, widget);

    EXPECT_EQ(widget.valueText(widget.findRow("Static Level (mbgl)")), "5");
    EXPECT_EQ(widget.valueText(widget.findRow("Value")), "12.5");
    EXPECT_EQ(widget.valueText(widget.findRow("Storativity")), "Default");

    qobject_cast<QLineEdit*>(widget.editor(widget.findRow("Name")))->setText("BH2");
    qobject_cast<NumberEdit*>(widget.editor(widget.findRow("Static Level (mbgl)")))->stepBy(3);
    qobject_cast<NumberEdit*>(widget.editor(widget.findRow("X-Coord")))->stepBy(1);  // read-only
    EXPECT_EQ(bore.ObjName, "BH2");
    EXPECT_DOUBLE_EQ(bore.StatWL, 8);
    EXPECT_DOUBLE_EQ(bore.X, 0);
    EXPECT_EQ(emitted, (QStringList{"ObjName", "StatWL"}));

    // Children of a group sit under its item.
    QTreeWidgetItem* storativity = widget.tree()->topLevelItem(2);
    ASSERT_EQ(storativity->text(0), "Storativity");
    EXPECT_TRUE(storativity->isExpanded());
    EXPECT_EQ(storativity->child(1)->text(0), "Calculated");
}

// A row that writes while it is typed in takes a finished number whole or
// not at all: a refused one leaves the value the object held before the
// edit (not the partial numbers written on the way), shows it again, and
// says why. A decimal comma reads as the point.
TEST(InspectorWidget, TypedNumbersAreTakenWholeOrNotAtAll)
{
    TObjectUnit unit;
    unit.ObjType = okUnit;
    unit.ET_Riparian = 2;
    InspectorWidget widget;
    QStringList emitted;
    QStringList refusals;
    QObject::connect(&widget, &InspectorWidget::edited, [&](const QString& name) { emitted << name; });
    QObject::connect(&widget, &InspectorWidget::refused, [&](const QString& why) { refusals << why; });
    ProcessObject(unit, widget);
    const int row = widget.findRow("Effective Area (%)");
    ASSERT_TRUE(widget.row(row).autoApply);
    QLineEdit* editor = qobject_cast<NumberEdit*>(widget.editor(row))->editor();

    struct Case {
        const char* typed;
        double stored;
        const char* reason;  // empty when taken
    };
    const Case cases[] = {
        {"12.5", 12.5, ""},
        {"1,5", 1.5, ""},
        {"150", 1.5, "Effective Area (%) stays 1.5: 150 is outside its range (from 0 to 100)"},
        {"1e400", 1.5, "Effective Area (%) stays 1.5: \"1e400\" is not a number"},
        {"-3", 1.5, "Effective Area (%) stays 1.5: -3 is outside its range (from 0 to 100)"},
        {"", 1.5, "Effective Area (%) stays 1.5: it needs a number (from 0 to 100)"},
        {" 7 ", 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(editor, &erase);
        emitted.clear();
        refusals.clear();
        TypeAndReturn(editor, c.typed);
        EXPECT_EQ(unit.ET_Riparian, c.stored);
        EXPECT_EQ(widget.valueText(row).toStdString(), FormatGeneral(c.stored));  // the value kept, as stored
        EXPECT_EQ(widget.isRejected(row), *c.reason != '\0');
        EXPECT_EQ(editor->parentWidget()->toolTip(), QString::fromLatin1(c.reason));
        EXPECT_EQ(refusals, *c.reason ? QStringList{QString::fromLatin1(c.reason)} : QStringList{});
        // Whatever was written on the way, the last edit event leaves the stored value.
        if (!emitted.isEmpty()) {
            EXPECT_EQ(emitted.back(), "ET_Riparian");
        }
    }
}

// Text typed in a row that is written when it is left (a drop-down) is
// written when the page goes, as leaving the row would write it; nothing is
// announced for the rows once they are gone.
TEST(InspectorWidget, ClearingThePageWritesWhatIsBeingTyped)
{
    TObjectUnit unit;
    unit.ObjType = okUnit;
    unit.RechargeThr = "Threshold";
    InspectorWidget widget;
    QStringList emitted;
    QObject::connect(&widget, &InspectorWidget::edited, [&](const QString& name) { emitted << name; });
    ProcessObject(unit, widget);
    widget.show();
    QApplication::setActiveWindow(&widget);
    auto* combo = qobject_cast<QComboBox*>(widget.editor(widget.findRow("Threshold")));
    ASSERT_TRUE(combo);
    combo->lineEdit()->setFocus();
    ASSERT_TRUE(combo->lineEdit()->hasFocus());
    combo->lineEdit()->selectAll();
    for (const QChar c : QStringLiteral("Cave Model")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(combo->lineEdit(), &press);
    }
    EXPECT_EQ(unit.RechargeThr, "Threshold");  // not left yet

    widget.Clear();
    EXPECT_EQ(unit.RechargeThr, "Cave Model");
    EXPECT_EQ(emitted, QStringList{"RechargeThr"});
    EXPECT_EQ(widget.rowCount(), 0);
}

// Rows added while the page fills out of sight are on show afterwards, each
// editor beside its caption and writing as before; a grid the user had in
// focus has it again, and an inspector put away stays put away.
TEST(InspectorWidget, RowsFilledOutOfSightShowAndWorkAfterwards)
{
    Fixture f;
    f.widget.resize(320, 400);
    f.widget.show();
    QWidget* grid = const_cast<QTreeWidget*>(f.widget.tree());
    grid->setFocus();
    QApplication::processEvents();
    int name = -1;
    {
        InspectorWidget::Filling filling(f.widget);
        EXPECT_FALSE(grid->isVisible());
        f.widget.Associate(f.object);
        const int group = f.widget.AddRow(Row(RowKind::Text, "Group").Bold());
        name = f.widget.AddRow(Row(RowKind::Text, "Name", group).Bind("objname"));
        for (int i = 0; i < 30; ++i)
            f.widget.AddRow(Row(RowKind::Spin, "Image", group).Bind("ObjImage").Range(0, 10));
    }
    QApplication::processEvents();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(f.widget.rowCount(), 32);
    EXPECT_EQ(f.widget.tree()->topLevelItem(0)->childCount(), 31);
    QWidget* editor = f.widget.editor(name);
    EXPECT_TRUE(editor->isVisible());
    const QRect cell = f.widget.tree()->visualItemRect(f.widget.tree()->topLevelItem(0)->child(0));
    EXPECT_EQ(editor->geometry().center().y(), cell.center().y());
    EXPECT_EQ(f.widget.valueText(name), "Area");
    TypeAndReturn(f.text(name), "d");
    EXPECT_EQ(f.object.ObjName, "Aread");
    EXPECT_EQ(f.emitted, QStringList{"objname"});

    f.widget.hide();
    {
        InspectorWidget::Filling filling(f.widget);
        f.widget.Clear();
        f.widget.AddRow(Row(RowKind::Text, "Group").Bold());
    }
    EXPECT_FALSE(f.widget.isVisible());
    f.widget.show();
    EXPECT_TRUE(grid->isVisible());
}

// Commands pressed in the shown window with the program's real dialogs (not
// scripted answers): the dialog a command opens is found on screen, typed
// into and closed by a click on its button, as a user does.
#include "app/shell/frm_main.h"
#include "platform/dialogs/coordinate_system_dialog.h"
#include "platform/dialogs/qt_dialogs.h"
#include "platform/gis/viewer.h"
#include "app/map_window.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The main window over a temporary program folder, its dialogs the real ones.
struct RealDialogsWindow {
    ProgramFolder folder;
    platform::QtDialogs dialogs;
    TfrmMain window{context()};

    RealDialogsWindow()
    {
        window.FormShow();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    AppContext context()
    {
        AppContext c = folder.context();
        c.dialogs = &dialogs;
        return c;
    }
};

// Answers the modal dialog of type T that the next command opens: once it is
// on screen (looked for every few milliseconds while the watch lives, also
// while menus and other windows open first), `user` types into it and clicks
// its buttons. A dialog of another type is closed unanswered, so that the
// test goes on and fails.
template <class T>
class DialogWatch {
public:
    explicit DialogWatch(std::function<void(T&)> user) : user_(std::move(user))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    bool seen() const { return seen_; }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer_.stop();
        T* dialog = qobject_cast<T*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "another dialog opened: " << modal->metaObject()->className();
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        seen_ = true;
        user_(*dialog);
    }

    std::function<void(T&)> user_;
    QTimer timer_;
    bool seen_ = false;
};

// The application menu's entry of that caption.
QAction* ApplicationMenuEntry(TfrmMain& window, const char* caption)
{
    for (QAction* action : window.Ribbon()->applicationMenu()->actions())
        if (action->text() == QLatin1String(caption))
            return action;
    return nullptr;
}

QPushButton* OkButton(QDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

// The commands that choose a coordinate system ("Coord", and the
// converter's "Input System" and "Output System"): the system a user finds by
// typing its code into the search is the one taken, whether OK is clicked or
// Enter pressed in the search, also when other systems hold the same digits.
TEST(RealWindowCommands, ChoosingASystemTakesTheOneFoundByTheSearch)
{
    enum class Target { Map, Input, Output };
    struct Case {
        const char* command;
        Target target;
        const char* typed;
        bool enter;
        int epsg;
    };
    const Case cases[] = {
        {"dx_btnSystemCoord", Target::Map, "32735", false, 32735},
        {"dx_btnSystemCoord", Target::Map, "32735", true, 32735},
        {"dx_btnSystemCoord", Target::Map, "2048", false, 2048},
        {"dx_btnSystemCoord", Target::Map, "4326", true, 4326},
        {"dx_btnConverterInputSystem", Target::Input, "4326", false, 4326},
        {"dx_btnConverterOutputSystem", Target::Output, "32735", false, 32735},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.typed + (c.enter ? " and Enter" : " and OK"));
        RealDialogsWindow shown;
        TfrmMain& w = shown.window;
        const auto chosen = [&w, &c] {
            switch (c.target) {
            case Target::Map: return w.gisMap->cs().epsg();
            case Target::Input: return w.FSourceCS.epsg();
            default: return w.FTargetCS.epsg();
            }
        };
        // Another system first, so that the answer is seen to change.
        const gis::CoordinateSystem before = gis::CoordinateSystem::FromEpsg(c.epsg == 32735 ? 4326 : 32735);
        switch (c.target) {
        case Target::Map: w.gisMap->setCs(before); break;
        case Target::Input: w.FSourceCS = before; break;
        case Target::Output: w.FTargetCS = before; break;
        }
        DialogWatch<platform::CoordinateSystemDialog> watch([&c](platform::CoordinateSystemDialog& dialog) {
            QTest::keyClicks(dialog.search(), QString::fromLatin1(c.typed));
            if (c.enter) {
                QTest::keyClick(dialog.search(), Qt::Key_Return);
            } else if (QPushButton* ok = OkButton(dialog)) {
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            if (dialog.isVisible())
                dialog.reject();  // the test fails below: nothing was taken
        });
        clicks::Click(*w.Ribbon(), c.command);
        ASSERT_TRUE(watch.seen()) << "no coordinate system dialog opened";
        EXPECT_EQ(chosen(), c.epsg);
    }
}

// "Export" before the project was ever saved: a message that says so, and no
// archive name asked for (before, the file "None" could not be opened).
TEST(RealWindowCommands, ProjectExportOfAProjectNeverSavedSaysToSaveItFirst)
{
    RealDialogsWindow shown;
    ASSERT_EQ(shown.window.StatusPanel(1), QStringLiteral("None"));
    QAction* exportEntry = ApplicationMenuEntry(shown.window, "Export");
    ASSERT_NE(exportEntry, nullptr);
    QString said;
    DialogWatch<QMessageBox> watch([&said](QMessageBox& box) {
        said = box.text();
        if (QAbstractButton* ok = box.button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    clicks::ClickMenuEntry(*shown.window.Ribbon()->applicationMenu(), *exportEntry);
    ASSERT_TRUE(watch.seen()) << "no message";
    EXPECT_TRUE(said.contains(QStringLiteral("not been saved"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("\"None\""))) << said.toStdString();
    EXPECT_EQ(shown.window.StatusPanel(1), QStringLiteral("None"));
}

// "Show Hints": the hint names the catchment under the mouse, and goes when
// the mouse leaves the map or a command changes the map under it, instead of
// naming a feature that is no longer there.
TEST(RealWindowCommands, AMapHintGoesWhenTheMapUnderItChangesOrTheMouseLeaves)
{
    struct Case {
        const char* name;
        std::function<void(TfrmMain&)> press;
    };
    const Case cases[] = {
        {"Zoom in 2x", [](TfrmMain& w) { clicks::ClickMapToolbar(w, w.pelGIS->btnZoomIn); }},
        {"Zoom out 2x", [](TfrmMain& w) { clicks::ClickMapToolbar(w, w.pelGIS->btnZoomOut); }},
        {"the wheel", [](TfrmMain& w) {
             const QPoint at = w.gisMap->rect().center();
             QWheelEvent wheel(at, w.gisMap->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(w.gisMap, &wheel);
         }},
        {"New", [](TfrmMain& w) {
             QMenu& menu = *w.Ribbon()->applicationMenu();
             for (QAction* action : menu.actions())
                 if (action->text() == QLatin1String("New"))
                     clicks::ClickMenuEntry(menu, *action);
         }},
        {"the mouse on the tree", [](TfrmMain& w) { QTest::mouseMove(w.vstTree->viewport(), QPoint(20, 20)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapWindow shown;
        TfrmMain& w = shown.window;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        clicks::ClickLegend(w, "[QUAT]");
        clicks::Click(*w.Ribbon(), "cx_cbxHintsShow");
        ASSERT_TRUE(w.Ribbon()->value(QStringLiteral("cx_cbxHintsShow")).toBool());
        const QPoint over = w.gisMap->mapToScreen(w.gisMap->extent().center()).toPoint();
        QTest::mouseMove(w.gisMap, over + QPoint(5, 5));  // a move: the pointer may rest at `over` already
        QTest::mouseMove(w.gisMap, over);
        ASSERT_TRUE(QTest::qWaitFor([&w] { return w.gisMap->hintRect().has_value(); })) << "no hint over a catchment";
        c.press(w);
        EXPECT_FALSE(w.gisMap->hintRect().has_value());
    }
}

}  // namespace

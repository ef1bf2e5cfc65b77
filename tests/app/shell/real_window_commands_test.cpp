// Commands pressed in the shown window with the program's real dialogs (not
// scripted answers): the dialog a command opens is found on screen, typed
// into and closed by a click on its button, as a user does.
#include "app/shell/frm_main.h"
#include "platform/dialogs/coordinate_system_dialog.h"
#include "platform/dialogs/qt_dialogs.h"
#include "platform/gis/viewer.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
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

// Runs `user` on the modal dialog of type T that the next command opens,
// once it is on screen; the test fails when none opens.
template <class T>
void OnNextDialog(bool& seen, std::function<void(T&)> user)
{
    QTimer::singleShot(0, [&seen, user] {
        T* dialog = nullptr;
        const bool open = QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible();
        });
        if (!open)
            return;
        seen = true;
        user(*dialog);
    });
}

QPushButton* OkButton(QDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

// "Coord": the system a user finds by typing its code into the search is the
// one the map takes, whether OK is clicked or Enter pressed in the search,
// also when other systems hold the same digits.
TEST(RealWindowCommands, CoordTakesTheSystemFoundByTheSearch)
{
    struct Case {
        const char* typed;
        bool enter;
        int epsg;
    };
    for (const Case& c : {Case{"32735", false, 32735}, Case{"32735", true, 32735}, Case{"2048", false, 2048},
                          Case{"4326", true, 4326}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.enter ? " and Enter" : " and OK"));
        RealDialogsWindow shown;
        bool seen = false;
        OnNextDialog<platform::CoordinateSystemDialog>(seen, [&c](platform::CoordinateSystemDialog& dialog) {
            QTest::keyClicks(dialog.search(), QString::fromLatin1(c.typed));
            if (c.enter) {
                QTest::keyClick(dialog.search(), Qt::Key_Return);
            } else if (QPushButton* ok = OkButton(dialog)) {
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            if (dialog.isVisible())
                dialog.reject();  // the test fails below: nothing was taken
        });
        if (c.epsg == 4326) {
            // From another system first, so that the answer is seen to change.
            shown.window.gisMap->setCs(gis::CoordinateSystem::FromWkt("EPSG:32735"));
        }
        clicks::Click(*shown.window.Ribbon(), "dx_btnSystemCoord");
        ASSERT_TRUE(seen) << "no coordinate system dialog opened";
        EXPECT_EQ(shown.window.gisMap->cs().epsg(), c.epsg);
    }
}

}  // namespace

#pragma once
// The 3D control: the commands that turn, tilt, move and zoom the map
// viewer's 3D view and bring back its first view, and a line telling where
// the camera faces. The map shows it in the attributes panel's place while
// the 3D view is on.

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace gis {
class Viewer;
}

namespace gismap {

class Control3D : public QWidget {
    Q_OBJECT
public:
    explicit Control3D(QWidget* parent = nullptr);

    void setViewer(gis::Viewer* viewer);
    gis::Viewer* viewer() const { return viewer_; }
    // The camera's heading and tilt as the control shows them.
    QString readout() const;

private:
    // A command button; held down, a repeating one acts again and again.
    QToolButton* addCommand(const char* name, const QString& text, const QString& tip, bool repeats,
                            void (Control3D::*command)());
    void turnLeft();
    void turnRight();
    void tiltUp();
    void tiltDown();
    void moveNorth();
    void moveSouth();
    void moveEast();
    void moveWest();
    void zoomIn();
    void zoomOut();
    void firstView();
    void showCamera();

    QPointer<gis::Viewer> viewer_;
    QLabel* readout_ = nullptr;
    QMetaObject::Connection watch_;
};

}  // namespace gismap

/*
 * Builds a small panel that steers a 3D map view: a compass of move buttons, turn, tilt and zoom
 * buttons beside it, and a label with the camera's heading and tilt. Each button calls one member,
 * which passes a fixed step to the viewer given by setViewer and does nothing while there is none.
 * setViewer keeps a single cameraChanged connection, so the label follows only the current viewer.
 * The buttons take no focus, which leaves the keyboard with the map.
 */
#include "map/control_3d.h"

#include "platform/gis/viewer.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace gismap {

Control3D::Control3D(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    // Puts a button in one grid cell, or across span columns of that row; every call here uses the
    // default span of 1.
    auto put = [grid](QToolButton* button, int row, int column, int span = 1) {
        grid->addWidget(button, row, column, 1, span);
    };
    // The moves on a compass in the middle; turning, tilting and zooming
    // beside it, the left-hand and right-hand ways on their own sides.
    put(addCommand("btn3DTurnLeft", tr("Turn left"), tr("Turn the map around its centre (Shift+Left)"), true,
                   &Control3D::turnLeft),
        0, 0);
    put(addCommand("btn3DNorth", tr("North"), tr("Move north by the view's width (Up)"), false,
                   &Control3D::moveNorth),
        0, 1);
    put(addCommand("btn3DTurnRight", tr("Turn right"), tr("Turn the map around its centre (Shift+Right)"), true,
                   &Control3D::turnRight),
        0, 2);
    put(addCommand("btn3DWest", tr("West"), tr("Move west by the view's width (Left)"), false,
                   &Control3D::moveWest),
        1, 0);
    put(addCommand("btn3DFirstView", tr("First view"), tr("Back to the first 3D view (Home)"), false,
                   &Control3D::firstView),
        1, 1);
    put(addCommand("btn3DEast", tr("East"), tr("Move east by the view's width (Right)"), false,
                   &Control3D::moveEast),
        1, 2);
    put(addCommand("btn3DTiltUp", tr("Tilt up"), tr("Look more towards the horizon (Shift+Up)"), true,
                   &Control3D::tiltUp),
        2, 0);
    put(addCommand("btn3DSouth", tr("South"), tr("Move south by the view's width (Down)"), false,
                   &Control3D::moveSouth),
        2, 1);
    put(addCommand("btn3DTiltDown", tr("Tilt down"), tr("Look more straight down (Shift+Down)"), true,
                   &Control3D::tiltDown),
        2, 2);
    put(addCommand("btn3DZoomIn", tr("Zoom in"), tr("Move closer, as the wheel does (+)"), true,
                   &Control3D::zoomIn),
        3, 0);
    put(addCommand("btn3DZoomOut", tr("Zoom out"), tr("Move away, as the wheel does (-)"), true,
                   &Control3D::zoomOut),
        3, 2);
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("lbl3DCamera"));
    readout_->setAlignment(Qt::AlignCenter);
    // The readout spans all three columns below the buttons, and the stretch on the empty row 5
    // keeps everything packed at the top.
    grid->addWidget(readout_, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    // No viewer is set yet, so this only clears the label.
    showCamera();
}

QToolButton* Control3D::addCommand(const char* name, const QString& text, const QString& tip, bool repeats,
                                   void (Control3D::*command)())
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    // Turning, tilting and zooming repeat while the button is held, while the compass moves and
    // First view fire once per click.
    button->setAutoRepeat(repeats);
    // The map keeps the keyboard: the keys work on after a click here.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // command is a member pointer, so each button calls its own member on this panel.
    connect(button, &QToolButton::clicked, this, command);
    return button;
}

void Control3D::setViewer(gis::Viewer* viewer)
{
    // Drops the old viewer's connection first, so its camera changes stop updating the label; on
    // the first call watch_ holds no connection and nothing is dropped.
    disconnect(watch_);
    viewer_ = viewer;
    if (viewer_)
        watch_ = connect(viewer_, &gis::Viewer::cameraChanged, this, &Control3D::showCamera);
    // Refreshes at once, which clears the label when viewer is null.
    showCamera();
}

QString Control3D::readout() const
{
    return readout_->text();
}

void Control3D::showCamera()
{
    if (!viewer_) {
        readout_->clear();
        return;
    }
    const gis::Camera& camera = viewer_->camera();
    // Heading is rounded and then taken modulo 360, so 370.4 rounds to 370 and is shown as 10;
    // tilt is only rounded.
    readout_->setText(tr("Heading %1°, tilt %2°")
                          .arg(std::lround(camera.heading) % 360)
                          .arg(std::lround(camera.tilt)));
}

void Control3D::turnLeft()
{
    // Left and right pass the same kTurnStep with opposite signs, as tilt up and down do with
    // kTiltStep.
    if (viewer_)
        viewer_->turn3D(-gis::Viewer::kTurnStep);
}

void Control3D::turnRight()
{
    if (viewer_)
        viewer_->turn3D(gis::Viewer::kTurnStep);
}

void Control3D::tiltUp()
{
    if (viewer_)
        viewer_->tilt3D(gis::Viewer::kTiltStep);
}

void Control3D::tiltDown()
{
    if (viewer_)
        viewer_->tilt3D(-gis::Viewer::kTiltStep);
}

void Control3D::moveNorth()
{
    // The two arguments are east and north: north is (0, 1) and west is (-1, 0).
    if (viewer_)
        viewer_->move3D(0, 1);
}

void Control3D::moveSouth()
{
    if (viewer_)
        viewer_->move3D(0, -1);
}

void Control3D::moveEast()
{
    if (viewer_)
        viewer_->move3D(1, 0);
}

void Control3D::moveWest()
{
    if (viewer_)
        viewer_->move3D(-1, 0);
}

void Control3D::zoomIn()
{
    // Zoom in passes the reciprocal of kZoomStep and zoom out passes kZoomStep itself.
    if (viewer_)
        viewer_->zoom3D(1 / gis::Viewer::kZoomStep);
}

void Control3D::zoomOut()
{
    if (viewer_)
        viewer_->zoom3D(gis::Viewer::kZoomStep);
}

void Control3D::firstView()
{
    if (viewer_)
        viewer_->reset3D();
}

}  // namespace gismap

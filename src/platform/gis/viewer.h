#pragma once
// The map viewer widget: an ordered list of layers drawn by RenderLayers, the
// screen/map transform with zoom, pan and scale, the built-in zoom-rectangle
// and drag modes, hit testing, an overlay (rubber band, flashed shape, hint),
// redraw locking, announcements when a layer or shape goes, the shape editor
// (its vertices dragged with the left button in Edit mode) and a 3D view: the
// same rendering laid on the ground and seen in perspective from a camera.

#include "platform/gis/announcements.h"
#include "platform/gis/coordinate_system.h"
#include "platform/gis/editor.h"
#include "platform/gis/layer_list.h"
#include "platform/gis/map_picture.h"
#include "platform/gis/render.h"
#include "platform/gis/types.h"
#include "platform/gis/view_transform.h"

#include <QFont>
#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace gis {

class Viewer : public QWidget {
    Q_OBJECT

public:
    // Codes as the map component uses them.
    enum class Mode : int { Select = 0, Drag = 1, Zoom = 2, Edit = 3 };

    // A shape found under a point.
    struct Hit {
        Layer* layer = nullptr;
        ShapeId id = 0;
        int part = -1;
        double distance = 0;
    };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // --- layers (index 0 is drawn first) ---
    const LayerList& layers() const { return layers_; }
    int layerCount() const { return layers_.count(); }
    bool isEmpty() const { return layers_.isEmpty(); }
    // Null for an index outside the list.
    Layer* layerAt(int index) const;
    // The first layer of exactly that name (letter case counts), or null.
    Layer* layer(std::string_view name) const { return layers_.get(name); }
    int layerIndex(std::string_view name) const { return layers_.indexOf(name); }
    int layerIndex(const Layer* layer) const { return layers_.indexOf(layer); }
    // Adds on top and answers the layer. A viewer without a system takes the
    // first layer's system.
    Layer& addLayer(std::unique_ptr<Layer> layer);
    // Destroys the layer; layerRemoved is emitted first, then shapeRemoved for its shapes.
    void removeLayer(int index);
    // Takes the layer out without destroying it (layerRemoved is emitted).
    std::unique_ptr<Layer> takeLayer(int index);
    void clearLayers();
    // Removes every layer and forgets the system, so the next layer brings its own.
    void close();
    void moveLayer(int from, int to);

    // --- the map's coordinate system (layers in another one are converted) ---
    const CoordinateSystem& cs() const { return cs_; }
    void setCs(CoordinateSystem cs);

    // --- extents, zoom, scale (every change of the view emits zoomChanged) ---
    // Union of the layers' extents in the map's system.
    Extent extent() const;
    // Shows the whole extent; nothing without layers.
    void fullExtent();
    Extent visibleExtent() const;
    void setVisibleExtent(const Extent& extent);
    // Pixels per map unit.
    double zoom() const { return transform().zoom(); }
    void setZoom(double zoom);
    Point center() const { return transform().center(); }
    void setCenter(Point center);
    // Multiplies the zoom, keeping the map point under the screen point where it is.
    void zoomBy(double factor, QPointF screen);
    // Moves the picture by a screen offset.
    void pan(QPointF offset);
    // Screen distance over ground distance at the screen's resolution (1/50000 for 1:50000).
    double scaleAsFloat() const;
    Point screenToMap(QPointF screen) const { return transform().screenToMap(screen); }
    QPointF mapToScreen(Point map) const { return transform().mapToScreen(map); }
    // Map units spanned by that many screen pixels.
    double pixelsToMap(double pixels) const { return pixels / zoom(); }
    const ViewTransform& transform() const;

    // --- modes: Zoom drags a rectangle to zoom into (a click zooms in twice),
    // Drag moves the map; Select and Edit leave the mouse to the listeners ---
    Mode mode() const { return mode_; }
    void setMode(Mode mode);

    // Scroll bars (both or none) move the view over the full extent; the map
    // area shrinks by their width while they show.
    bool scrollBarsVisible() const { return scrollBars_; }
    void setScrollBarsVisible(bool visible);

    const SelectionStyle& selectionStyle() const { return selection_; }
    void setSelectionStyle(const SelectionStyle& style);

    // --- 3D view: the map seen in perspective from a camera, which turns
    // (heading) and tilts about the ground point at the view's centre ---
    using Camera = gis::Camera;
    bool view3D() const { return view3D_; }
    // Switching on places the camera (the first 3D view) looking north, 45
    // degrees down at the visible extent's centre, from where the view shows
    // the extent's width across its centre. While on, the
    // built-in zoom and drag modes and the editor's mouse rest; a left drag
    // turns and tilts the camera, and keys work it (see keyPressEvent).
    void setView3D(bool on);
    const Camera& camera() const { return camera_; }
    // The tilt is held within 0..kMaxTilt and the heading within 0..360;
    // a height or position that is not positive and finite is ignored.
    void setCamera(const Camera& camera);
    // The camera of the first 3D view.
    const Camera& firstCamera() const { return firstCamera_; }
    // Turns clockwise seen from above (positive degrees) around the view's centre.
    void turn3D(double degrees);
    // Towards the horizon (positive degrees) about the view's centre.
    void tilt3D(double degrees);
    // Moves the camera east and north by that many widths of the view (the
    // ground across its centre).
    void move3D(double east, double north);
    // The distance to the view's centre times the factor (below 1: closer).
    void zoom3D(double factor);
    // Back to the first 3D view.
    void reset3D();
    static constexpr double kMaxTilt = 85;
    // The steps of a command or key: degrees to turn and tilt, the zoom factor.
    static constexpr double kTurnStep = 15;
    static constexpr double kTiltStep = 5;
    static constexpr double kZoomStep = 1.25;
    // Degrees turned and tilted per pixel of a drag.
    static constexpr double kDragTurn = 0.5;
    static constexpr double kDragTilt = 0.25;
    QColor universeColor() const { return universe_; }
    void setUniverseColor(const QColor& color);
    // Where the 3D view shows the map point (on the ground); none behind the
    // camera or far beyond the view's edges.
    std::optional<QPointF> project3D(Point map) const;
    // The 3D view's transform now.
    ViewTransform transform3D() const;

    // The shape editor; its vertex handles are drawn in the overlay.
    Editor& editor() const { return *editor_; }
    // Screen pixels within which a press grabs a vertex of the edited shape.
    static constexpr int kVertexGrab = 5;

    // --- hit testing: the visible shape nearest to the map point within the
    // tolerance (map units) on the topmost active vector layer that has one ---
    std::optional<Hit> locate(Point map, double tolerance) const;

    // --- drawing ---
    // Draws the layers into the rectangle (0, 0, size) of the painter, showing the extent.
    void render(QPainter& painter, const Extent& extent, QSize size) const;
    // The map as the view shows it now (layers only, no overlay), on white;
    // in 3D as the camera sees it, on the universe colour.
    QImage picture() const;
    // Puts that picture on the clipboard.
    void copyToClipboard() const;
    // The options the viewer draws with, for a target of the given resolution.
    RenderOptions renderOptions(double dpi = 96) const;
    // Repaints (not while locked); the layers are drawn again when they changed.
    void updateMap();
    // Redraw lock: nested; the last unlock redraws what changed meanwhile.
    void lock();
    void unlock();
    bool isLocked() const { return lockCount_ > 0; }

    // --- overlay (screen pixels; drawn over the map, never into it) ---
    void setRubberBand(const QRect& rect, const QColor& color);
    void clearRubberBand();
    std::optional<QRect> rubberBand() const { return rubberBand_; }
    // Shows the shape in the highlight colour for a moment.
    void flash(ShapeId id, const QColor& color = QColor(255, 0, 0));
    // Flashes the shapes one after another, each for a moment (any other
    // flash ends the sequence).
    void flashInTurn(std::vector<ShapeId> ids, const QColor& color = QColor(255, 0, 0));
    // The shapes still waiting for their flash.
    const std::vector<ShapeId>& flashQueue() const { return flashQueue_; }
    ShapeId flashedShape() const { return flashId_; }
    void stopFlash();
    // A small text box near the mouse (the box's corner 10 pixels right of and below `at`).
    void showHint(const QString& text, QPoint at, const QColor& background);
    void hideHint();
    QString hintText() const { return hint_ ? hint_->text : QString(); }
    // The hint's box, when one is shown.
    std::optional<QRect> hintRect() const;

    // What printed pages carry; the standard page layout and every print use them.
    struct PrintSettings {
        QString title;
        QString subtitle;
        QFont titleFont = Font(16, true);
        QFont subtitleFont = Font(12, false);

    private:
        // The application's font at that size.
        static QFont Font(int points, bool bold)
        {
            QFont font;
            font.setPointSize(points);
            font.setBold(bold);
            return font;
        }
    };
    PrintSettings& printSettings() { return print_; }
    const PrintSettings& printSettings() const { return print_; }

    int flashMilliseconds() const { return flashTimer_.interval(); }
    void setFlashMilliseconds(int ms) { flashTimer_.setInterval(ms); }

signals:
    // Emitted while the layer is still whole, just out of the list.
    void layerRemoved(gis::Layer* layer);
    // A shape of one of the viewer's layers is removed (also while its layer goes).
    void shapeRemoved(gis::ShapeId id);
    void zoomChanged();
    void afterPaint();
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
    // Positive delta: the wheel turned away from the user.
    void wheelTurned(int delta, Qt::KeyboardModifiers modifiers, QPoint position);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // The 3D camera moved, turned or tilted.
    void cameraChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void nextFlash();
    void flashTimeout();
    struct Hint {
        QString text;
        QPoint at;
        QColor background;
    };
    ViewTransform& syncedTransform() const;
    QSize mapAreaSize() const;
    void layoutScrollBars();
    void syncScrollBars();
    void scrolled();
    void viewChanged();
    void drawOverlay(QPainter& painter);
    void paint3D(QPainter& painter);
    // A navigation key of the 3D view; false for any other key.
    bool key3D(int key, Qt::KeyboardModifiers modifiers);
    // The edited shape's vertices on screen, by part.
    std::vector<std::vector<QPointF>> editedVertices() const;
    void onShapeRemoved(const Shape& shape);

    LayerList layers_;
    CoordinateSystem cs_;
    mutable ViewTransform transform_;
    Mode mode_ = Mode::Zoom;
    SelectionStyle selection_;

    mutable RenderCache cache_;  // layers in another system converted, label texts measured, once
    MapPicture picture_;         // the map in pieces, each drawn again only when it changed
    int lockCount_ = 0;

    std::optional<QPoint> pressAt_;  // left press of a built-in mode
    QPoint dragOffset_;
    std::optional<QRect> zoomRect_;

    std::optional<QRect> rubberBand_;
    QColor rubberColor_;
    ShapeId flashId_ = 0;
    std::vector<ShapeId> flashQueue_;  // the rest of a sequence, next first
    QColor flashColor_;
    QTimer flashTimer_;
    std::optional<Hint> hint_;

    PrintSettings print_;

    bool view3D_ = false;
    Camera camera_;
    Camera firstCamera_;
    MapPicture picture3D_;  // the 3D view's, so that the flat one is kept meanwhile
    std::optional<QPoint> dragAt_;  // where the last move of a 3D drag ended
    QColor universe_{255, 255, 255};
    // Before layers_ is destroyed the editor goes, so no edit outlives the viewer.
    std::unique_ptr<Editor> editor_;
    // The vertex (part, index) a left press in Edit mode grabbed.
    std::optional<std::pair<int, int>> grabbed_;
    QPoint grabbedTo_;

    bool scrollBars_ = false;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    bool syncingBars_ = false;
    QPoint barValues_;  // the bars' values when last set from the view

    const Layer* removing_ = nullptr;
    Subscription shapeRemovedSub_;  // after layers_: ends before the layers go
};

}  // namespace gis

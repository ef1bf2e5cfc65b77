// The print setup dialog and the page template: the title and subtitle reach
// the page, the standard and template layouts show the map, a missing or bad
// template is reported, and a page prints to an image or a PDF file.
#include "app/printing/frm_print.h"
#include "app/printing/print_page.h"
#include "app/printing/print_template.h"
#include "map/map_controls.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/view_transform.h"
#include "platform/gis/viewer.h"
#include "fixtures/file_size_limit.h"
#include "app/ribbon_clicks.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPainter>
#include <QCompleter>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPrintPreviewDialog>
#include <QToolBar>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QFontDialog>
#include <QPushButton>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <set>
#include <stdexcept>

namespace {

const QColor kBlue(0, 0, 255);
const QString kTemplate = QStringLiteral(
    "# title across the top, the map below it\n"
    "KARVELIN PRINT TEMPLATE 1\n"
    "text   1  0  0 100 10 center 20\n"
    "text   2  0 10 100 10 left 12\n"
    "map    1 10 40  80 50\n"
    "legend 1  0 90  50 10\n"
    "scale  1 50 90  50 10\n");

// Pixels darker than mid grey inside the box.
int Ink(const QImage& image, const QRectF& box)
{
    int dark = 0;
    const QRect r = box.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

// The colour at a map point of a map drawn whole and centred in the box.
QColor MapPixel(const QImage& image, const QRectF& box, const gis::Extent& extent, gis::Point p)
{
    const QPointF s = gis::ViewTransform::Fitted(extent, box.size().toSize()).mapToScreen(p) + box.topLeft();
    return image.pixelColor(s.toPoint());
}

TEST(PrintTemplate, ReadsWhatItWrites)
{
    const PrintTemplate parsed = PrintTemplate::Parse(kTemplate);
    ASSERT_EQ(parsed.items.size(), 5u);
    const PrintTemplateItem& subtitle = parsed.items[1];
    EXPECT_EQ(subtitle.kind, PrintTemplateItem::Kind::Text);
    EXPECT_EQ(subtitle.slot, 2);
    EXPECT_EQ(subtitle.align, Qt::AlignLeft);
    EXPECT_EQ(subtitle.points, 12);
    EXPECT_EQ(PrintItemRect(parsed.items[2], QRectF(10, 20, 200, 100)), QRectF(30, 60, 160, 50));
    EXPECT_EQ(PrintTemplate::Parse(parsed.toText()).items, parsed.items);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GISPrint.tpl"));
    parsed.save(path);
    EXPECT_EQ(PrintTemplate::Load(path).items, parsed.items);
    EXPECT_THROW(parsed.save(dir.filePath(QStringLiteral("missing/GISPrint.tpl"))), PrintTemplateError);

    // The template bundled in the program folder fills the dialog's five slots.
    const char* bin = std::getenv("KARVELIN_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const PrintTemplate bundled = PrintTemplate::Load(QDir(QString::fromLocal8Bit(bin)).filePath("GISPrint.tpl"));
    std::set<std::pair<PrintTemplateItem::Kind, int>> filled;
    for (const PrintTemplateItem& item : bundled.items)
        filled.insert({item.kind, item.slot});
    EXPECT_EQ(filled, (std::set<std::pair<PrintTemplateItem::Kind, int>>{{PrintTemplateItem::Kind::Text, 1},
                                                                        {PrintTemplateItem::Kind::Text, 2},
                                                                        {PrintTemplateItem::Kind::Map, 1},
                                                                        {PrintTemplateItem::Kind::Legend, 1},
                                                                        {PrintTemplateItem::Kind::Scale, 1},
                                                                        {PrintTemplateItem::Kind::NorthArrow, 1}}));
}

TEST(PrintTemplate, BadTemplatesNameTheLineAndTheFault)
{
    const QString header = QStringLiteral("KARVELIN PRINT TEMPLATE 1\n");
    const struct {
        QString text;
        const char* message;
    } cases[] = {
        {QString(), "not a print template (no \"KARVELIN PRINT TEMPLATE 1\" line)"},
        {QStringLiteral("# only\nmap 1 0 0 10 10\n"),
         "line 2: not a print template (the first line must be \"KARVELIN PRINT TEMPLATE 1\")"},
        {header + "\nframe 1 0 0 10 10", "line 3: unknown item \"frame\""},
        {header + "map 1 0 0 10", "line 2: map takes a slot and four numbers"},
        {header + "map 1 0 0 10 10 center", "line 2: map takes a slot and four numbers"},
        {header + "text 1 0 0 10 10 center 12 bold",
         "line 2: text takes a slot and four numbers, then an alignment and a size"},
        {header + "legend 0 0 0 10 10", "line 2: slot \"0\" is not a number from 1 to 99"},
        {header + "legend one 0 0 10 10", "line 2: slot \"one\" is not a number from 1 to 99"},
        {header + "scale 1 0 0 1,5 10", "line 2: width \"1,5\" is not a number"},
        {header + "scale 1 0 0 nan 10", "line 2: width \"nan\" is not a number"},
        {header + "scale 1 60 0 50 10", "line 2: the box does not lie on the page (0 to 100 percent)"},
        {header + "scale 1 0 0 10 0", "line 2: the box does not lie on the page (0 to 100 percent)"},
        {header + "text 1 0 0 10 10 middle", "line 2: alignment \"middle\" is not left, center or right"},
        {header + "text 1 0 0 10 10 left 0", "line 2: size 0 is not from 1 to 200 points"},
    };
    for (const auto& c : cases) {
        try {
            PrintTemplate::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const PrintTemplateError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text.toStdString();
        }
    }

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("GISPrint.tpl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("KARVELIN PRINT TEMPLATE 1\nfoo 1 0 0 1 1\n");
    file.close();
    try {
        PrintTemplate::Load(file.fileName());
        ADD_FAILURE() << "a bad template was read";
    } catch (const PrintTemplateError& error) {
        EXPECT_STREQ(error.what(), "GISPrint.tpl, line 2: unknown item \"foo\"");
    }
}

TEST(PrintPreviewWindow, OpensOnItsScreenWithThePageFitted)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(DefaultPageLayout());
    QPrintPreviewDialog window(&printer);
    QObject::connect(&window, &QPrintPreviewDialog::paintRequested, [](QPrinter* target) {
        PrintPage(*target, [](QPainter& painter, const QRectF& area, double) { painter.drawRect(area); });
    });
    PreparePreviewWindow(window);
    // Its size before it shows: a window manager that does not maximise leaves it so.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Print Preview"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(window.width(), screen.width() * 85 / 100);
    EXPECT_GE(window.height(), screen.height() * 85 / 100);
    window.show();
    QCoreApplication::processEvents();

    // The whole page shows, as large as the window allows (not a sliver at a few percent).
    auto* view = window.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitInView);
    const QSizeF page = printer.pageLayout().fullRectPoints().size() * view->logicalDpiY() / 72.0;
    const double fitted = std::min(view->width() / page.width(), view->height() / page.height());
    EXPECT_GT(view->zoomFactor(), fitted * 0.8);
    EXPECT_LE(view->zoomFactor(), fitted * 1.01);
    window.close();
}

// A page that takes long is drawn while the window's events go on (a timer
// keeps ticking, so windows repaint) under a progress window, and prints.
TEST(PrintPageAwayFromTheWindow, ShowsProgressAndKeepsTheWindowAliveWhileALongPageIsDrawn)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("long.pdf")));
    printer.setPageLayout(DefaultPageLayout());
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    std::atomic<bool> release{false};
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    bool progressShown = false;
    int ticksWhileDrawing = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progressShown || !qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
            return;
        progressShown = true;
        ticksWhileDrawing = ticks;
        release = true;
    });
    watch.start(20);

    const QString reason = PrintPageAwayFromTheWindow(
        printer,
        [&release](QPainter& painter, const QRectF& area, double) {
            for (int waited = 0; !release && waited < 500; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            painter.drawRect(area);
        },
        &window);
    EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    EXPECT_TRUE(progressShown) << "no progress window while the page was drawn";
    EXPECT_GT(ticksWhileDrawing, 20) << "the window's events stood still";
    EXPECT_TRUE(release) << "the page was drawn before its progress showed";
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
}

// A page whose drawing fails on the worker is a print that failed, with the
// reason, not the end of the program; no file is left, and the user's input
// reaches the windows again.
TEST(PrintPageAwayFromTheWindow, APageThatCannotBeDrawnFailsWithItsReason)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("failed.pdf")));
    QLineEdit window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString reason = PrintPageAwayFromTheWindow(
        printer, [](QPainter&, const QRectF&, double) -> void { throw std::runtime_error("no room for the page"); },
        &window);
    EXPECT_TRUE(reason.contains(QStringLiteral("no room for the page"))) << reason.toStdString();
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
    QTest::keyClicks(&window, QStringLiteral("ok"));
    EXPECT_EQ(window.text(), QStringLiteral("ok"));
}

// The dialog as the main window binds it: a viewer showing (0, 0) - (100, 75)
// with one blue square (10, 10) - (90, 65), its legend and scale bar, and a
// preview window that draws the page it is given into an image.
class PrintDialogTest : public ::testing::Test {
protected:
    PrintDialogTest() : dialogs([](const std::string& m) { ADD_FAILURE() << m; }), form(dir.path(), dialogs)
    {
        map.resize(400, 300);
        map.setVisibleExtent(gis::Extent(0, 0, 100, 75));
        auto& layer = *map.addLayer(std::make_unique<gis::LayerVector>("squares")).asVector();
        gis::Shape& square = layer.createShape(gis::ShapeType::Polygon);
        for (gis::Point p : {gis::Point{10, 10}, gis::Point{90, 10}, gis::Point{90, 65}, gis::Point{10, 65}})
            square.addPoint(p);
        square.editParams().area.color = kBlue;
        square.editParams().area.outlineWidth = 0;
        legend.setViewer(&map);
        legend.refresh();
        scale.setViewer(&map);

        form.gisLegend = &legend;
        form.gisScale = &scale;
        form.gisPrintPreview->resize(500, 700);
        form.gisPrintPreview->setViewer(&map);
        form.gisPrintPreviewSimple->setViewer(&map);
        form.gisPrintPreviewSimple->open = [this](const PageDrawer& draw) {
            opened = RenderPageImage(draw, DefaultPageLayout(), 60);
        };
        form.gisPrintPreview->preview();
    }

    // The dialog shown as the main window shows it (it refreshes its page when shown).
    void Show()
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // A title typed into its edit, then the edit left as the user tabs on.
    static void Type(QLineEdit& edit, const QString& text, bool leave = true)
    {
        clicks::TypeOver(edit, text, false);
        if (leave)
            QTest::keyClick(&edit, Qt::Key_Tab);
    }
    static void Click(QAbstractButton& button)
    {
        const QPoint at = button.inherits("QCheckBox") ? QPoint(6, button.height() / 2) : button.rect().center();
        QTest::mouseClick(&button, Qt::LeftButton, {}, at);
    }

    // The font dialog's size typed in its size field.
    static void TypeFontSize(QFontDialog& dialog, int points)
    {
        for (auto* edit : dialog.findChildren<QLineEdit*>())
            if (!edit->isReadOnly() && edit->validator()) {
                clicks::TypeOver(*edit, QString::number(points), false);
                return;
            }
        ADD_FAILURE() << "the font dialog has no size field";
    }
    static void ClickDialogButton(QDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QPushButton* button = box ? box->button(which) : nullptr;
        if (!button) {
            ADD_FAILURE() << "no such button";
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    void WriteTemplate(const QString& text)
    {
        QFile file(dir.filePath(QStringLiteral("GISPrint.tpl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    const QImage& Page() const { return form.gisPrintPreview->page(); }
    StandardPageBoxes Boxes() const
    {
        return StandardPageLayout(map, form.gisPrintPreview->pageArea(), form.gisPrintPreview->pageDpi());
    }
    QRectF TemplateBox(int item) const
    {
        return PrintItemRect(PrintTemplate::Parse(kTemplate).items[static_cast<std::size_t>(item)],
                             form.gisPrintPreview->pageArea());
    }

    QTemporaryDir dir;
    gis::Viewer map;
    gismap::Legend legend;
    gismap::ScaleBar scale;
    platform::ScriptedDialogs dialogs;
    TfrmPrint form;
    QImage opened;
};

TEST_F(PrintDialogTest, StartsInTheStandardLayoutShowingTheMap)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Setup"));
    EXPECT_TRUE(form.cbxStandardPrint->isChecked());
    EXPECT_EQ(form.btnTitleFont->toolTip(), QStringLiteral("define title font"));
    EXPECT_EQ(form.btnSubTitleFont->toolTip(), QStringLiteral("define subtitle font"));
    Show();
    EXPECT_EQ(form.TempFile(), QDir(dir.path()).filePath(QStringLiteral("GISPrint.tpl")));

    // The page shows the visible extent: inside the square blue, beside it white.
    const StandardPageBoxes boxes = Boxes();
    EXPECT_TRUE(boxes.title.isEmpty());
    const gis::Extent shown(0, 0, 100, 75);
    EXPECT_EQ(MapPixel(Page(), boxes.map, shown, {50, 37}), kBlue);
    EXPECT_EQ(MapPixel(Page(), boxes.map, shown, {5, 5}), QColor(Qt::white));

    // Typing a title and leaving the edit shows it on the page at once.
    Type(*form.edtPrintTitle, QStringLiteral("Wellfield North"));
    Type(*form.edtPrintSubTitle, QStringLiteral("Boreholes"));
    EXPECT_EQ(map.printSettings().title, QStringLiteral("Wellfield North"));
    EXPECT_EQ(map.printSettings().subtitle, QStringLiteral("Boreholes"));
    const StandardPageBoxes titled = Boxes();
    EXPECT_GT(Ink(Page(), titled.title), 0);
    EXPECT_GT(Ink(Page(), titled.subtitle), 0);
    EXPECT_EQ(MapPixel(Page(), titled.map, shown, {50, 37}), kBlue);

    // "Preview" opens the preview window on the same page.
    Click(*form.btnPreview);
    ASSERT_FALSE(opened.isNull());
    const StandardPageBoxes printed =
        StandardPageLayout(map, QRectF(DefaultPageLayout().paintRectPixels(60)), 60);
    EXPECT_GT(Ink(opened, printed.title), 0);
    EXPECT_EQ(MapPixel(opened, printed.map, shown, {50, 37}), kBlue);
}

// The page "Preview" hands to the printing worker shows the map as it was
// when pressed: the window's thread moving the view while the worker draws
// reaches nothing the worker reads.
TEST_F(PrintDialogTest, PreviewedPageKeepsTheViewItWasAskedFor)
{
    PageDrawer kept;
    form.gisPrintPreviewSimple->open = [&kept](const PageDrawer& draw) { kept = draw; };
    Show();
    Click(*form.btnPreview);
    ASSERT_TRUE(kept);

    map.setVisibleExtent(gis::Extent(1000, 1000, 1100, 1075));
    QImage page;
    std::thread worker([&] { page = RenderPageImage(kept, DefaultPageLayout(), 60); });
    worker.join();
    const StandardPageBoxes boxes = StandardPageLayout(map, QRectF(DefaultPageLayout().paintRectPixels(60)), 60);
    EXPECT_EQ(MapPixel(page, boxes.map, gis::Extent(0, 0, 100, 75), {50, 37}), kBlue);
}

TEST_F(PrintDialogTest, FontsReachThePageOnApplyOrAtTheNextRefresh)
{
    Show();
    Type(*form.edtPrintTitle, QStringLiteral("T"));
    Type(*form.edtPrintSubTitle, QStringLiteral("S"));

    // The subtitle's font dialog, on the subtitle's font, without Apply: OK takes 40 points.
    const QFont subtitleFont = map.printSettings().subtitleFont;
    const double subtitleHeight = Boxes().subtitle.height();
    const QImage before = Page();
    {
        clicks::WhenModal<QFontDialog> answer([&](QFontDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &form) << "the font dialog stands over the print dialog";
            EXPECT_EQ(dialog.currentFont().family(), subtitleFont.family());
            EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply), nullptr);
            TypeFontSize(dialog, 40);
            ClickDialogButton(dialog, QDialogButtonBox::Ok);
        });
        Click(*form.btnSubTitleFont);
        ASSERT_EQ(answer.answered(), 1);
    }
    EXPECT_EQ(map.printSettings().subtitleFont.pointSize(), 40);
    EXPECT_EQ(Page(), before);
    // The next refresh (the subtitle edited again) shows it.
    Type(*form.edtPrintSubTitle, QStringLiteral("S2"));
    EXPECT_NE(Page(), before);
    EXPECT_GT(Boxes().subtitle.height(), subtitleHeight);

    // The title's Apply takes effect at once, even when the dialog is then cancelled.
    {
        clicks::WhenModal<QFontDialog> answer([&](QFontDialog& dialog) {
            TypeFontSize(dialog, 40);
            const QImage unchanged = Page();
            ClickDialogButton(dialog, QDialogButtonBox::Apply);
            EXPECT_EQ(map.printSettings().titleFont.pointSize(), 40);
            EXPECT_NE(Page(), unchanged);
            ClickDialogButton(dialog, QDialogButtonBox::Cancel);
        });
        Click(*form.btnTitleFont);
        ASSERT_EQ(answer.answered(), 1);
    }
    EXPECT_EQ(map.printSettings().titleFont.pointSize(), 40);
}

TEST_F(PrintDialogTest, MissingOrBadTemplateReturnsToTheStandardLayout)
{
    Show();
    const QImage standard = Page();
    dialogs.expectMessage(platform::MessageIcon::None, QStringLiteral("Template file not found!"));
    Click(*form.cbxStandardPrint);
    EXPECT_TRUE(form.cbxStandardPrint->isChecked());
    EXPECT_EQ(Page(), standard);

    WriteTemplate(QStringLiteral("KARVELIN PRINT TEMPLATE 1\nmap 1 0 0 100\n"));
    dialogs.expectMessage(platform::MessageIcon::None,
                          QStringLiteral("GISPrint.tpl, line 2: map takes a slot and four numbers"));
    Click(*form.cbxStandardPrint);
    EXPECT_TRUE(form.cbxStandardPrint->isChecked());
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(PrintDialogTest, TemplateShowsTheFullExtentWithTheCurrentTexts)
{
    WriteTemplate(kTemplate);
    Show();
    Type(*form.edtPrintTitle, QStringLiteral("Wellfield North"), false);
    Click(*form.cbxStandardPrint);
    ASSERT_FALSE(form.cbxStandardPrint->isChecked());

    // The texts as they stand in the edits.
    EXPECT_GT(Ink(Page(), TemplateBox(0)), 0);
    EXPECT_EQ(Ink(Page(), TemplateBox(1)), 0);
    // The map box shows the full extent of the layers (not the visible one):
    // the square reaches the box's sides.
    const gis::Extent full(10, 10, 90, 65);
    EXPECT_EQ(MapPixel(Page(), TemplateBox(2), full, {50, 37}), kBlue);
    EXPECT_EQ(MapPixel(Page(), TemplateBox(2), full, {11, 37}), kBlue);
    EXPECT_EQ(MapPixel(Page(), TemplateBox(2), full, {89, 37}), kBlue);
    // The legend names the layer beside a blue mark; the scale bar is drawn.
    EXPECT_GT(Ink(Page(), TemplateBox(3)), 0);
    EXPECT_GT(Ink(Page(), TemplateBox(4)), 0);

    Click(*form.btnPreview);
    ASSERT_FALSE(opened.isNull());
    const QRectF area(DefaultPageLayout().paintRectPixels(60));
    const PrintTemplate parsed = PrintTemplate::Parse(kTemplate);
    EXPECT_EQ(MapPixel(opened, PrintItemRect(parsed.items[2], area), full, {50, 37}), kBlue);

    // With the template gone meanwhile, "Preview" does nothing.
    opened = QImage();
    QFile::remove(form.TempFile());
    Click(*form.btnPreview);
    EXPECT_TRUE(opened.isNull());
}

TEST_F(PrintDialogTest, SwatchesDrawTheLayersOwnStyleTheArrowStandsWhereTheTemplatePutsItAndThePageFits)
{
    WriteTemplate(kTemplate + QStringLiteral("arrow 1 90 0 10 10\n"));
    map.layerAt(0)->setTransparency(50);
    // The page made before the dialog shows, at the preview's size then.
    const double hiddenDpi = form.gisPrintPreview->pageDpi();
    Show();
    Click(*form.cbxStandardPrint);
    ASSERT_FALSE(form.cbxStandardPrint->isChecked());
    // The swatch is the square's own blue, half transparent over the paper.
    int swatch = 0;
    const QRect legendBox = TemplateBox(3).toAlignedRect().intersected(Page().rect());
    for (int y = legendBox.top(); y <= legendBox.bottom(); ++y)
        for (int x = legendBox.left(); x <= legendBox.right(); ++x) {
            const QColor c = Page().pixelColor(x, y);
            if (std::abs(c.red() - 128) <= 2 && std::abs(c.green() - 128) <= 2 && c.blue() == 255)
                ++swatch;
        }
    EXPECT_GT(swatch, 4);
    // The north arrow in its box at the top right.
    const QRectF arrow = PrintItemRect(PrintTemplate::Parse(kTemplate + QStringLiteral("arrow 1 90 0 10 10\n")).items[5],
                                       form.gisPrintPreview->pageArea());
    EXPECT_GT(Ink(Page(), arrow), 10);

    // The page is drawn again to fit the size the shown dialog gave the preview:
    // as large as fits, whole.
    const QSize shown = form.gisPrintPreview->size();
    ASSERT_NE(shown, QSize(500, 700));
    EXPECT_NE(form.gisPrintPreview->pageDpi(), hiddenDpi);
    EXPECT_LE(Page().width(), shown.width());
    EXPECT_LE(Page().height(), shown.height());
    EXPECT_GT(std::max(double(Page().width()) / shown.width(), double(Page().height()) / shown.height()), 0.85);
    EXPECT_GT(Ink(Page(), PrintItemRect(PrintTemplate::Parse(kTemplate).items[0], form.gisPrintPreview->pageArea())), 0);
}

TEST_F(PrintDialogTest, PrintsToAPdfFile)
{
    map.printSettings().title = QStringLiteral("Wellfield North");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    printer.setPageLayout(DefaultPageLayout());
    PrintPage(printer, [this](QPainter& painter, const QRectF& area, double dpi) {
        DrawStandardPage(map, painter, area, dpi);
    });
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 1000);
    pdf.close();

    // A file size limit stands in for a full disk: the print says why it
    // failed, the page printed before stays whole and no cut file is left.
    const QByteArray before = [&] {
        QFile f(printer.outputFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    map.printSettings().title = QStringLiteral("Wellfield South");
    QString reason;
    {
        const FileSizeLimit limit(2000);
        ASSERT_TRUE(limit.set());
        reason = PrintPage(printer, [this](QPainter& painter, const QRectF& area, double dpi) {
            DrawStandardPage(map, painter, area, dpi);
        });
    }
    EXPECT_EQ(reason.toStdString(),
              QStringLiteral("Cannot write file \"%1\". File too large").arg(printer.outputFileName()).toStdString());
    QFile kept(printer.outputFileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.pdf")});
}

// "Preview", the preview window's "Print", a PDF file's name typed while its
// folder holds a name it begins (its suggestion list is open), then one click
// on the print dialog's "Print": the page is printed to the name as typed.
TEST_F(PrintDialogTest, FirstClickOnPrintAfterTypingTheFileNamePrints)
{
    PrintPreviewSimple window;
    window.failed = [](const QString& reason) { ADD_FAILURE() << reason.toStdString(); };
    form.gisPrintPreviewSimple->open = window.open;
    {
        QFile earlier(dir.filePath(QStringLiteral("page.pdf.old")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    }
    const QString typed = dir.filePath(QStringLiteral("page.pdf"));
    Show();

    clicks::WhenModal<QPrintDialog> print([&](QPrintDialog& dialog) {
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            printers && printers->currentText() != QStringLiteral("Print to File (PDF)"))
            clicks::PickFromList(*printers, QStringLiteral("Print to File (PDF)"));
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->completer(), nullptr);
        QWidget* suggestions = file->completer()->popup();
        // Typed at a person's pace: the names of each folder come in the
        // background while the path is typed.
        clicks::TypeOver(*file, QString(), false);
        for (const QChar letter : typed) {
            QTest::keyClicks(file, QString(letter));
            QTest::qWait(30);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return suggestions->isVisible(); }, 2000)) << "no suggestion list opened";
        ASSERT_EQ(file->text(), typed);
        QPushButton* printButton = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        clicks::ClickThroughWindow(*printButton);
        EXPECT_FALSE(dialog.isVisible()) << "the first click on Print did nothing";
        if (dialog.isVisible())
            clicks::ClickThroughWindow(*printButton);
    });
    clicks::WhenModal<QPrintPreviewDialog> preview([&](QPrintPreviewDialog& shown) {
        QAction* printAction = nullptr;
        for (QAction* action : shown.findChild<QToolBar*>()->actions())
            if (action->text() == QStringLiteral("Print"))
                printAction = action;
        ASSERT_NE(printAction, nullptr);
        auto* button = qobject_cast<QAbstractButton*>(shown.findChild<QToolBar*>()->widgetForAction(printAction));
        ASSERT_NE(button, nullptr);
        clicks::ClickButton(*button);
        ASSERT_EQ(print.answered(), 1);
    });
    Click(*form.btnPreview);
    ASSERT_EQ(preview.answered(), 1);

    QFile pdf(typed);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "nothing printed to " << typed.toStdString();
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("page.pdf.old"))).size(), 0) << "the suggestion was taken";
}

// The catchments the program starts with, half transparent and labelled with
// their names on a halo, under 120 wells labelled likewise, printed at the
// printer's full resolution: the PDF keeps the map as vectors and text (no
// picture in it, the file small), as a picture of the page would not.
TEST_F(PrintDialogTest, PrintedMapStaysVectorsWithItsHalosAndTransparency)
{
    const char* bin = std::getenv("KARVELIN_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::unique_ptr<gis::LayerVector> catchments =
        gis::OpenVectorLayer(QDir(QString::fromLocal8Bit(bin)).filePath("Database/[QUAT].shp").toStdString());
    ASSERT_GT(catchments->shapeCount(), 20);
    catchments->setTransparency(40);
    catchments->editParams().labels.field = "NAME";
    catchments->editParams().labels.halo = Qt::white;
    const gis::Extent all = catchments->extent();
    auto wells = std::make_unique<gis::LayerVector>("wells");
    wells->setCs(catchments->cs());
    for (int i = 0; i < 120; ++i) {
        gis::Shape& well = wells->createShape(gis::ShapeType::Point);
        well.addPoint({all.xmin + all.width() * ((i % 12) + 0.5) / 12, all.ymin + all.height() * ((i / 12) + 0.5) / 10});
        well.editParams().labels.value = "BH" + std::to_string(100 + i);
        well.editParams().labels.halo = Qt::yellow;
    }
    gis::Viewer page;
    page.resize(800, 600);
    page.addLayer(std::move(catchments));
    page.addLayer(std::move(wells));
    page.setVisibleExtent(all);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("map.pdf")));
    printer.setPageLayout(DefaultPageLayout());
    ASSERT_EQ(PrintPage(printer, [&page](QPainter& painter, const QRectF& area, double dpi) {
                  DrawStandardPage(page, painter, area, dpi);
              }),
              QString());
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "the map went into the PDF as a picture";
    EXPECT_TRUE(bytes.contains("/FontFile")) << "the labels are not text";
    EXPECT_LT(bytes.size(), 400 * 1024);
}

}  // namespace

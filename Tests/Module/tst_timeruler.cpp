// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "TimeRulerWidget.h"
#include "TimelineWidget.h"

#include <pelta/DebugMessageMgr.h>

#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using quilo::CGanttChartWidget;
using quilo::CKeyframeManagerPage;
using quilo::CTimelineWidget;
using quilo::CTimeRulerWidget;
using quilo::RoamWidgetUtils;

namespace {

// Checks the ruler's painting pixel by pixel and the strip's reaction to mouse releases. Most
// paint tests build a bare page through PageWithRuler, fetch its ruler with RulerOf and look at an
// image of it. PaintedOnly gives the ruler's strokes on a transparent ground for pixel probes and
// label checks, while grab() is used where two paintings of the same ruler area must agree. The
// last tests drive the strip that contains the ruler, first alone and then inside a shown page.
// The long-label switch is shared by the whole process, so the test that sets it also resets it.
const QColor kBlack(Qt::black);
const QColor kGray(Qt::gray);

// A bare page (not initialised) holding only a ruler of the given width, so
// that the ruler finds its zoom level; the page owns the ruler.
std::unique_ptr<CKeyframeManagerPage> PageWithRuler(float zoom, int width)
{
    auto page = std::make_unique<CKeyframeManagerPage>(nullptr);
    auto *ruler = new CTimeRulerWidget(page.get());
    ruler->setFixedWidth(width);
    ruler->move(0, 0);
    page->SetZoomLevel(zoom);
    return page;
}

// The pointer is borrowed from the page and dies with it, so the page must stay in a local
// variable while the ruler is in use. Calling this on a temporary page would leave it dangling.
CTimeRulerWidget *RulerOf(const CKeyframeManagerPage &page)
{
    return page.findChild<CTimeRulerWidget *>();
}

// The ruler's own painting over rect, without any background.
QImage PaintedOnly(CTimeRulerWidget *ruler, const QRect &rect)
{
    // LabelMismatch compares this image with one it paints itself, and QImage equality also looks
    // at the format, so both must use the same one.
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps unpainted pixels at alpha 0, which HasInk relies on.
    // The top left corner of rect lands on pixel (0, 0), so image coordinates are relative to
    // rect.
    ruler->render(&image, QPoint(), QRegion(rect), QWidget::DrawChildren);
    return image;
}

// Any pixel that is not fully transparent counts, antialiased edges included. The area is in image
// coordinates and must lie inside the image; an empty area gives false.
bool HasInk(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

// Why the label right of the tick of time does not read label at zoom, or nothing. At the
// zooms used every labelled tick has the next one 80 pixels away, so that the 78 pixels right
// of a tick hold its label and the short and medium ticks up to the next.
QString LabelMismatch(float zoom, double time, const QString &label)
{
    // The time must fall on a labelled tick at this zoom. The ruler ends 200 pixels right of it,
    // so the compared 78 pixels are not cut off by the widget's edge.
    const int x = RoamWidgetUtils::GetTimeLocalPosition(time, zoom);
    auto page = PageWithRuler(zoom, x + 200);
    CTimeRulerWidget *ruler = RulerOf(*page);
    // Starts one pixel right of the tick, so the black tick line itself is not in the picture, and
    // ends at x + 78, short of the next labelled tick at x + 80.
    const QRect area(x + 1, 0, 78, 20);
    const QImage painted = PaintedOnly(ruler, area);

    QImage expected(area.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    // The ruler's font sized for the ruler's resolution.
    expected.setDotsPerMeterX(qRound(ruler->logicalDpiX() / 0.0254));
    // At 96 dpi this is 96 / 0.0254 = 3779.5, rounded to 3780. With another resolution a font
    // given in points would come out at another size and the glyphs would not match.
    expected.setDotsPerMeterY(qRound(ruler->logicalDpiY() / 0.0254));
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.setFont(ruler->font());
        painter.setPen(QPen(Qt::black));
        painter.drawText(QPointF(1, 15), label); // 2 right of the tick, baseline 15
        // The unlabelled ticks after it, drawn over it as the ruler draws them.
        quilo::TimeRulerConfiguration config;
        RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
        // Index of the labelled tick counted from the ruler's left end. The loop starts one
        // further, as that tick lies outside the area.
        const int first = x / config.tickSpacing;
        for (int i = first + 1; (i - first) * config.tickSpacing < area.width(); ++i) {
            // The image begins at x + 1, hence the minus one. With 8-pixel spacing the ticks land
            // on image columns 7, 15 and so on up to 71.
            const qreal tickX = qreal((i - first) * config.tickSpacing - 1);
            // An interval of 0 means the zoom has no medium ticks and must be tested first, since
            // a remainder by zero is undefined. The index i counts from the start of the ruler, so
            // at an interval of 5 ticks 15 and 25 are medium wherever the label stands.
            const bool medium =
                config.mediumTickInterval != 0 && i % config.mediumTickInterval == 0;
            painter.setPen(QPen(Qt::gray));
            painter.drawLine(QPointF(tickX, 0), QPointF(tickX, medium ? 10 : 5));
        }
    }
    // The match is exact, so a wrong character, a shifted baseline or a missing tick all count as
    // a mismatch.
    if (painted == expected)
        return QString();
    return QStringLiteral("the label right of x = %1 does not read \"%2\"").arg(x).arg(label);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row. The class has no fields, so
// tests share nothing through it.
class TestTimeRuler : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void rulerNarrowerThanOneTickShowsLongTickAndZeroLabel();
    void lastTickInsideTheWidthIsDrawnAndNoneBeyond();
    void quarterZoomHasMediumAndLongTicks();
    void halfZoomHasNoMediumTicks();
    void zoomWithoutOwnLayoutLooksLikeZoomOne();
    void labelsReadAsClockTimes_data();
    void labelsReadAsClockTimes();
    void longLabelsReadInHoursPastAnHour_data();
    void longLabelsReadInHoursPastAnHour();
    void exposedStripEqualsFullPaint_data();
    void exposedStripEqualsFullPaint();
    void stripOfAVeryWideRulerEqualsAWiderPaint_data();
    void stripOfAVeryWideRulerEqualsAWiderPaint();
    void rulerOutsideAPageStaysBlank();
    void stripBuildsItsRuler();
    void stripReportsARulerThatCouldNotBeMade();
    void releaseNearTheEndWidensStripAndChart_data();
    void releaseNearTheEndWidensStripAndChart();
    void releaseOutsideAPageOnlyWarns();
};

void TestTimeRuler::cleanup()
{
    // Runs after each test and each data row, when the locals of the test have already been
    // destroyed.
    VERIFY_NO_WINDOW_LEFT();
}

void TestTimeRuler::rulerNarrowerThanOneTickShowsLongTickAndZeroLabel()
{
    // At zoom 1.0 the next long tick would be at 80, far beyond these 12 pixels, so only the tick
    // at 0 and the start of its label can show.
    auto page = PageWithRuler(1.0f, 12);
    const QImage image = PaintedOnly(RulerOf(*page), QRect(0, 0, 12, 20));
    for (int y = 0; y < 15; ++y) {
        const QColor color = image.pixelColor(0, y);
        QVERIFY2(color == kBlack, qPrintable(QStringLiteral("tick pixel (0, %1) is %2, not black")
                                                 .arg(y)
                                                 .arg(testsupport::DescribeColour(color))));
    }
    QVERIFY2(HasInk(image, QRect(2, 4, 10, 12)), "no label ink right of the tick at x = 0");
}

void TestTimeRuler::lastTickInsideTheWidthIsDrawnAndNoneBeyond()
{
    // Zoom 1.0: a long tick every 80 pixels. A tick at x = width would lie
    // outside the widget; the one just inside is drawn.
    auto page = PageWithRuler(1.0f, 81);
    // Width 81 has columns 0 to 80, so the tick at 80 takes the very last one.
    const QImage wide = PaintedOnly(RulerOf(*page), QRect(0, 0, 81, 20));
    QVERIFY2(wide.pixelColor(80, 10) == kBlack,
             qPrintable(QStringLiteral("pixel (80, 10) is %1, not the long tick")
                            .arg(testsupport::DescribeColour(wide.pixelColor(80, 10)))));

    RulerOf(*page)->setFixedWidth(80);
    const QImage exact = PaintedOnly(RulerOf(*page), QRect(0, 0, 80, 20));
    // With the last column now 79, the tick at 80 falls outside. The rest must be what the wider
    // ruler showed, with no tick pulled in to the edge.
    QCOMPARE(exact, wide.copy(0, 0, 80, 20));
}

void TestTimeRuler::quarterZoomHasMediumAndLongTicks()
{
    // Zoom 0.25: 8 pixels per tick, medium every 5, long and labelled every 10.
    auto page = PageWithRuler(0.25f, 200);
    const QImage image = PaintedOnly(RulerOf(*page), QRect(0, 0, 200, 20));
    struct Probe
    {
        int x, y;
        QColor expected; // transparent: nothing drawn
        const char *what;
    };
    // At 8 pixels per tick, tick 3 is at 24, tick 5 at 40 and tick 10 at 80. The rows just past
    // each nominal length, such as 10 and 11 for the medium tick, are not probed, so it does not
    // matter whether the line's end pixel is painted.
    const Probe probes[] = {
        {40, 0, kGray, "top of the medium tick 5"},
        {40, 9, kGray, "medium tick 5 near its end"},
        {40, 12, Qt::transparent, "below the 10-pixel medium tick 5"},
        {80, 0, kBlack, "top of the long tick 10"},
        {80, 14, kBlack, "long tick 10 near its end"},
        {80, 17, Qt::transparent, "below the 15-pixel long tick 10"},
        // Tick 3, clear of the label of tick 0 whatever the font.
        {24, 4, kGray, "short tick 3"},
        {24, 7, Qt::transparent, "below the 5-pixel short tick 3"},
    };
    for (const Probe &probe : probes) {
        const QColor color = image.pixelColor(probe.x, probe.y);
        QVERIFY2(color == probe.expected,
                 qPrintable(QStringLiteral("%1: pixel (%2, %3) is %4, expected %5")
                                .arg(QLatin1String(probe.what))
                                .arg(probe.x)
                                .arg(probe.y)
                                .arg(testsupport::DescribeColour(color),
                                     testsupport::DescribeColour(probe.expected))));
    }
    QVERIFY2(HasInk(image, QRect(82, 4, 14, 12)), "tick 10 has no label");
    // Columns 42 to 46 lie between tick 5 at 40 and tick 6 at 48, so ink here could only come from
    // a label.
    QVERIFY2(!HasInk(image, QRect(42, 6, 5, 10)), "medium tick 5 has a label");
}

void TestTimeRuler::halfZoomHasNoMediumTicks()
{
    // Zoom 0.5: 16 pixels per tick, long every 5; ticks 1 to 4 are all short.
    auto page = PageWithRuler(0.5f, 200);
    const QImage image = PaintedOnly(RulerOf(*page), QRect(0, 0, 200, 20));
    for (int tick = 1; tick <= 4; ++tick) {
        const int x = tick * 16;
        QVERIFY2(image.pixelColor(x, 4) == kGray,
                 qPrintable(QStringLiteral("tick %1 is not a short gray tick").arg(tick)));
        // Row 8 is what tells short from medium: a 10-pixel medium tick would cover it, a 5-pixel
        // short one does not.
        QVERIFY2(qAlpha(image.pixel(x, 8)) == 0,
                 qPrintable(QStringLiteral("tick %1 reaches below 5 pixels: pixel (%2, 8) is %3")
                                .arg(tick)
                                .arg(x)
                                .arg(testsupport::DescribeColour(image.pixelColor(x, 8)))));
    }
    QVERIFY2(image.pixelColor(80, 14) == kBlack, "tick 5 is not long");
}

void TestTimeRuler::zoomWithoutOwnLayoutLooksLikeZoomOne()
{
    auto one = PageWithRuler(1.0f, 400);
    auto three = PageWithRuler(3.0f, 400);
    // Makes sure the page kept 3.0. If it had fallen back to 1.0, the image comparison below would
    // pass without testing anything.
    QCOMPARE(three->GetZoomLevel(), 3.0f);
    QCOMPARE(RulerOf(*three)->grab().toImage(), RulerOf(*one)->grab().toImage());
}

void TestTimeRuler::labelsReadAsClockTimes_data()
{
    QTest::addColumn<double>("time"); // seconds, a labelled tick at zoom 4.0
    QTest::addColumn<QString>("label");

    // The expected text is the complete label, since LabelMismatch compares the whole space up to
    // the next labelled tick. These rows hold with long labels off, which is why 3600 seconds
    // reads 60:00.
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("tenths without a leading second") << 0.2 << QStringLiteral("0.2");
    QTest::newRow("whole second") << 1.0 << QStringLiteral("1");
    QTest::newRow("seconds and tenths") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("one minute pads the seconds") << 60.0 << QStringLiteral("1:00");
    QTest::newRow("minute and single-digit seconds") << 65.0 << QStringLiteral("1:05");
    QTest::newRow("minute, seconds and tenths") << 75.5 << QStringLiteral("1:15.5");
    QTest::newRow("ten minutes") << 600.0 << QStringLiteral("10:00");
    QTest::newRow("an hour stays in minutes") << 3600.0 << QStringLiteral("60:00");
}

void TestTimeRuler::labelsReadAsClockTimes()
{
    QFETCH(double, time);
    QFETCH(QString, label);

    const QString mismatch = LabelMismatch(4.0f, time, label);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestTimeRuler::longLabelsReadInHoursPastAnHour_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<double>("time"); // seconds, a labelled tick at that zoom
    QTest::addColumn<bool>("longLabels");
    QTest::addColumn<QString>("label");

    // 8980 seconds is 149 * 60 + 40, or 2 * 3600 + 29 * 60 + 40 with hours.
    QTest::newRow("off: two and a half hours in minutes")
        << 0.125f << 8980.0 << false << QStringLiteral("149:40");
    QTest::newRow("on: two and a half hours")
        << 0.125f << 8980.0 << true << QStringLiteral("2:29:40");
    QTest::newRow("off: an hour") << 0.125f << 3600.0 << false << QStringLiteral("60:00");
    QTest::newRow("on: an hour") << 0.125f << 3600.0 << true << QStringLiteral("1:00:00");
    QTest::newRow("on: under an hour stays in minutes")
        << 0.125f << 3580.0 << true << QStringLiteral("59:40");
    QTest::newRow("on: the last label of the day")
        << 0.125f << 86380.0 << true << QStringLiteral("23:59:40");
    QTest::newRow("on: a whole second at tenths apart")
        << 4.0f << 3725.0 << true << QStringLiteral("1:02:05");
    // Past an hour a label between whole seconds holds the fraction alone, so 3725.5 reads .5,
    // whereas 3595.5 keeps its minutes and seconds.
    QTest::newRow("on: tenths past an hour, beside its whole seconds")
        << 4.0f << 3725.5 << true << QStringLiteral(".5");
    QTest::newRow("on: tenths under an hour")
        << 4.0f << 3595.5 << true << QStringLiteral("59:55.5");
    QTest::newRow("off: tenths past an hour")
        << 4.0f << 3725.5 << false << QStringLiteral("62:05.5");
}

void TestTimeRuler::longLabelsReadInHoursPastAnHour()
{
    QFETCH(float, zoom);
    QFETCH(double, time);
    QFETCH(bool, longLabels);
    QFETCH(QString, label);

    // Must be set before LabelMismatch, which builds and paints the ruler under the current
    // setting.
    RoamWidgetUtils::SetLongTimeLabels(longLabels);
    QCOMPARE(RoamWidgetUtils::AreLongTimeLabelsEnabled(), longLabels);
    const QString mismatch = LabelMismatch(zoom, time, label);
    // Reset before QVERIFY2, which returns from the slot on failure and would otherwise leave the
    // setting on for later tests. This is also why LabelMismatch returns a text instead of failing
    // by itself.
    RoamWidgetUtils::SetLongTimeLabels(false);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestTimeRuler::exposedStripEqualsFullPaint_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("width");   // of the ruler
    QTest::addColumn<QRect>("strip"); // exposed alone

    // Long ticks at zoom 1.0 are 80 pixels apart, and the strips are placed around them. The strip
    // from 85 begins right of tick 80 and so inside its label, and the one from 100 with width 61
    // ends on column 160, exactly on a tick.
    QTest::newRow("strip starting inside label 1 at zoom 1")
        << 1.0f << 2000 << QRect(85, 0, 30, 20);
    QTest::newRow("one column inside a label") << 1.0f << 2000 << QRect(163, 0, 1, 20);
    QTest::newRow("strip inside a minute label past the next tick")
        << 1.0f << 5000 << QRect(4820, 0, 10, 20);
    QTest::newRow("strip ending on a tick") << 1.0f << 2000 << QRect(100, 0, 61, 20);
    QTest::newRow("strip cutting a minute label at zoom 0.125")
        << 0.125f << 2000 << QRect(250, 0, 40, 20);
    QTest::newRow("strip cutting a wide label at zoom 4") << 4.0f << 2000 << QRect(1650, 0, 17, 20);
    QTest::newRow("strip at the right end") << 2.0f << 2000 << QRect(1950, 0, 50, 20);
    QTest::newRow("lower half only") << 1.0f << 2000 << QRect(70, 10, 100, 10);
}

void TestTimeRuler::exposedStripEqualsFullPaint()
{
    QFETCH(float, zoom);
    QFETCH(int, width);
    QFETCH(QRect, strip);

    auto page = PageWithRuler(zoom, width);
    CTimeRulerWidget *ruler = RulerOf(*page);
    const QImage full = ruler->grab().toImage();
    // Holds only when one widget pixel is one image pixel, which copy(strip) below depends on.
    QCOMPARE(full.width(), width);
    // Exposes just the strip, so the ruler has to paint labels that start left of it and reach in.
    // Skipping those would leave a gap compared with the full painting.
    const QImage alone = ruler->grab(strip).toImage();
    QCOMPARE(alone, full.copy(strip));
}

void TestTimeRuler::stripOfAVeryWideRulerEqualsAWiderPaint_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("width");   // of the ruler
    QTest::addColumn<QRect>("strip"); // exposed alone

    // 123457 is 17 pixels right of the long tick at 1543 * 80 = 123440, so the strip starts in the
    // middle of a label.
    QTest::newRow("inside a label of a 200,000-pixel ruler")
        << 1.0f << 200000 << QRect(123457, 0, 25, 20);
    QTest::newRow("minute labels of a 200,000-pixel ruler at zoom 0.125")
        << 0.125f << 200000 << QRect(199950, 0, 50, 20);
    // The strip starts 70 pixels before the right end of the ruler.
    QTest::newRow("end of the widest timeline at zoom 4")
        << 4.0f << QWIDGETSIZE_MAX - 1 << QRect(QWIDGETSIZE_MAX - 71, 0, 30, 20);
}

void TestTimeRuler::stripOfAVeryWideRulerEqualsAWiderPaint()
{
    QFETCH(float, zoom);
    QFETCH(int, width);
    QFETCH(QRect, strip);

    // Qt's raster engine draws no lines past 32,767 device pixels, so these
    // rulers cannot be grabbed whole; the reference is a 3,000-pixel paint
    // that starts far left of any label reaching into the strip.
    auto page = PageWithRuler(zoom, width);
    CTimeRulerWidget *ruler = RulerOf(*page);
    // Guards against the width having been limited, which would put the strip outside the ruler.
    QCOMPARE(ruler->width(), width);
    // Shares its right edge with the strip. For the strip 123457 to 123481 it runs from 120482 to
    // 123481, and the strip is then found at column 2975 of the reference. The intersection keeps
    // it within the ruler.
    const QRect wide = QRect(strip.right() + 1 - 3000, 0, 3000, 20).intersected(ruler->rect());
    const QImage reference = ruler->grab(wide).toImage();
    QCOMPARE(ruler->grab(strip).toImage(), reference.copy(strip.translated(-wide.left(), 0)));
}

void TestTimeRuler::rulerOutsideAPageStaysBlank()
{
    QWidget parent;
    auto *ruler = new CTimeRulerWidget(&parent);
    ruler->setFixedWidth(100);
    // Starts after the ruler is built, so the list holds just the warnings of painting, compared
    // in order and number.
    pelta::DebugWarningCapture warnings;
    const QImage image = PaintedOnly(ruler, QRect(0, 0, 100, 20));
    QCOMPARE(warnings.Texts(), QStringList({QStringLiteral("pKeyframeManagerPage为空"),
                                            QStringLiteral("GetZoomLevel失败")}));
    QVERIFY2(!HasInk(image, image.rect()), "a ruler outside a page painted something");
}

void TestTimeRuler::stripBuildsItsRuler()
{
    QWidget parent;
    auto *strip = new CTimelineWidget(&parent);
    QVERIFY(strip->Initialize());
    auto *ruler = strip->findChild<CTimeRulerWidget *>();
    QVERIFY(ruler);
    QCOMPARE(ruler->objectName(), QStringLiteral("TimeRulerWidget"));
    QCOMPARE(ruler->height(), 20);
    QCOMPARE(ruler->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ruler->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(strip->objectName(), QStringLiteral("TimelineWidget"));
    QVERIFY(strip->layout());
    QCOMPARE(strip->layout()->indexOf(ruler), 0);
    // Without margins the layout leaves no gap between the ruler and the edges of the strip.
    QCOMPARE(strip->layout()->contentsMargins(), QMargins());
}

void TestTimeRuler::stripReportsARulerThatCouldNotBeMade()
{
    QWidget parent;
    auto *strip = new CTimelineWidget(&parent);
    testsupport::ScopedCreationFailure failure("quilo::CTimeRulerWidget");
    pelta::DebugWarningCapture warnings;
    QVERIFY(!strip->Initialize());
    QCOMPARE(warnings.Texts(), QStringList(QStringLiteral("parent cannot be null")));
    // A failed Initialize must not leave a layout behind on the strip.
    QVERIFY(!strip->layout());
}

void TestTimeRuler::releaseNearTheEndWidensStripAndChart_data()
{
    QTest::addColumn<int>("scroll");   // Gantt scroll value before the release
    QTest::addColumn<int>("distance"); // content pixels left of the strip's right end
    QTest::addColumn<int>("growth");   // expected widening

    // The pairs at 150 and 250 enclose the distance at which widening sets in. The scrolled rows
    // repeat them to show that the distance is measured in content coordinates, not in those of
    // the visible part.
    QTest::newRow("150 from the end widens") << 0 << 150 << 200;
    QTest::newRow("250 from the end does not") << 0 << 250 << 0;
    QTest::newRow("150 from the end of a scrolled strip widens") << 1000 << 150 << 200;
    QTest::newRow("250 from the end of a scrolled strip does not") << 1000 << 250 << 0;
}

void TestTimeRuler::releaseNearTheEndWidensStripAndChart()
{
    QFETCH(int, scroll);
    QFETCH(int, distance);
    QFETCH(int, growth);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    // Gives the scroll bar enough range. QScrollBar clamps setValue to its range, so the check
    // after it would fail on a timeline that is too short.
    page->ExtendTimelineWidth(scroll + 200);
    auto *strip = page->findChild<CTimelineWidget *>();
    QScrollBar *bar = page->findChild<QScrollArea *>("GanttChartScrollArea")->horizontalScrollBar();
    bar->setValue(scroll);
    QCOMPARE(bar->value(), scroll);
    // Read after the extension, so that growth measures the effect of the click alone.
    const int width = strip->width();

    // Content coordinates are the page's plus the scroll value.
    const QPoint probe(0, 10);
    // Content x of the strip's left edge. Subtracting it turns a content position into a strip
    // position: with width 1800, distance 150 and offset 1000 the release is at 650, which maps
    // back to 1650.
    const int offset = page->MapFromGlobalToContent(strip->mapToGlobal(probe)).x() - probe.x();
    const QPoint release(width - distance - offset, 10);
    QCOMPARE(page->MapFromGlobalToContent(strip->mapToGlobal(release)).x(), width - distance);
    // Sends a press and a release at the same point.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, release);

    QCOMPARE(strip->width(), width + growth);
    // Strip and chart must grow by the same amount, or the ruler would no longer line up with the
    // chart below it.
    QCOMPARE(page->GetGanttChartWidget()->width(), width + growth);
}

void TestTimeRuler::releaseOutsideAPageOnlyWarns()
{
    QWidget parent;
    auto *strip = new CTimelineWidget(&parent);
    strip->Initialize();
    strip->setFixedWidth(300);
    pelta::DebugWarningCapture warnings;
    // 10 pixels from the right end, near enough to widen the strip on a page. Without a page there
    // is one warning and the width stays at 300.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(290, 10));
    QCOMPARE(warnings.Texts(), QStringList(QStringLiteral("pKeyframeManagerPage为空")));
    QCOMPARE(strip->width(), 300);
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestTimeRuler)
#include "tst_timeruler.moc"

// SPDX-License-Identifier: BSD-3-Clause
// The sight strip on the Gantt rows: the host's spans in their colours, half the row beside
// the speed strip, and nothing at all while it is off.
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeTiming.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace quilo;
using testsupport::Over;
using testsupport::SameColour;

namespace {

using Keyframes = std::map<double, CameraPositionParam>;
using Spans = std::vector<std::tuple<double, double, QColor>>;

// Row() matches scheme names through this role, so it has to equal the role under which the scheme
// tree's items hold their name. If the two differ, Row() finds nothing and returns null.
constexpr int kSchemeNameRole = Qt::UserRole + 1;
constexpr int kRowHeight = 18;
// The three span colours have alpha 170, two thirds opaque, so a grabbed pixel shows a blend with
// what lies below. Red's 220, 40, 40 over white comes out near 232, 112, 112, which is why
// expectations go through Over() rather than naming these colours directly.
const QColor kGreen(40, 160, 70, 170);
const QColor kAmber(240, 170, 0, 170);
const QColor kRed(220, 40, 40, 170);

CameraPositionParam EyeAt(double x)
{
    CameraPositionParam camera;
    camera.eye = pelta::Vector3d(x, 0.0, 0.0);
    return camera;
}

// A host window with the roam panel over two schemes: P driven at 8 m/s from 0 to 10 s with a
// keyframe every 5 s, and Q without keyframes, which is current (P without the highlight).
class Fixture
{
public:
    // The keyframes lie 40 m and 5 s apart, which gives the constant 8 m/s the speed strip test
    // expects. Making Q current at the end keeps the highlight off P, so P's bare row is plain
    // white. The exposure result is stored because a QVERIFY failing in a constructor would merely
    // leave the constructor; each test that builds a Fixture checks it first.
    Fixture()
    {
        store.Create(QStringLiteral("P"));
        store.SetKeyframes(QStringLiteral("P"),
                           Keyframes{{0.0, EyeAt(0.0)}, {5.0, EyeAt(40.0)}, {10.0, EyeAt(80.0)}});
        store.AddScheme(QStringLiteral("Q"));
        host.Window().resize(1000, 400);
        host.Window().show();
        RoamWidgetUtils::ShowRoamPanel(&document);
        panel = RoamWidgetUtils::GetRoamPanel();
        exposed = QTest::qWaitForWindowExposed(&host.Window());
        RoamWidgetUtils::SetCurrentSchemeName(QStringLiteral("Q"));
    }
    // The switches are static calls, not members of this object, so both are put back to off for
    // the next test. This body runs before the members are destroyed, while the host window, store
    // and document still exist.
    ~Fixture()
    {
        RoamWidgetUtils::SetSightStripShown(false);
        RoamWidgetUtils::SetSpeedStripShown(false);
    }

    CKeyframeManagerPage *Page() const { return panel->findChild<CKeyframeManagerPage *>(); }
    // Walks the top-level items and returns null for an unknown name. Grab() uses the result
    // unchecked, so it must be given a scheme the fixture has created.
    CGanttChartRowWidget *Row(const QString &name) const
    {
        QStandardItemModel *pModel = panel->findChild<CRoamSchemeManagerPage *>()->GetTreeModel();
        for (int i = 0; i < pModel->rowCount(); ++i) {
            auto *pItem = dynamic_cast<CRoamTreeItem *>(pModel->item(i));
            if (pItem && pItem->data(kSchemeNameRole).toString() == name)
                return pItem->GetGanttChartRowWidget();
        }
        return nullptr;
    }
    // A row as it shows: painted over the chart's white.
    QImage Grab(const QString &name = QStringLiteral("P")) const
    {
        // The chart is grabbed, not the row, so the background under the translucent strip is in
        // the picture. The image is cut to the row's geometry: y 0 is the row's top line and x 0
        // its left edge, the origin X() counts from.
        return Page()->GetGanttChartWidget()->grab(Row(name)->geometry()).toImage();
    }

    testsupport::ScopedHostWindow host;
    testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    CRoamPanel *panel = nullptr;
    bool exposed = false;
};

// Sample positions come from the program's own time scale, so the tests name times and don't
// depend on a fixed number of pixels per second.
int X(double time, float zoom = 1.0f)
{
    return RoamWidgetUtils::GetTimeLocalPosition(time, zoom);
}

// Green to 2 s, amber to 3 s, red to 4.5 s: given out of order, as a host may.
Spans ThreeClasses()
{
    return {{3.0, 4.5, kRed}, {0.0, 2.0, kGreen}, {2.0, 3.0, kAmber}};
}

} // namespace

// Qt Test runs the slots in declaration order, and a slot with a _data partner once per data row.
// Each test other than the first builds its own Fixture, so spans and strip switches start afresh.
class TestSightStrip : public QObject
{
    Q_OBJECT

private slots:
    void withoutAPanelTheStripCallsRefuse();
    void eachSpanShowsInItsColourOverTheWholeRow_data();
    void eachSpanShowsInItsColourOverTheWholeRow();
    void besideTheSpeedStripEachTakesHalfTheRow();
    void offTheRowsPaintExactlyAsWithoutTheStrip();
    void spansFollowTheZoomLevel();
    void newSpansReplaceTheOldAndEmptyClears();
    void spansWithoutLengthOrTimeAreDropped();
    void overlappingSpansKeepTheEarlierOne();
};

// Needs a process in which no roam panel has been made yet, which its place as the first slot
// provides. Both calls must report false rather than reach for a panel that isn't there.
void TestSightStrip::withoutAPanelTheStripCallsRefuse()
{
    QVERIFY(!RoamWidgetUtils::GetRoamPanel());
    QVERIFY(!RoamWidgetUtils::SetSightStripShown(true));
    QVERIFY(!RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), ThreeClasses()));
}

// The times lie well inside their spans, away from the borders at 2, 3 and 4.5 s where rounding to
// a pixel could pick the neighbour. They also avoid 0, 5 and 10 s, where P has keyframes.
void TestSightStrip::eachSpanShowsInItsColourOverTheWholeRow_data()
{
    QTest::addColumn<double>("time");   // where the pixel is looked at
    QTest::addColumn<QColor>("colour"); // the strip's colour there, over white

    QTest::newRow("green stretch") << 1.0 << Over(kGreen, Qt::white);
    QTest::newRow("amber stretch") << 2.5 << Over(kAmber, Qt::white);
    QTest::newRow("red stretch") << 3.8 << Over(kRed, Qt::white);
    QTest::newRow("after the last span") << 4.8 << QColor(Qt::white);
}

void TestSightStrip::eachSpanShowsInItsColourOverTheWholeRow()
{
    QFETCH(double, time);
    QFETCH(QColor, colour);
    Fixture fixture;
    QVERIFY(fixture.exposed);

    QVERIFY(RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), ThreeClasses()));
    QVERIFY(RoamWidgetUtils::SetSightStripShown(true));

    const QImage image = fixture.Grab();
    for (int y : {0, kRowHeight / 2 - 1, kRowHeight / 2, kRowHeight - 1})
        VERIFY_PIXEL_NEAR(image, X(time), y, colour);
    // The other scheme has no spans: its row stays as it was.
    VERIFY_PIXEL_NEAR(fixture.Grab(QStringLiteral("Q")), X(time), 0,
                      Over(QColor(204, 232, 255, 179), Qt::white));
}

void TestSightStrip::besideTheSpeedStripEachTakesHalfTheRow()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), ThreeClasses());
    RoamWidgetUtils::SetSightStripShown(true);
    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(true));

    const QImage image = fixture.Grab();
    const QColor speed = Over(SpeedStripColour(8.0), Qt::white);
    const int half = kRowHeight / 2;
    for (int y = 0; y < half; ++y)
        VERIFY_PIXEL_NEAR(image, X(3.8), y, speed);
    for (int y = half; y < kRowHeight; ++y)
        VERIFY_PIXEL_NEAR(image, X(3.8), y, Over(kRed, Qt::white));
    VERIFY_PIXEL_NEAR(image, X(1.0), half, Over(kGreen, Qt::white));
    // Past the sight spans the lower half is empty, the speed strip goes on above it.
    VERIFY_PIXEL_NEAR(image, X(4.8), half, QColor(Qt::white));
    VERIFY_PIXEL_NEAR(image, X(4.8), 0, speed);

    // The speed strip alone takes the whole row again.
    RoamWidgetUtils::SetSightStripShown(false);
    // The bottom line belonged to the sight strip a moment ago. Finding the speed colour there
    // shows that the speed strip has grown back to full height.
    VERIFY_PIXEL_NEAR(fixture.Grab(), X(3.8), kRowHeight - 1, speed);
}

// Takes reference pictures before any span is given and later compares whole images, so a single
// changed pixel fails. The speed strip is on for the middle part because switching the sight strip
// also changes how the row is divided.
void TestSightStrip::offTheRowsPaintExactlyAsWithoutTheStrip()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    const QImage plain = fixture.Grab();
    const QImage current = fixture.Grab(QStringLiteral("Q"));
    RoamWidgetUtils::SetSpeedStripShown(true);
    const QImage speedOnly = fixture.Grab();

    // Spans given, and the strip switched on and off again: nothing of it stays.
    RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), ThreeClasses());
    RoamWidgetUtils::SetSightStripSpans(QStringLiteral("Q"), ThreeClasses());
    QCOMPARE(fixture.Grab(), speedOnly);
    RoamWidgetUtils::SetSightStripShown(true);
    // Proves that the strip really painted something; without this the equality after switching
    // off would hold even for a strip that does nothing.
    QVERIFY(fixture.Grab() != speedOnly);
    RoamWidgetUtils::SetSightStripShown(false);
    QCOMPARE(fixture.Grab(), speedOnly);
    RoamWidgetUtils::SetSpeedStripShown(false);
    QCOMPARE(fixture.Grab(), plain);
    QCOMPARE(fixture.Grab(QStringLiteral("Q")), current);
}

void TestSightStrip::spansFollowTheZoomLevel()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), ThreeClasses());
    RoamWidgetUtils::SetSightStripShown(true);

    // The zoom changes after the spans were given, so the row has to place them again from their
    // times. The samples at 1.8 and 2.2 s sit on either side of the border at 2 s, and 3.2 s lies
    // just past the one at 3 s.
    fixture.Page()->SetZoomLevel(2.0f);
    const QImage image = fixture.Grab();
    VERIFY_PIXEL_NEAR(image, X(1.8, 2.0f), 0, Over(kGreen, Qt::white));
    VERIFY_PIXEL_NEAR(image, X(2.2, 2.0f), 0, Over(kAmber, Qt::white));
    VERIFY_PIXEL_NEAR(image, X(3.2, 2.0f), 0, Over(kRed, Qt::white));
}

// Here the strip is switched on before the spans arrive, the reverse of the order in the tests
// above, so new spans must repaint a strip already showing.
void TestSightStrip::newSpansReplaceTheOldAndEmptyClears()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSightStripShown(true);
    RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), ThreeClasses());
    VERIFY_PIXEL_NEAR(fixture.Grab(), X(1.0), 0, Over(kGreen, Qt::white));

    QVERIFY(RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), {{1.0, 3.0, kRed}}));
    const QImage replaced = fixture.Grab();
    VERIFY_PIXEL_NEAR(replaced, X(2.0), 0, Over(kRed, Qt::white));
    // At 4 s the first list had red and the new one has nothing. White here shows that the lists
    // are not merged.
    VERIFY_PIXEL_NEAR(replaced, X(4.0), 0, QColor(Qt::white));

    // An empty list is a valid request that returns true and removes the spans; it is not treated
    // as a refusal.
    QVERIFY(RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), {}));
    VERIFY_PIXEL_NEAR(fixture.Grab(), X(2.0), 0, QColor(Qt::white));
}

void TestSightStrip::spansWithoutLengthOrTimeAreDropped()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSightStripShown(true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // In order: no start time, no finite end, end before start, zero length, and one good span.
    // The good one must survive, so a bad entry may not cause the whole list to be thrown away.
    RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"), {{nan, 3.0, kRed},
                                                              {1.0, infinity, kRed},
                                                              {4.0, 2.0, kRed},
                                                              {5.0, 5.0, kRed},
                                                              {6.0, 7.0, kGreen}});

    const QImage image = fixture.Grab();
    // Each time would be coloured if a bad span were repaired instead of dropped: 0.5 s if NaN
    // were read as 0, 2 and 5.5 s if the endless span were drawn, 3 s if the reversed one were
    // swapped to run from 2 to 4 s.
    for (double time : {0.5, 2.0, 3.0, 5.5})
        VERIFY_PIXEL_NEAR(image, X(time), 0, QColor(Qt::white));
    VERIFY_PIXEL_NEAR(image, X(6.5), 0, Over(kGreen, Qt::white));
}

void TestSightStrip::overlappingSpansKeepTheEarlierOne()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSightStripShown(true);
    // The amber span inside the green one is dropped; the red one starts where green ends.
    RoamWidgetUtils::SetSightStripSpans(QStringLiteral("P"),
                                        {{0.0, 5.0, kGreen}, {1.0, 2.0, kAmber}, {4.0, 8.0, kRed}});

    // At 4.5 s both green (0 to 5) and red (4 to 8) claim the row and green wins, so red is left
    // with 5 to 8 s. At 7.5 s it must still be there: a partial overlap shortens a span, while
    // amber, wholly covered, disappears.
    const QImage image = fixture.Grab();
    VERIFY_PIXEL_NEAR(image, X(1.5), 0, Over(kGreen, Qt::white));
    VERIFY_PIXEL_NEAR(image, X(4.5), 0, Over(kGreen, Qt::white));
    VERIFY_PIXEL_NEAR(image, X(7.5), 0, Over(kRed, Qt::white));
}

// Supplies the main function with the application object widgets need. The moc file is included
// below it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestSightStrip)
#include "tst_sightstrip.moc"

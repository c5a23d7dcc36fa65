// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeTiming.h"
#include "KeyframeToolsWidget.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "SpeedStripLegend.h"
#include "TestSupport.h"
#include "TimeRulerWidget.h"
#include "TimelineWidget.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>

using namespace quilo;

namespace {

using Keyframes = std::map<double, CameraPositionParam>;

constexpr int kSchemeNameRole = Qt::UserRole + 1;

CameraPositionParam EyeAt(double x, double y = 0.0, double z = 0.0)
{
    CameraPositionParam camera;
    camera.eye = pelta::Vector3d(x, y, z);
    return camera;
}

// P: 120 m from 1.0 s to 5.6 s, then 50 m more by 7.6 s; Q: one keyframe; R: none.
void ShapingSchemes(testsupport::ScopedStore &store)
{
    store.Create(QStringLiteral("P"));
    store.SetKeyframes(QStringLiteral("P"),
                       {{1.0, EyeAt(0.0)}, {5.6, EyeAt(120.0)}, {7.6, EyeAt(120.0, 50.0)}});
    store.AddScheme(QStringLiteral("Q"), {0.5});
    store.AddScheme(QStringLiteral("R"));
}

using Filler = std::function<void(testsupport::ScopedStore &)>;

// P and Q as ShapingSchemes has them, then S driven at 60 km/h for 10 s and at 100 km/h for
// the next 10 s.
void SixtyThenHundred(testsupport::ScopedStore &store)
{
    ShapingSchemes(store);
    store.Create(QStringLiteral("S"));
    const double sixty = 60.0 / 3.6 * 10.0;
    store.SetKeyframes(
        QStringLiteral("S"),
        {{0.0, EyeAt(0.0)}, {10.0, EyeAt(sixty)}, {20.0, EyeAt(sixty + 100.0 / 3.6 * 10.0)}});
}

// The roam panel docked in a host window over the schemes fill makes, editing on unless asked.
class Fixture
{
public:
    explicit Fixture(bool editing = true, const Filler &fill = ShapingSchemes)
    {
        fill(store);
        host.Window().resize(1000, 400);
        host.Window().show();
        RoamWidgetUtils::ShowRoamPanel(&document);
        panel = RoamWidgetUtils::GetRoamPanel();
        if (editing)
            RoamWidgetUtils::SetKeyframeEditingEnabled(true);
        exposed = QTest::qWaitForWindowExposed(&host.Window());
    }

    CKeyframeManagerPage *Page() const { return panel->findChild<CKeyframeManagerPage *>(); }
    QWidget *Ruler() const { return Page()->GetTimelineWidget()->findChild<CTimeRulerWidget *>(); }
    QStandardItemModel *Model() const
    {
        return panel->findChild<CRoamSchemeManagerPage *>()->GetTreeModel();
    }
    CGanttChartRowWidget *Row(const QString &name) const
    {
        for (int i = 0; i < Model()->rowCount(); ++i) {
            auto *pItem = dynamic_cast<CRoamTreeItem *>(Model()->item(i));
            if (pItem && pItem->data(kSchemeNameRole).toString() == name)
                return pItem->GetGanttChartRowWidget();
        }
        return nullptr;
    }
    // The ruler, or the Gantt row of the scheme of that name.
    QWidget *Target(const QString &where) const
    {
        return where == QLatin1String("ruler") ? Ruler() : Row(where);
    }
    void SetZoom(float zoom) const { QVERIFY(RoamWidgetUtils::SetZoomLevel(Page(), zoom)); }

    testsupport::ScopedHostWindow host;
    mutable testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    CRoamPanel *panel = nullptr;
    bool exposed = false;
};

// The time of the ruler tick nearest content position x at the zoom level, the tick duration
// widened from float as the ruler's ticks are.
double NearestTick(int x, float zoom)
{
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    return double(std::lround(double(x) / config.tickSpacing)) * double(config.tickDuration);
}

// The text of the tool tip on screen, or an empty string (read from the label itself).
QString ShownToolTip()
{
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        auto *pLabel = qobject_cast<QLabel *>(pWidget);
        if (pLabel && pLabel->objectName() == QLatin1String("qtooltip_label")
            && pLabel->isVisible())
            return pLabel->text();
    }
    return QString();
}

void Hover(QWidget *pWidget, const QPoint &pos)
{
    QHelpEvent hover(QEvent::ToolTip, pos, pWidget->mapToGlobal(pos));
    QApplication::sendEvent(pWidget, &hover);
}

class ScopedPlaying
{
public:
    ScopedPlaying() { CPlayStatusManager::GetInstance()->SetPlaying(); }
    ~ScopedPlaying() { CPlayStatusManager::GetInstance()->SetStopped(); }
};

// The panel's buttons and fields that tell what they do while editing is on.
const char *const kToolTipped[] = {"PlayBtn",         "PauseBtn",          "StopBtn",
                                   "TimeEditTemp",    "CaptureBtn",        "SnapBtn",
                                   "AddAnimationBtn", "RemoveAnimationBtn"};

} // namespace

class TestPanelShaping : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick_data();
    void clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick();
    void pressThatTravelsTheDragDistanceMovesNoTime_data();
    void pressThatTravelsTheDragDistanceMovesNoTime();
    void clicksThatDoNotMoveTheTime_data();
    void clicksThatDoNotMoveTheTime();
    void withEditingOffClicksAndToolTipsAreAsBefore();

    void buttonsAndZoomSliderTellWhatTheyDo();
    void rowBetweenTwoMarkersTellsTheSegmentsSpeed_data();
    void rowBetweenTwoMarkersTellsTheSegmentsSpeed();

    void speedStripTellsSixtyFromAHundredByHue();
    void speedStripLegendComesAndGoesWithTheStrip();
};

void TestPanelShaping::cleanup()
{
    QToolTip::hideText();
    QTRY_COMPARE(ShownToolTip(), QString());
    CPlayStatusManager::GetInstance()->SetStopped();
    VERIFY_NO_WINDOW_LEFT();
}

void TestPanelShaping::clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick_data()
{
    QTest::addColumn<QString>("where"); // "ruler" or the scheme of the row
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("x"); // content position clicked

    QTest::newRow("ruler, a quarter tick past a tick") << "ruler" << 1.0f << 100;
    QTest::newRow("ruler, past half a tick rounds up") << "ruler" << 1.0f << 105;
    QTest::newRow("ruler at zoom 4") << "ruler" << 4.0f << 250;
    QTest::newRow("ruler at zoom 0.25") << "ruler" << 0.25f << 333;
    QTest::newRow("between two markers") << "P" << 1.0f << 300;
    QTest::newRow("after the last marker") << "P" << 1.0f << 700;
    QTest::newRow("row of a scheme that is not current") << "Q" << 2.0f << 411;
    QTest::newRow("row without keyframes") << "R" << 0.5f << 57;
}

void TestPanelShaping::clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick()
{
    QFETCH(QString, where);
    QFETCH(float, zoom);
    QFETCH(int, x);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    fixture.SetZoom(zoom);
    QWidget *pTarget = fixture.Target(where);
    QVERIFY(pTarget);
    const QString current = RoamWidgetUtils::GetCurrentSchemeName();

    QTest::mouseClick(pTarget, Qt::LeftButton, Qt::NoModifier, QPoint(x, pTarget->height() / 2));

    const double expected = NearestTick(x, zoom);
    QCOMPARE(fixture.Page()->GetCurrentTime(), expected);
    QCOMPARE(testsupport::IndicatorContentPosition(*fixture.Page()),
             RoamWidgetUtils::GetTimeLocalPosition(expected, zoom));
    QCOMPARE(fixture.Page()->findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"))->text(),
             QString::number(expected, 'f', 2));
    // Only the time: no step, and the current scheme stays.
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 0);
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), current);
}

void TestPanelShaping::pressThatTravelsTheDragDistanceMovesNoTime_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("ruler") << "ruler";
    QTest::newRow("row") << "P";
}

void TestPanelShaping::pressThatTravelsTheDragDistanceMovesNoTime()
{
    QFETCH(QString, where);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    QWidget *pTarget = fixture.Target(where);
    const QPoint from(300, pTarget->height() / 2);
    const QPoint to = from + QPoint(QApplication::startDragDistance(), 0);

    QTest::mousePress(pTarget, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, pTarget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pTarget, &move);
    QTest::mouseRelease(pTarget, Qt::LeftButton, Qt::NoModifier, to);

    QCOMPARE(fixture.Page()->GetCurrentTime(), 0.0);
}

void TestPanelShaping::clicksThatDoNotMoveTheTime_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("playing");

    QTest::newRow("right button on the ruler") << "ruler" << int(Qt::RightButton) << 0 << false;
    QTest::newRow("ctrl on a row (selecting)")
        << "P" << int(Qt::LeftButton) << int(Qt::ControlModifier) << false;
    QTest::newRow("shift on a row (selecting)")
        << "R" << int(Qt::LeftButton) << int(Qt::ShiftModifier) << false;
    QTest::newRow("ruler while playing") << "ruler" << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("row while playing") << "P" << int(Qt::LeftButton) << 0 << true;
}

void TestPanelShaping::clicksThatDoNotMoveTheTime()
{
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(bool, playing);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    std::optional<ScopedPlaying> play;
    if (playing)
        play.emplace();

    QTest::mouseClick(fixture.Target(where), Qt::MouseButton(button),
                      Qt::KeyboardModifiers(modifiers), QPoint(300, 9));

    QCOMPARE(fixture.Page()->GetCurrentTime(), 0.0);
}

void TestPanelShaping::withEditingOffClicksAndToolTipsAreAsBefore()
{
    Fixture fixture(false);
    QVERIFY(fixture.exposed);
    // On, then off again: everything editing added goes.
    RoamWidgetUtils::SetKeyframeEditingEnabled(true);
    RoamWidgetUtils::SetKeyframeEditingEnabled(false);

    QTest::mouseClick(fixture.Ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 9));
    QTest::mouseClick(fixture.Row(QStringLiteral("P")), Qt::LeftButton, Qt::NoModifier,
                      QPoint(300, 9));
    Hover(fixture.Row(QStringLiteral("P")), QPoint(200, 9));

    QCOMPARE(fixture.Page()->GetCurrentTime(), 0.0);
    QCOMPARE(ShownToolTip(), QString());
    for (const char *name : kToolTipped) {
        QWidget *pWidget = fixture.panel->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(pWidget, name);
        QVERIFY2(pWidget->toolTip().isEmpty(), name);
    }
    QVERIFY(fixture.Page()->GetPlayerWidget()->findChild<QSlider *>()->toolTip().isEmpty());
}

void TestPanelShaping::buttonsAndZoomSliderTellWhatTheyDo()
{
    Fixture fixture;
    QStringList tips;

    for (const char *name : kToolTipped) {
        QWidget *pWidget = fixture.panel->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(pWidget, name);
        QVERIFY2(!pWidget->toolTip().isEmpty(), name);
        tips.append(pWidget->toolTip());
    }
    tips.append(fixture.Page()->GetPlayerWidget()->findChild<QSlider *>()->toolTip());

    QCOMPARE(fixture.panel->findChild<QWidget *>(QStringLiteral("PlayBtn"))->toolTip(),
             QStringLiteral("Play"));
    QVERIFY(tips.last().contains(QStringLiteral("Ctrl+wheel")));
    tips.removeDuplicates();
    QCOMPARE(tips.size(), int(std::size(kToolTipped)) + 1);
}

void TestPanelShaping::rowBetweenTwoMarkersTellsTheSegmentsSpeed_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<double>("time"); // where the pointer rests
    QTest::addColumn<QString>("expected");

    QTest::newRow("first segment") << 1.0f << 3.0 << "120.0 m \u00b7 4.60 s \u00b7 93.9 km/h";
    QTest::newRow("second segment, zoomed in")
        << 2.0f << 6.0 << "50.0 m \u00b7 2.00 s \u00b7 90.0 km/h";
    QTest::newRow("before the first keyframe") << 1.0f << 0.5 << "";
    QTest::newRow("after the last keyframe") << 1.0f << 9.0 << "";
}

void TestPanelShaping::rowBetweenTwoMarkersTellsTheSegmentsSpeed()
{
    QFETCH(float, zoom);
    QFETCH(double, time);
    QFETCH(QString, expected);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    fixture.SetZoom(zoom);
    CGanttChartRowWidget *pRow = fixture.Row(QStringLiteral("P"));

    Hover(pRow, QPoint(RoamWidgetUtils::GetTimeLocalPosition(time, zoom), 9));

    if (expected.isEmpty())
        QCOMPARE(ShownToolTip(), QString());
    else
        QTRY_COMPARE(ShownToolTip(), expected);
}

void TestPanelShaping::speedStripTellsSixtyFromAHundredByHue()
{
    Fixture fixture(true, SixtyThenHundred);
    QVERIFY(fixture.exposed);
    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(true));
    CGanttChartRowWidget *pRow = fixture.Row(QStringLiteral("S"));

    const QImage image = fixture.Page()->GetGanttChartWidget()->grab(pRow->geometry()).toImage();
    const QColor sixty = image.pixelColor(RoamWidgetUtils::GetTimeLocalPosition(5.0, 1.0f), 4);
    const QColor hundred = image.pixelColor(RoamWidgetUtils::GetTimeLocalPosition(15.0, 1.0f), 4);
    RoamWidgetUtils::SetSpeedStripShown(false);

    // Over white each keeps its hue; a quarter of the colour wheel at least between them.
    const double difference = std::fabs(sixty.hueF() - hundred.hueF()) * 360.0;
    QVERIFY2(std::min(difference, 360.0 - difference) >= 60.0,
             qPrintable(
                 QStringLiteral("%1 and %2 differ by %3 degrees of hue")
                     .arg(testsupport::DescribeColour(sixty), testsupport::DescribeColour(hundred))
                     .arg(difference)));
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(5.0, 1.0f), 4,
                      testsupport::Over(SpeedStripColour(60.0 / 3.6), Qt::white));
}

void TestPanelShaping::speedStripLegendComesAndGoesWithTheStrip()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    CKeyframeToolsWidget *pTools = fixture.Page()->GetKeyframeToolsWidget();
    QCOMPARE(pTools->layout()->count(), 2);
    QVERIFY(!pTools->findChild<CSpeedStripLegend *>());

    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(true));
    auto *pLegend = pTools->findChild<CSpeedStripLegend *>();
    QVERIFY(pLegend);
    QTRY_VERIFY(pLegend->isVisible());
    QVERIFY(!pLegend->geometry().intersects(
        pTools->findChild<QWidget *>(QStringLiteral("SnapBtn"))->geometry()));
    QVERIFY(pLegend->width() >= pLegend->sizeHint().width());
    const QImage image = pLegend->grab().toImage();
    const QRect ramp = pLegend->RampRect();
    for (const auto &stop : SpeedStripLegend()) {
        VERIFY_PIXEL_NEAR(image, pLegend->RampPosition(stop.first), ramp.center().y(),
                          testsupport::Over(stop.second, Qt::white));
    }

    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(false));
    QTRY_VERIFY(!pTools->findChild<CSpeedStripLegend *>());
    QCOMPARE(pTools->layout()->count(), 2);
}

QTEST_MAIN(TestPanelShaping)
#include "tst_panelshaping.moc"

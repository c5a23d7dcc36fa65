/*
 * Checks the conversion of time and zoom to a content x, with Qt Test running timeToPosition once
 * per row from timeToPosition_data.
 */
#include "RoamWidgetUtils.h"

#include <QtTest>

using quilo::RoamWidgetUtils;

class TestTimeScale : public QObject
{
    Q_OBJECT

private slots:
    void timeToPosition_data();
    void timeToPosition();
};

void TestTimeScale::timeToPosition_data()
{
    // Names and types here must match the QFETCH calls, which look columns up at run time.
    QTest::addColumn<double>("time");  // seconds
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("position"); // expected content x

    QTest::newRow("one second at zoom 1") << 1.0 << 1.0f << 80;
    // At the first row's 80 per second, -0.3 gives -24.
    QTest::newRow("negative time rounds away from zero") << -0.3 << 1.0f << -24;
}

void TestTimeScale::timeToPosition()
{
    QFETCH(double, time);
    QFETCH(float, zoom);
    QFETCH(int, position);
    QCOMPARE(RoamWidgetUtils::GetTimeLocalPosition(time, zoom), position);
}

QTEST_MAIN(TestTimeScale)
#include "tst_timescale.moc"

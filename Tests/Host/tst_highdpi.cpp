// SPDX-License-Identifier: BSD-3-Clause
// The host on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2, set by the build).
#include "HostWindow.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "Startup.h"
#include "TestSupportWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

// Shows a real host window with its roam panel and compares what two player buttons paint with the
// image files in the resources. The first test confirms the device pixel ratio of 2 that the
// second one needs; the data rows then name a button and its image.
class TestHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void screenHasDevicePixelRatioTwo();
    void toolButtonsShowTheirDoubleSizeImages_data();
    void toolButtonsShowTheirDoubleSizeImages();
};

void TestHighDpi::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestHighDpi::screenHasDevicePixelRatioTwo()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestHighDpi::toolButtonsShowTheirDoubleSizeImages_data()
{
    QTest::addColumn<QString>("button"); // object name in the panel
    QTest::addColumn<QString>("image");  // its icon's resource, without @2x

    QTest::newRow("play") << QStringLiteral("PlayBtn") << QStringLiteral(":/Resource/player/play");
    QTest::newRow("stop") << QStringLiteral("StopBtn") << QStringLiteral(":/Resource/player/stop");
}

void TestHighDpi::toolButtonsShowTheirDoubleSizeImages()
{
    QFETCH(QString, button);
    QFETCH(QString, image);
    HostWindow window(QStringLiteral("/nonexistent/schemes.json"));
    QVERIFY(window.ShowRoamPanel());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pButton = quilo::RoamWidgetUtils::GetRoamPanel()->findChild<QPushButton *>(button);
    QVERIFY(pButton);

    // The icon picks its image by the pixel ratio of the window passed in, and windowHandle() is
    // null until the native window exists, so the window is shown first.
    const QPixmap pixmap = pButton->icon().pixmap(window.windowHandle(), pButton->iconSize());
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    // One format for both sides, since images of unlike formats compare as different.
    const QImage shown = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage doubleSize = QImage(image + QStringLiteral("@2x.png"))
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage single =
        QImage(image + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), doubleSize.size());
    QVERIFY2(shown == doubleSize, "the icon is not the @2x image");
    // Rules out an @2x file that is just the single one enlarged, with which the check above would
    // prove nothing.
    QVERIFY(shown != single.scaled(doubleSize.size()));
}

int main(int argc, char *argv[])
{
    // Before the QApplication, which reads Qt's high-DPI attributes as it is built.
    roamhost::EnableHighDpi();
    QApplication app(argc, argv);
    TestHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"

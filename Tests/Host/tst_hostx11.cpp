// SPDX-License-Identifier: BSD-3-Clause
// The host on a real X server: Xvfb, the xcb platform, a window manager-free display.
#include "TestSupportWindows.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kStartTimeout = 20000; // ms
constexpr int kRunTimeout = 60000;   // ms
} // namespace

class TestHostX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void hostShowsItsWindowOnAnXServerAndPhotographsIt();

private:
    QProcess m_server;
    QString m_display;
};

void TestHostX11::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestHostX11::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        // CI installs it (build.sh); only a developer's machine may lack it.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("Xvfb is not installed, and CI must run this test");
        QSKIP("Xvfb is not installed");
    }
    // -displayfd 1: the server picks a free display and writes its number to stdout.
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(m_server.waitForStarted(kStartTimeout), qPrintable(m_server.errorString()));
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < kStartTimeout
           && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    QVERIFY2(number.contains('\n'),
             qPrintable(QString::fromLocal8Bit(m_server.readAllStandardError())));
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

void TestHostX11::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
}

void TestHostX11::hostShowsItsWindowOnAnXServerAndPhotographsIt()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("x11.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The host paints with QPainter only; without GLX no Mesa driver is loaded (nor leaks).
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // The host's settings stay in the test's folder.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(
        QStringLiteral(ROAM_HOST_EXECUTABLE),
        {QStringLiteral("--screenshot"), picture, QStringLiteral("--time"), QStringLiteral("12")});
    QVERIFY(host.waitForFinished(kRunTimeout));
    const QString output = QString::fromLocal8Bit(host.readAll());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
    const QImage image(picture);
    QVERIFY2(!image.isNull(), qPrintable(output));
    QVERIFY2(image.width() >= 800 && image.height() >= 600,
             qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    // A real picture: sky at the top of the view, and more than a handful of colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
}

QTEST_GUILESS_MAIN(TestHostX11)
#include "tst_hostx11.moc"

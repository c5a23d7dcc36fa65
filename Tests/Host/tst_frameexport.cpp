#include "Document/FileSizeLimit.h"
#include "Export/FrameExport.h"
#include "TestSupportWindows.h"

#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using roamhost::ExportFrames;
using roamhost::ExportSettings;

namespace {

// A frame whose colour tells its time: red = 10 x time.
QImage TimeFrame(double time, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(qBound(0, int(std::lround(time * 10)), 255), 0, 0));
    return image;
}

} // namespace

class TestFrameExport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void frameCountCoversTheDuration_data();
    void frameCountCoversTheDuration();
    void framesAreNumberedFromZero();
    void oneSecondAtTenFramesPerSecondGivesTenFramesFromTimeZero();
    void cancelStopsAndLeavesOnlyWholeFrames();
    void aFolderThatCannotBeMadeIsAnError();
    void sizeAndRateOutsideTheirBoundsAreRefused_data();
    void sizeAndRateOutsideTheirBoundsAreRefused();
    void aWriteFailureNamesItsCause();
    void videoNeedsFfmpegOnlyWhenItIsThere();
};

void TestFrameExport::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestFrameExport::frameCountCoversTheDuration_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("frames");

    QTest::newRow("one second at ten") << 1.0 << 10 << 10;
    QTest::newRow("the main line at 25") << 36.0 << 25 << 900;
    QTest::newRow("a fraction of a frame rounds") << 1.04 << 10 << 10;
    QTest::newRow("no duration still gives a frame") << 0.0 << 25 << 1;
    QTest::newRow("no frame rate gives a frame") << 5.0 << 0 << 1;
}

void TestFrameExport::frameCountCoversTheDuration()
{
    QFETCH(double, duration);
    QFETCH(int, fps);
    QFETCH(int, frames);
    QCOMPARE(roamhost::FrameCount(duration, fps), frames);
}

void TestFrameExport::framesAreNumberedFromZero()
{
    QCOMPARE(roamhost::FrameFileName(0), QStringLiteral("frame-00000.png"));
    QCOMPARE(roamhost::FrameFileName(123), QStringLiteral("frame-00123.png"));
}

void TestFrameExport::oneSecondAtTenFramesPerSecondGivesTenFramesFromTimeZero()
{
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.filePath(QStringLiteral("frames"));
    settings.framesPerSecond = 10;
    settings.size = QSize(32, 18);
    QList<int> progress;
    const roamhost::ExportResult result =
        ExportFrames(settings, 1.0, TimeFrame, [&progress](int done, int total) {
            progress << done;
            return total == 10;
        });
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.framesWritten, 10);
    QVERIFY(!result.cancelled);
    QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const QStringList files = QDir(settings.directory).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(files.at(i), roamhost::FrameFileName(i));
        const QImage frame(QDir(settings.directory).filePath(files.at(i)));
        QCOMPARE(frame.size(), settings.size);
        QCOMPARE(frame.pixelColor(0, 0).red(), i); // frame i shows time i / 10
    }
}

void TestFrameExport::cancelStopsAndLeavesOnlyWholeFrames()
{
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.framesPerSecond = 10;
    settings.size = QSize(16, 16);
    const roamhost::ExportResult result =
        ExportFrames(settings, 5.0, TimeFrame, [](int done, int) { return done < 3; });
    QVERIFY(result.cancelled);
    QCOMPARE(result.framesWritten, 3);
    // Only the three complete frames: no temporary or partial file beside them.
    const QStringList files =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QCOMPARE(files,
             (QStringList{QStringLiteral("frame-00000.png"), QStringLiteral("frame-00001.png"),
                          QStringLiteral("frame-00002.png")}));
    for (const QString &file : files)
        QVERIFY(!QImage(QDir(dir.path()).filePath(file)).isNull());
}

void TestFrameExport::aFolderThatCannotBeMadeIsAnError()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ExportSettings settings;
    settings.directory = blocker + QStringLiteral("/frames");
    const roamhost::ExportResult result = ExportFrames(settings, 1.0, TimeFrame, {});
    QCOMPARE(result.framesWritten, 0);
    QVERIFY(result.error.contains(QStringLiteral("Cannot create the folder")));
}

void TestFrameExport::sizeAndRateOutsideTheirBoundsAreRefused_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("framesPerSecond");
    QTest::addColumn<bool>("taken");

    QTest::newRow("16 px a side") << QSize(16, 16) << 25 << true;
    QTest::newRow("15 px wide") << QSize(15, 16) << 25 << false;
    QTest::newRow("15 px high") << QSize(16, 15) << 25 << false;
    QTest::newRow("8193 px wide") << QSize(8193, 16) << 25 << false;
    QTest::newRow("8193 px high") << QSize(16, 8193) << 25 << false;
    QTest::newRow("1 frame per second") << QSize(16, 16) << 1 << true;
    QTest::newRow("240 frames per second") << QSize(16, 16) << 240 << true;
    QTest::newRow("no frames per second") << QSize(16, 16) << 0 << false;
    QTest::newRow("241 frames per second") << QSize(16, 16) << 241 << false;
}

void TestFrameExport::sizeAndRateOutsideTheirBoundsAreRefused()
{
    QFETCH(QSize, size);
    QFETCH(int, framesPerSecond);
    QFETCH(bool, taken);

    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.size = size;
    settings.framesPerSecond = framesPerSecond;
    // A duration of one frame, so that the highest rate still writes one.
    const roamhost::ExportResult result =
        ExportFrames(settings, 0.5 / framesPerSecond, TimeFrame, {});
    if (taken) {
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.framesWritten, 1);
        return;
    }
    QCOMPARE(result.error, QStringLiteral("Frames must be 16 to 8192 pixels a side at 1 to 240 "
                                          "frames per second"));
    QCOMPARE(result.framesWritten, 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestFrameExport::aWriteFailureNamesItsCause()
{
    // Under a file-size limit smaller than a frame, the write fails with EFBIG, as a full
    // disk fails with ENOSPC: the error says so, never "Unknown error".
    roamhost::IgnoreFileSizeSignal();
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.size = QSize(256, 256);
    // Noise, so that the PNG cannot be small.
    const auto noise = [](double, const QSize &size) {
        QImage image(size, QImage::Format_RGB32);
        quint32 state = 12345;
        for (int y = 0; y < size.height(); ++y) {
            auto *pLine = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                pLine[x] = state | 0xff000000u;
            }
        }
        return image;
    };
    rlimit limit = previous;
    limit.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const roamhost::ExportResult result = ExportFrames(settings, 1.0, noise, {});
    setrlimit(RLIMIT_FSIZE, &previous);
    QCOMPARE(result.framesWritten, 0);
    QVERIFY2(result.error.endsWith(QStringLiteral(": File too large")), qPrintable(result.error));
    QVERIFY2(result.error.contains(roamhost::FrameFileName(0)), qPrintable(result.error));
    // Nothing under a frame's name, nothing half written left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestFrameExport::videoNeedsFfmpegOnlyWhenItIsThere()
{
    const QString ffmpeg = roamhost::FindFfmpeg();
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed; the export makes frames only");
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.framesPerSecond = 10;
    settings.size = QSize(32, 18);
    QVERIFY(ExportFrames(settings, 1.0, TimeFrame, {}).error.isEmpty());
    QString video;
    QString error;
    QVERIFY2(roamhost::EncodeVideo(ffmpeg, settings, &video, &error), qPrintable(error));
    QVERIFY(QFileInfo(video).size() > 0);
}

QTEST_MAIN(TestFrameExport)
#include "tst_frameexport.moc"

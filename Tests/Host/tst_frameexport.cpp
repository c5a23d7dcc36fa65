// SPDX-License-Identifier: BSD-3-Clause
#include "Document/FileSizeLimit.h"
#include "Export/FrameExport.h"
#include "TestSupportWindows.h"
#include "TestVideo.h"

#include <sys/resource.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using roamhost::ExportFrames;
using roamhost::ExportSettings;

namespace {

// A frame whose colour tells its time: red = 10 x time.
QImage TimeFrame(double time, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // Rounding absorbs floating-point error that a plain cast would turn into the value below. At
    // ten frames a second, neighbouring frames differ by exactly one in red, so a test can read a
    // frame's time back from its file. The clamp keeps the colour valid, and times past 25.5 all
    // look alike.
    image.fill(QColor(qBound(0, int(std::lround(time * 10)), 255), 0, 0));
    return image;
}

// Skips the test where ffmpeg is not installed.
#define REQUIRE_FFMPEG()                                                                           \
    do {                                                                                           \
        if (roamhost::FindFfmpeg().isEmpty()                                                       \
            || QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())                \
            QSKIP("ffmpeg is not installed; the export makes frames only");                        \
    } while (false)

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after. Tests that write files do so in their own QTemporaryDir, so no files
// pass from one to the next. TimeFrame stands in for the renderer in most exports. Tests that
// encode video skip themselves when ffmpeg or ffprobe is missing.
class TestFrameExport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void frameCountCoversTheDuration_data();
    void frameCountCoversTheDuration();
    void frameTimesRunFromInToOutWithTheEndPose_data();
    void frameTimesRunFromInToOutWithTheEndPose();
    void framesAreNumberedFromZero();
    void oneSecondAtTenFramesPerSecondGivesElevenFramesFromTimeZeroToOne();
    void rangeOfTheExportPicksItsFrames();
    void cancelStopsAndLeavesOnlyWholeFrames();
    void aFolderThatCannotBeMadeIsAnError();
    void sizeAndRateOutsideTheirBoundsAreRefused_data();
    void sizeAndRateOutsideTheirBoundsAreRefused();
    void aWriteFailureNamesItsCause();
    void framesOfAnEarlierExportAreFoundAndRemoved();
    void twoSecondsAtTwentyFiveDecodeToFiftyFramesOfTheSize();
    void videoComesThroughThePipeWithoutFrameFiles();
    void oddSizeIsPaddedAndSaidSo();
    void cancelledVideoLeavesNoFile();
    void videoWithoutFfmpegIsRefusedWithWhatIsMissing();
    void exportFrameIsTheExportsAspectAsHighAsTheView_data();
    void exportFrameIsTheExportsAspectAsHighAsTheView();
};

// Qt Test calls this after every test function and every data row, also when one has failed, so a
// window left open is reported against the test that left it.
void TestFrameExport::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestFrameExport::frameCountCoversTheDuration_data()
{
    // Values in a row are matched to columns by order and type, while QFETCH finds them by name. A
    // renamed or moved column has to change in all three places.
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("frames");

    // 1.0 x 10 makes ten steps, and the frame at the end makes eleven.
    QTest::newRow("one second at ten: ten steps and the end") << 1.0 << 10 << 11;
    QTest::newRow("the main line at 25") << 36.0 << 25 << 901;
    // 10.4 steps: eleven frames from 0 to 1.0, then a twelfth at 1.04 so that the end pose is not
    // lost.
    QTest::newRow("a fraction of a frame adds the end") << 1.04 << 10 << 12;
    // Rounding up without a tolerance would give twelve frames here, the last two at practically
    // the same time.
    QTest::newRow("a hair over a frame is that frame") << 1.0 + 1e-12 << 10 << 11;
    QTest::newRow("no duration still gives a frame") << 0.0 << 25 << 1;
    // The count itself has to cope with a rate of zero, although ExportFrames refuses such a rate.
    QTest::newRow("no frame rate gives a frame") << 5.0 << 0 << 1;
}

void TestFrameExport::frameCountCoversTheDuration()
{
    QFETCH(double, duration);
    QFETCH(int, fps);
    QFETCH(int, frames);
    QCOMPARE(roamhost::FrameCount(duration, fps), frames);
}

void TestFrameExport::frameTimesRunFromInToOutWithTheEndPose_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QList<double>>("times");

    QTest::newRow("a second at 4") << 0.0 << 1.0 << 4 << QList<double>{0, 0.25, 0.5, 0.75, 1.0};
    // 4.5 lies on the frame grid, three steps of 0.5 after 3.0, so the end must not appear twice.
    QTest::newRow("a range at 2") << 3.0 << 4.5 << 2 << QList<double>{3.0, 3.5, 4.0, 4.5};
    // The grid of 0.2 reaches 1.6, and the next step would pass the end. The last frame is 1.7
    // itself, only 0.1 after the one before.
    QTest::newRow("an end between frames")
        << 1.0 << 1.7 << 5 << QList<double>{1.0, 1.2, 1.4, 1.6, 1.7};
    QTest::newRow("an empty range is its pose") << 2.5 << 2.5 << 25 << QList<double>{2.5};
}

void TestFrameExport::frameTimesRunFromInToOutWithTheEndPose()
{
    QFETCH(double, in);
    QFETCH(double, out);
    QFETCH(int, fps);
    QFETCH(QList<double>, times);
    const std::vector<double> got = roamhost::FrameTimes(in, out, fps);
    // A failed QCOMPARE returns from the function, so the indexing below stays within bounds. As
    // each row lists at least one time, back() has an element too.
    QCOMPARE(int(got.size()), times.size());
    for (int i = 0; i < times.size(); ++i)
        QVERIFY2(qAbs(got[size_t(i)] - times.at(i)) < 1e-12,
                 qPrintable(QStringLiteral("frame %1 at %2, not %3")
                                .arg(i)
                                .arg(got[size_t(i)])
                                .arg(times.at(i))));
    QCOMPARE(got.back(), out);
}

void TestFrameExport::framesAreNumberedFromZero()
{
    // Padding to five digits makes name order equal frame order up to frame 99999. The tests that
    // sort a folder by name rely on it.
    QCOMPARE(roamhost::FrameFileName(0), QStringLiteral("frame-00000.png"));
    QCOMPARE(roamhost::FrameFileName(123), QStringLiteral("frame-00123.png"));
}

void TestFrameExport::oneSecondAtTenFramesPerSecondGivesElevenFramesFromTimeZeroToOne()
{
    QTemporaryDir dir;
    ExportSettings settings;
    // Only the parent exists at this point, so the export has to create the folder itself.
    settings.directory = dir.filePath(QStringLiteral("frames"));
    settings.framesPerSecond = 10;
    settings.size = QSize(32, 18);
    QList<int> progress;
    const roamhost::ExportResult result =
        ExportFrames(settings, 1.0, TimeFrame, [&progress](int done, int total) {
            // The callback runs once after each frame, and returning false cancels the export.
            // Returning the comparison therefore checks the total as well: a wrong one would stop
            // the run and fail the checks below.
            progress << done;
            return total == 11;
        });
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.framesWritten, 11);
    QVERIFY(!result.cancelled);
    // The extra parentheses keep the preprocessor from splitting the list at its commas into
    // several macro arguments.
    QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const QStringList files = QDir(settings.directory).entryList(QDir::Files, QDir::Name);
    // An exact count also shows that nothing else was left in the folder.
    QCOMPARE(files.size(), 11);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(files.at(i), roamhost::FrameFileName(i));
        const QImage frame(QDir(settings.directory).filePath(files.at(i)));
        QCOMPARE(frame.size(), settings.size);
        QCOMPARE(frame.pixelColor(0, 0).red(), i); // frame i shows time i / 10
    }
}

void TestFrameExport::rangeOfTheExportPicksItsFrames()
{
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.framesPerSecond = 10;
    settings.size = QSize(16, 16);
    settings.writeVideo = false;
    settings.in = 0.5;
    settings.out = 2.0; // past the end: the end
    // An empty progress function is allowed, and the export then runs to its end.
    const roamhost::ExportResult result = ExportFrames(settings, 1.2, TimeFrame, {});
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // Seven steps of 0.1 and the first frame. Without the cut at 1.2 the range would run to 2.0
    // and give sixteen frames, and frame 7 would still show 1.2, so only the count tells the two
    // apart.
    QCOMPARE(result.framesWritten, 8); // 0.5 .. 1.1, then 1.2
    const QDir frames(dir.path());
    // File numbers count from the start of the range, not of the timeline: frame 0 shows time 0.5.
    QCOMPARE(QImage(frames.filePath(roamhost::FrameFileName(0))).pixelColor(0, 0).red(), 5);
    QCOMPARE(QImage(frames.filePath(roamhost::FrameFileName(7))).pixelColor(0, 0).red(), 12);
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
    // The callback refuses after the third frame, which is already on disk, so three of the 51
    // frames are kept and counted.
    QVERIFY(result.cancelled);
    QCOMPARE(result.framesWritten, 3);
    // Only the three complete frames: no temporary or partial file beside them.
    const QStringList files =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Qt leaves dot files out of a listing unless QDir::Hidden is given, and a temporary file
    // could well have such a name.
    QCOMPARE(files,
             (QStringList{QStringLiteral("frame-00000.png"), QStringLiteral("frame-00001.png"),
                          QStringLiteral("frame-00002.png")}));
    // The listing proves only the names; loading shows that each file decodes as an image.
    for (const QString &file : files)
        QVERIFY(!QImage(QDir(dir.path()).filePath(file)).isNull());
}

void TestFrameExport::aFolderThatCannotBeMadeIsAnError()
{
    QTemporaryDir dir;
    // A plain file where a parent folder is needed makes creation fail whatever rights the user
    // has, even for root.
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

    // Each refused row breaks a single bound and keeps the other values valid, so a failing row
    // points to one check.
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
    // No duration: one frame, the pose at the start.
    const roamhost::ExportResult result = ExportFrames(settings, 0.0, TimeFrame, {});
    if (taken) {
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.framesWritten, 1);
        return;
    }
    // The whole message is compared, and it spells out the bounds, so changing a limit means
    // changing this text as well.
    QCOMPARE(result.error, QStringLiteral("Frames must be 16 to 8192 pixels a side at 1 to 240 "
                                          "frames per second"));
    QCOMPARE(result.framesWritten, 0);
    // The refusal has to come before the first file is written.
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
        // A fixed seed gives the same picture on each run, and the unsigned arithmetic wraps by
        // definition. The 256 x 256 pixels hold 196608 bytes of colour, far above the 4096 allowed
        // even after compression.
        quint32 state = 12345;
        for (int y = 0; y < size.height(); ++y) {
            auto *pLine = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                // Format_RGB32 expects the alpha byte to be 0xff.
                pLine[x] = state | 0xff000000u;
            }
        }
        return image;
    };
    rlimit limit = previous;
    // Only the soft limit is lowered. A process without privileges may raise it again up to the
    // hard limit, but could not raise a lowered hard limit.
    limit.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const roamhost::ExportResult result = ExportFrames(settings, 1.0, noise, {});
    // The limit holds for the whole process, so it is restored before any check. A failing check
    // returns at once and would leave later tests, and the test log, under it.
    setrlimit(RLIMIT_FSIZE, &previous);
    QCOMPARE(result.framesWritten, 0);
    // This is the system's text for EFBIG.
    QVERIFY2(result.error.endsWith(QStringLiteral(": File too large")), qPrintable(result.error));
    QVERIFY2(result.error.contains(roamhost::FrameFileName(0)), qPrintable(result.error));
    // Nothing under a frame's name, nothing half written left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestFrameExport::framesOfAnEarlierExportAreFoundAndRemoved()
{
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.framesPerSecond = 10;
    settings.size = QSize(16, 16);
    settings.writeVideo = false;
    QVERIFY(ExportFrames(settings, 0.3, TimeFrame, {}).error.isEmpty());
    // The name shares prefix and extension with a frame but has no number, so matching on
    // "frame-*.png" alone would wrongly take it.
    QFile other(dir.filePath(QStringLiteral("frame-notes.png")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QCOMPARE(roamhost::FramesIn(dir.path()),
             (QStringList{roamhost::FrameFileName(0), roamhost::FrameFileName(1),
                          roamhost::FrameFileName(2), roamhost::FrameFileName(3)}));
    QString error;
    QVERIFY2(roamhost::RemoveFrames(dir.path(), &error), qPrintable(error));
    QVERIFY(roamhost::FramesIn(dir.path()).isEmpty());
    QVERIFY(other.exists()); // not a frame of ours
}

void TestFrameExport::twoSecondsAtTwentyFiveDecodeToFiftyFramesOfTheSize()
{
    // QSKIP returns from the function it stands in, which is why the check is a macro and has to
    // be used directly in the test.
    REQUIRE_FFMPEG();
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("two seconds.mp4"));
    // The encoder is driven directly here: Start, one Write per image, then Finish. No end pose is
    // added, so two seconds at 25 are 50 frames, where ExportFrames would make 51.
    roamhost::VideoEncoder encoder;
    QVERIFY2(encoder.Start(roamhost::FindFfmpeg(), video, QSize(64, 36), 25,
                           roamhost::VideoQuality::Good),
             qPrintable(encoder.Error()));
    for (int i = 0; i < 50; ++i)
        QVERIFY2(encoder.Write(TimeFrame(i / 25.0, QSize(64, 36))), qPrintable(encoder.Error()));
    QVERIFY2(encoder.Finish(), qPrintable(encoder.Error()));
    QCOMPARE(testsupport::ProbeVideo(video), QStringLiteral("50 64x36"));
    // After Finish the video stands under its final name only.
    QVERIFY(!QFileInfo::exists(encoder.TemporaryFile()));
}

void TestFrameExport::videoComesThroughThePipeWithoutFrameFiles()
{
    REQUIRE_FFMPEG();
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.framesPerSecond = 10;
    settings.size = QSize(32, 18);
    settings.writeFrames = false;
    const roamhost::ExportResult result =
        ExportFrames(settings, 1.0, TimeFrame, {}, roamhost::FindFfmpeg());
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.videoFile, dir.filePath(QStringLiteral("flythrough.mp4")));
    // Both sides are even, so there is no padding to report.
    QVERIFY(result.note.isEmpty());
    QCOMPARE(testsupport::ProbeVideo(result.videoFile), QStringLiteral("11 32x18"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("flythrough.mp4")});
}

void TestFrameExport::oddSizeIsPaddedAndSaidSo()
{
    REQUIRE_FFMPEG();
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.framesPerSecond = 5;
    settings.size = QSize(33, 17);
    settings.writeFrames = false;
    const roamhost::ExportResult result =
        ExportFrames(settings, 0.4, TimeFrame, {}, roamhost::FindFfmpeg());
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // 0.4 x 5 makes two steps and so three frames. Each odd side grows by one pixel, 33 to 34 and
    // 17 to 18.
    QCOMPARE(testsupport::ProbeVideo(result.videoFile), QStringLiteral("3 34x18"));
    QVERIFY2(result.note.contains(QStringLiteral("34×18")), qPrintable(result.note));
    QCOMPARE(roamhost::VideoSize(QSize(33, 17)), QSize(34, 18));
}

void TestFrameExport::cancelledVideoLeavesNoFile()
{
    REQUIRE_FFMPEG();
    QTemporaryDir dir;
    // This is the name the export gives its own video, so a careless export would overwrite or
    // delete the file.
    const QString earlier = dir.filePath(QStringLiteral("flythrough.mp4"));
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("an earlier video");
    file.close();
    ExportSettings settings;
    settings.directory = dir.path();
    settings.framesPerSecond = 10;
    settings.size = QSize(32, 18);
    settings.writeFrames = false;
    const roamhost::ExportResult result = ExportFrames(
        settings, 5.0, TimeFrame, [](int done, int) { return done < 4; }, roamhost::FindFfmpeg());
    QVERIFY(result.cancelled);
    // The result speaks of this run alone, even though a file of that name exists.
    QVERIFY(result.videoFile.isEmpty());
    // Only the earlier video, as it was: nothing partial beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("flythrough.mp4")});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("an earlier video"));
}

void TestFrameExport::videoWithoutFfmpegIsRefusedWithWhatIsMissing()
{
    QTemporaryDir dir;
    ExportSettings settings;
    settings.directory = dir.path();
    settings.writeFrames = false;
    // With frames switched off the video is the only output asked for, so a missing ffmpeg is an
    // error and not just a note.
    const roamhost::ExportResult result = ExportFrames(settings, 1.0, TimeFrame, {}, QString());
    QCOMPARE(result.error, roamhost::MissingFfmpegText());
    // This keeps the comparison above from passing on two empty texts.
    QVERIFY(result.error.contains(QStringLiteral("ffmpeg")));
    QCOMPARE(result.framesWritten, 0);
}

void TestFrameExport::exportFrameIsTheExportsAspectAsHighAsTheView_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("exported");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("safe");

    // 500 x 1920 / 1080 is 888.9, rounded to 889, and centring leaves (1350 - 889) / 2, cut to
    // 230. The safe area is a tenth in from each side: 89 across and 50 down, leaving 711 x 400.
    QTest::newRow("16:9 in a wide view") << QSize(1350, 500) << QSize(1920, 1080)
                                         << QRect(230, 0, 889, 500) << QRect(319, 50, 711, 400);
    QTest::newRow("the same aspect fills it")
        << QSize(1280, 720) << QSize(1920, 1080) << QRect(0, 0, 1280, 720)
        << QRect(128, 72, 1024, 576);
    QTest::newRow("square in a wide view") << QSize(400, 200) << QSize(100, 100)
                                           << QRect(100, 0, 200, 200) << QRect(120, 20, 160, 160);
}

void TestFrameExport::exportFrameIsTheExportsAspectAsHighAsTheView()
{
    QFETCH(QSize, view);
    QFETCH(QSize, exported);
    QFETCH(QRect, frame);
    QFETCH(QRect, safe);
    QCOMPARE(roamhost::ExportFrameRect(view, exported), frame);
    // The safe area is computed from the expected frame, so its result does not depend on
    // ExportFrameRect.
    QCOMPARE(roamhost::TitleSafeRect(frame), safe);
}

// As the Q_OBJECT class is declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestFrameExport)
#include "tst_frameexport.moc"

// SPDX-License-Identifier: BSD-3-Clause
#include "Drive/DriveThrough.h"
#include "Scene/LandXmlReader.h"
#include "Scene/RoadProjectReader.h"
#include "TestSupportWindows.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>

// The fuzz targets' seeds, the inputs earlier runs found among them, replayed in every
// build (the sanitizer run's too): each is read, and what is taken is driven as the
// fuzz targets drive it. A refusal must give a reason; a drive must give keyframes.
class TestFuzzInputs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void inputIsReadAndDrivenOrRefusedWithAReason_data();
    void inputIsReadAndDrivenOrRefusedWithAReason();
};

void TestFuzzInputs::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestFuzzInputs::inputIsReadAndDrivenOrRefusedWithAReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("landXml");
    const QDir fuzz(QStringLiteral(ROAM_FUZZ_DIR));
    for (const auto &[folder, landXml] :
         {std::pair<const char *, bool>{"road-corpus", false}, {"landxml-corpus", true}}) {
        const QDir dir(fuzz.filePath(QLatin1String(folder)));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!names.isEmpty(), folder);
        for (const QString &name : names) {
            QTest::addRow("%s/%s", folder, qPrintable(name.left(12)))
                << dir.filePath(name) << landXml;
        }
    }
}

void TestFuzzInputs::inputIsReadAndDrivenOrRefusedWithAReason()
{
    QFETCH(QString, path);
    QFETCH(bool, landXml);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    scene::RoadProject project;
    QString problem;
    const bool read = landXml ? scene::ReadLandXml(bytes, project, &problem)
                              : scene::ReadRoadProject(bytes, project, &problem);
    if (!read) {
        QVERIFY(!problem.isEmpty());
        return;
    }
    // As the fuzz targets do: the first kilometre of the first two roads, both ways.
    for (size_t n = 0; n < std::min<size_t>(project.roads.size(), 2); ++n) {
        const scene::Road &road = project.roads[n];
        for (const bool reverse : {false, true}) {
            drive::DriveSettings settings;
            settings.reverse = reverse;
            settings.endChainage = std::min(scene::Length(road), 1000.0);
            const drive::DriveResult result = drive::GenerateDrive(road, settings);
            QCOMPARE(result.ok, result.problem.isEmpty());
            if (result.ok)
                QVERIFY(result.keyframes.size() >= 2);
        }
    }
}

QTEST_GUILESS_MAIN(TestFuzzInputs)
#include "tst_fuzzinputs.moc"

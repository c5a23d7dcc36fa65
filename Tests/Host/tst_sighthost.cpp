// SPDX-License-Identifier: BSD-3-Clause
#include "HostWindow.h"

#include "Sight/SightActions.h"
#include "Sight/SightCompute.h"
#include "Sight/SightProfile.h"
#include "Sight/SightReport.h"
#include "Sight/SightStandard.h"
#include "Sight/SightStandardDialog.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using testsupport::Read;

// The sample schemes and road copied into dir, the store on them installed, a window on them
// with the roam panel shown.
struct SampleWorkbench
{
    // The order matters: the samples are copied before Load() reads them, and the store is loaded
    // and installed before the window is built on its file path. Working on copies keeps the
    // example directory unchanged whatever a test writes.
    SampleWorkbench()
    {
        for (const char *name : {"sample-schemes.json", "sample-road.json"}) {
            const QString from =
                QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR")).filePath(QLatin1String(name));
            QFile::copy(from, dir.filePath(QLatin1String(name)));
        }
        store.SetFilePath(dir.filePath(QStringLiteral("sample-schemes.json")));
        store.Load();
        quilo::CRoamSchemeManager::SetInstance(&store);
        pWindow = std::make_unique<HostWindow>(store.GetFilePath());
        pWindow->ShowRoamPanel();
    }
    // The window goes first, while the store is still installed and alive. The instance pointer is
    // then cleared, because the store is a member and is destroyed right after this body.
    ~SampleWorkbench()
    {
        pWindow.reset();
        quilo::CRoamSchemeManager::SetInstance(nullptr);
    }
    // Declared first, so destroyed last: the directory, with any report saved in it, is removed
    // after the window and the store are gone.
    QTemporaryDir dir;
    quilo::CRoamSchemeManager store;
    std::unique_ptr<HostWindow> pWindow;
};

} // namespace

class tst_SightHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once at the start, and init() and cleanup() around each test
    // function.
    void initTestCase();
    void init();
    void cleanup();
    void roamMenuSavesTheReportTheCommandLineWrites();
    void profilesFollowTheRoadShownAndTheSettings();
    void reportOfASchemeOffTheRoadSaysWhy();
    void standardDialogEditsPresetHeightsAndTable();
    void standardChosenIsKeptAndComputedIn();
};

void tst_SightHost::initTestCase()
{
    // Settings of this test only, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    // A default-constructed QSettings finds its storage by these two names, so they are set before
    // init() first makes one.
    QCoreApplication::setOrganizationName(QStringLiteral("QuiloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_sighthost"));
}

void tst_SightHost::init()
{
    // Two tests store a standard. Without this, standardChosenIsKeptAndComputedIn() could start
    // with AASHTO instead of the JTG default it expects.
    QSettings().clear();
}

void tst_SightHost::cleanup()
{
    // Runs after the test function has returned, so its local workbench or dialog is already
    // destroyed, even when a failed check returned early.
    VERIFY_NO_WINDOW_LEFT();
}

void tst_SightHost::roamMenuSavesTheReportTheCommandLineWrites()
{
    SampleWorkbench workbench;
    HostWindow &window = *workbench.pWindow;
    QMenu *pRoam = window.RoamMenu();
    QVERIFY(pRoam);
    QAction *pSave = nullptr;
    // Found by object name, so a changed label fails the text comparison below and not the search.
    for (QAction *pAction : pRoam->actions()) {
        if (pAction->objectName() == QLatin1String("saveSightReportAction"))
            pSave = pAction;
    }
    QVERIFY(pSave);
    QCOMPARE(pSave->text(), QStringLiteral("Save Sight &Report…"));

    const QString file = workbench.dir.filePath(QStringLiteral("report.csv"));
    QString problem;
    // The path is passed in directly; the menu action itself is not triggered.
    QVERIFY2(window.Sight()->SaveReport(file, &problem), qPrintable(problem));
    // What the command line computes for the current scheme, row for row.
    sight::SightProfile expected;
    // The expected profile is computed apart from the window's own, from the same road, scheme and
    // keyframes. JTG is right here because init() emptied the settings.
    QVERIFY(sight::ComputeProfile(std::make_shared<const scene::RoadProject>(window.RoadProject()),
                                  window.CurrentSchemeName(), window.CurrentKeyframes(),
                                  sight::JtgStandard(), &expected, &problem));
    QCOMPARE(Read(file), sight::SightReportCsv(expected));
    // Fixes the size of the report as well, so two equally empty or cut-off reports could not
    // pass.
    QCOMPARE(Read(file).count('\n'), 968);
}

void tst_SightHost::profilesFollowTheRoadShownAndTheSettings()
{
    {
        // The scope ends the QSettings object, which writes its changes, before the window below
        // is built and picks up its standard.
        QSettings settings;
        sight::WriteStandard(settings, sight::AashtoStandard());
    }
    SampleWorkbench workbench;
    HostWindow &window = *workbench.pWindow;
    sight::SightProfiles *pProfiles = window.SightProfiles();
    QVERIFY(pProfiles);
    QCOMPARE(pProfiles->Standard(), sight::AashtoStandard());
    // The spy is connected before the request, so the signal cannot be missed.
    QSignalSpy ready(pProfiles, &sight::SightProfiles::Ready);
    pProfiles->Request(QStringLiteral("隧道入口"));
    // QTRY_COMPARE keeps the event loop running while it waits, so a result delivered later can
    // arrive.
    QTRY_COMPARE(ready.count(), 1);
    const sight::SightProfile *pProfile = pProfiles->Profile(QStringLiteral("隧道入口"));
    QVERIFY(pProfile);
    QCOMPARE(pProfile->road, QStringLiteral("主线"));
    QCOMPARE(pProfile->samples.front().required, sight::AashtoStandard().RequiredDistance(80));
    // The eye and the object in the view's local coordinates: near the origin, not hundreds of
    // metres off on the map.
    QVERIFY(pProfile->samples.front().eye.length() < 2000.0f);
    // Another road project is another revision: computed again.
    window.AttachRoadProject(workbench.dir.filePath(QStringLiteral("sample-road.json")));
    // The old profile is gone at once, before the event loop runs again, so pProfile must not be
    // used from here on.
    QVERIFY(pProfiles->Profile(QStringLiteral("隧道入口")) == nullptr);
    // The second Ready comes without a second Request() in this test: a scheme asked for once is
    // recomputed for the new road.
    QTRY_COMPARE(ready.count(), 2);
    QVERIFY(pProfiles->Profile(QStringLiteral("隧道入口")));
}

void tst_SightHost::reportOfASchemeOffTheRoadSaysWhy()
{
    SampleWorkbench workbench;
    HostWindow &window = *workbench.pWindow;
    QVERIFY(window.SetCurrentSchemeName(QStringLiteral("桥梁俯瞰")));
    const QString file = workbench.dir.filePath(QStringLiteral("report.csv"));
    QString problem;
    // A failure has three parts, checked in turn: false is returned, the reason is put in problem,
    // and no file is left behind.
    QVERIFY(!window.Sight()->SaveReport(file, &problem));
    QVERIFY2(problem.startsWith(QStringLiteral("The scheme \"桥梁俯瞰\" does not follow a road")),
             qPrintable(problem));
    QVERIFY(!QFileInfo::exists(file));
}

void tst_SightHost::standardDialogEditsPresetHeightsAndTable()
{
    sight::SightStandardDialog dialog(sight::JtgStandard());
    QCOMPARE(dialog.Standard(), sight::JtgStandard());
    auto *pPreset = dialog.findChild<QComboBox *>(QStringLiteral("presetBox"));
    auto *pTable = dialog.findChild<QTableWidget *>(QStringLiteral("distanceTable"));
    auto *pFormula = dialog.findChild<QCheckBox *>(QStringLiteral("formulaBox"));
    auto *pEye = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("eyeHeightBox"));
    // findChild() gives null for a name that is not there, so the pointers are checked before use.
    QVERIFY(pPreset && pTable && pFormula && pEye);
    QCOMPARE(pTable->rowCount(), 7);
    QVERIFY(!pFormula->isChecked());
    // Choosing a preset fills in all of it.
    pPreset->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    Q_EMIT pPreset->activated(1);
    QCOMPARE(dialog.Standard(), sight::AashtoStandard());
    QVERIFY(pFormula->isChecked());
    QVERIFY(!pTable->isEnabled());
    // Back to JTG, so the edits below start from its seven rows and an enabled table.
    pPreset->setCurrentIndex(0);
    Q_EMIT pPreset->activated(0);
    // Edited: a height, a distance, a row that is not a number (left out).
    pEye->setValue(1.1);
    pTable->item(0, 1)->setText(QStringLiteral("25"));
    // Rows 0 to 6 are filled, so 7 appends one. A new row has no items yet; setItem() supplies
    // them and the table takes ownership.
    pTable->insertRow(7);
    pTable->setItem(7, 0, new QTableWidgetItem(QStringLiteral("fast")));
    pTable->setItem(7, 1, new QTableWidgetItem(QStringLiteral("250")));
    sight::SightStandard expected = sight::JtgStandard();
    expected.eyeHeight = 1.1;
    // Cell (0, 1) of the table is the second value of the first pair. The "fast" row adds nothing
    // here, although its 250 is a valid number.
    expected.table.front().second = 25.0;
    QCOMPARE(dialog.Standard(), expected);
    // The formula instead of the table.
    pFormula->setChecked(true);
    // An empty table is how a standard says that the formula applies.
    QVERIFY(dialog.Standard().table.empty());
}

void tst_SightHost::standardChosenIsKeptAndComputedIn()
{
    SampleWorkbench workbench;
    HostWindow &window = *workbench.pWindow;
    QCOMPARE(window.SightProfiles()->Standard(), sight::JtgStandard());
    bool listed = false;
    for (QAction *pAction : window.RoamMenu()->actions())
        listed = listed || pAction->objectName() == QLatin1String("sightStandardAction");
    QVERIFY(listed);
    // One call has to reach both the profiles in use and the stored settings; the next two lines
    // check one each.
    window.Sight()->SetStandard(sight::AashtoStandard());
    QCOMPARE(window.SightProfiles()->Standard(), sight::AashtoStandard());
    // Read through a new QSettings object, as a later start would do.
    QCOMPARE(sight::ReadStandard(QSettings()), sight::AashtoStandard());
    const QString file = workbench.dir.filePath(QStringLiteral("report.csv"));
    QString problem;
    QVERIFY2(window.Sight()->SaveReport(file, &problem), qPrintable(problem));
    // AASHTO at 80 km/h: 129.01 m, twice that seen on the straight start.
    QVERIFY2(Read(file).contains("\n0.00,0.000,258.02,129.01,"), Read(file).left(200).constData());
}

QTEST_MAIN(tst_SightHost)
#include "tst_sighthost.moc"

// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupportWindows.h"

#include <QLibrary>
#include <QtTest>

// Loads the built module the way the host does: by file, resolving the entry
// functions by their undecorated names. Links none of the module's objects.
class TestAddinEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void entryFunctionsResolveByUndecoratedName();
    void entryFunctionsCanBeCalledInAnyOrder();
    void roamWidgetUtilsIsExported();
    void internalClassesStayHidden();

private:
    // A member, so that the module is loaded once and stays loaded across the tests. The file's
    // path is built in through ROAM_MODULE_FILE.
    QLibrary m_module{QStringLiteral(ROAM_MODULE_FILE)};
};

using EntryFunction = void (*)();

void TestAddinEntry::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestAddinEntry::initTestCase()
{
    // If this fails, Qt Test skips the test functions, so they may count on a loaded module.
    QVERIFY2(m_module.load(), qPrintable(m_module.errorString()));
}

void TestAddinEntry::cleanupTestCase()
{
    m_module.unload();
}

void TestAddinEntry::entryFunctionsResolveByUndecoratedName()
{
    QVERIFY(m_module.resolve("InitializeAddin"));
    QVERIFY(m_module.resolve("UnInitializeAddin"));
}

void TestAddinEntry::entryFunctionsCanBeCalledInAnyOrder()
{
    // The cast is unchecked by the compiler: EntryFunction must match the real signature, without
    // parameters or result.
    auto initialize = reinterpret_cast<EntryFunction>(m_module.resolve("InitializeAddin"));
    auto uninitialize = reinterpret_cast<EntryFunction>(m_module.resolve("UnInitializeAddin"));
    QVERIFY(initialize);
    QVERIFY(uninitialize);

    // Nothing is returned to compare. The test passes if the calls come back and cleanup() finds
    // no window.
    uninitialize(); // before any initialisation
    initialize();
    initialize();
    uninitialize();
    uninitialize();
}

void TestAddinEntry::roamWidgetUtilsIsExported()
{
#if defined(Q_CC_GNU) || defined(Q_CC_CLANG)
    // quilo::RoamWidgetUtils::GetTimeLocalPosition(double, float), Itanium-mangled.
    using TimeToPosition = int (*)(double, float);
    auto timeToPosition = reinterpret_cast<TimeToPosition>(
        m_module.resolve("_ZN5quilo15RoamWidgetUtils20GetTimeLocalPositionEdf"));
    QVERIFY(timeToPosition);
    // At zoom 1 a second is 80 pixels wide, so 2.5 s end at 200.
    QCOMPARE(timeToPosition(2.5, 1.0f), 200);
    QVERIFY(m_module.resolve("_ZN5quilo15RoamWidgetUtils13ShowRoamPanelEPN5pelta11IUiDocumentE"));
#else
    QSKIP("the exported names checked here are Itanium-mangled");
#endif
}

// When either function is renamed or its parameters change, the mangled name here has to follow,
// because a stale name does not resolve either.
void TestAddinEntry::internalClassesStayHidden()
{
#if defined(Q_CC_GNU) || defined(Q_CC_CLANG)
    // quilo::CPlayStatusManager::GetInstance()
    QVERIFY(!m_module.resolve("_ZN5quilo18CPlayStatusManager11GetInstanceEv"));
    // quilo::CRoamPanel::Initialize()
    QVERIFY(!m_module.resolve("_ZN5quilo10CRoamPanel10InitializeEv"));
#else
    QSKIP("the hidden names checked here are Itanium-mangled");
#endif
}

// This runs on a QCoreApplication, so no test here may create a widget.
QTEST_GUILESS_MAIN(TestAddinEntry)
#include "tst_addinentry.moc"

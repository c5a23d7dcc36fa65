// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupport.h"

#include <pelta/ChildCreation.h>
#include <pelta/Constants.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/DockWidget.h>
#include <pelta/MainWindowDockManager.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/MathUtils.h>
#include <pelta/OwnerPtr.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <limits>

using testsupport::PlainWidget;
using testsupport::ScopedCreationFailure;

namespace {

// Checks the platform layer from below: owning pointers, comparisons with a tolerance, debug
// warnings, checked creation of child widgets, and docks placed in a main window. Object lifetime
// is observed from outside, through counters and flags that outlive the object or through
// QPointer. Warnings are caught by a listener, by a capture object or by a Qt message handler that
// copies them into a global list. Several things are shared by the whole process, among them the
// message handler, the armed creation failures and the registered UI manager, so tests must put
// them back; cleanup() clears the armed failures after each test.
struct Base
{
    virtual ~Base() = default;
};

// Counts its destructions, so that deletion through Base can be seen.
struct Derived : Base
{
    // The counter belongs to the test and is written during destruction, so it must be declared
    // before the owner that deletes this object.
    explicit Derived(int *pDestroyed) : m_pDestroyed(pDestroyed) {}
    ~Derived() override { ++*m_pDestroyed; }
    int *m_pDestroyed;
};

enum class Relation { Equal, Less, Greater };

// The line of this file that posts the probe warning.
int g_probeLine = 0;

} // namespace

namespace probe {
void PostProbeWarning()
{
    // The macro records its own line, which is the one right after this. Nothing may be inserted
    // between the two, or both tests that compare the line number fail.
    g_probeLine = __LINE__ + 1;
    PELTA_DEBUG_WARN(L"pProbe为空");
}
} // namespace probe

namespace {

// Qt's message log as seen during one test.
struct LoggedMessage
{
    // The texts are stored as QString copies, because the message context only lends raw pointers
    // for the duration of the handler call.
    QtMsgType type;
    QString category;
    QString file;
    int line;
    QString function;
    QString text;
};
// A Qt message handler is a plain function pointer and cannot capture anything, so the log and the
// previous handler have to be globals.
QList<LoggedMessage> g_logged;
QtMessageHandler g_previousHandler = nullptr;

void RecordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_logged.append({type, QString::fromUtf8(context.category), QString::fromUtf8(context.file),
                     context.line, QString::fromUtf8(context.function), text});
    // Passing the message on keeps it visible to the handler that was active before, so recording
    // doesn't swallow it.
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// A hosted QWidget that tells how often the platform refreshed it.
class RefreshCountingWidget : public QLabel, public pelta::IWidget
{
public:
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    // Counting is all it does, which lets a test tell apart the dock calls that refresh from those
    // that don't.
    void Refresh() override { ++refreshCount; }
    int refreshCount = 0;
};

// A dock that is no DockWidget; tells when it is deleted.
class ForeignDock : public testsupport::PlainDock
{
public:
    // The flag is written in the destructor and must outlive the dock, also when a manager deletes
    // it later than the test's own code would.
    explicit ForeignDock(bool *pDeleted) : m_pDeleted(pDeleted) {}
    ~ForeignDock() override { *m_pDeleted = true; }

private:
    bool *m_pDeleted;
};

} // namespace

// Needed to use the enum as a table column. It must stand at global scope, outside the namespace,
// and before the first addColumn with this type.
Q_DECLARE_METATYPE(Relation)

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // OwnerPtr
    void ownerMovedToBaseOwnerHandsOwnershipOn();
    void ownerDeletesThroughVirtualDestructor();
    void emptyOwnerHoldsNothingAndDeletesNothing();
    void ownerAssignmentDeletesWhatItHeldBefore();
    void releasedObjectIsNotDeleted();

    // MathUtils
    void exactlyOneComparisonHolds_data();
    void exactlyOneComparisonHolds();

    // DebugMessageMgr
    void warningReachesListenersWithItsPlace();
    void warningReachesQtMessageLog();
    void captureRecordsOnlyWhileItLives();

    // Child creation
    void childWithParentIsCreated();
    void layoutIsCreatedOnItsWidget();
    void childWithoutParentIsDroppedWithWarning();
    void armedFailureHitsOnlyTheNthCreationOfThatClass();
    void armedFailureWithParentNameCountsOnlyUnderThatParent();
    void armedFailuresAreForgottenWithTheirScope();

    // Main window docks
    void uiManagerRegistersItselfWhileItLives();
    void createdDockCarriesIdAndTitle();
    void addDockWithEightAndOnePutsItVisibleAtTheBottom();
    void addDockWithUnknownAreaPutsItAtTheBottom();
    void addDockWithOptionsZeroPlacesItHidden();
    void findDockFindsOnlyPlacedLiveDocks();
    void dockOwnsItsQtWidget();
    void dockOwnsItsForeignWidget();
    void dockDeletesTheWidgetItReplaces();
    void dockShowRefreshesItsWidget();
    void dockNoMainWindowCanTakeIsKeptUntilTheManagerGoes();
};

void TestPlatform::cleanup()
{
    // Comes before the window check, so that armed failures are gone even if that check ends the
    // function early.
    pelta::ChildCreation::Reset();
    VERIFY_NO_WINDOW_LEFT();
}

void TestPlatform::ownerMovedToBaseOwnerHandsOwnershipOn()
{
    int destroyed = 0;
    // The raw pointer is kept because the first owner is empty after the move and could no longer
    // say which object it held.
    auto *pDerived = new Derived(&destroyed);
    pelta::OwnerPtr<Derived> opDerived(pDerived);
    pelta::OwnerPtr<Base> opBase(std::move(opDerived));

    QVERIFY(opDerived.IsNull());
    QVERIFY(!opDerived);
    QCOMPARE(opBase.get(), static_cast<Base *>(pDerived));
    // Still zero while the new owner is alive: the move passed on the pointer and neither copied
    // nor deleted the object.
    QCOMPARE(destroyed, 0);
}

void TestPlatform::ownerDeletesThroughVirtualDestructor()
{
    int destroyed = 0;
    {
        // MakeOwner passes its argument on to the Derived constructor. The owner then knows the
        // object only as Base, so its deletion at the end of the block reaches the counter through
        // the virtual destructor.
        pelta::OwnerPtr<Base> opBase(pelta::MakeOwner<Derived>(&destroyed));
        QCOMPARE(destroyed, 0);
    }
    QCOMPARE(destroyed, 1);
}

void TestPlatform::emptyOwnerHoldsNothingAndDeletesNothing()
{
    pelta::OwnerPtr<Base> opDefault;
    // Building from nullptr must give the same empty state as the default constructor.
    pelta::OwnerPtr<Base> opNull(nullptr);
    QVERIFY(opDefault.IsNull());
    QVERIFY(!opDefault);
    QCOMPARE(opDefault.get(), nullptr);
    QVERIFY(opNull.IsNull());

    // Moving from an empty owner is allowed and gives another empty one.
    pelta::OwnerPtr<Base> opMoved(std::move(opDefault));
    QVERIFY(opMoved.IsNull());
}

void TestPlatform::ownerAssignmentDeletesWhatItHeldBefore()
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    pelta::OwnerPtr<Base> opBase(new Derived(&firstDestroyed));
    pelta::OwnerPtr<Derived> opSecond(new Derived(&secondDestroyed));
    Derived *pSecond = opSecond.get();

    // The old object is deleted during the assignment itself, so the first counter is already 1 on
    // the next line while the incoming object is untouched.
    opBase = std::move(opSecond);
    QCOMPARE(firstDestroyed, 1);
    QCOMPARE(secondDestroyed, 0);
    QCOMPARE(opBase.get(), static_cast<Base *>(pSecond));
    QVERIFY(opSecond.IsNull());

    // Assigning nullptr is the way to delete early without ending the owner's life.
    opBase = nullptr;
    QCOMPARE(secondDestroyed, 1);
}

void TestPlatform::releasedObjectIsNotDeleted()
{
    int destroyed = 0;
    std::unique_ptr<Derived> pKeeper;
    {
        pelta::OwnerPtr<Derived> opDerived(new Derived(&destroyed));
        // After release() the caller alone is responsible for the object, so it goes straight into
        // a unique_ptr; dropping the result would leak it.
        pKeeper.reset(opDerived.release());
        QVERIFY(opDerived.IsNull());
    }
    // The owner's block has ended without a deletion, and the count rises only when the unique_ptr
    // lets go.
    QCOMPARE(destroyed, 0);
    pKeeper.reset();
    QCOMPARE(destroyed, 1);
}

void TestPlatform::exactlyOneComparisonHolds_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("eps");
    QTest::addColumn<Relation>("relation"); // the one that must hold

    const double inf = std::numeric_limits<double>::infinity();
    const double floatEps = pelta::Constants::FLOAT_EPS;
    const double doubleEps = pelta::Constants::DOUBLE_EPS;

    QTest::newRow("identical values are equal") << 2.5 << 2.5 << 0.01 << Relation::Equal;
    QTest::newRow("within eps above is equal") << 1.005 << 1.0 << 0.01 << Relation::Equal;
    QTest::newRow("within eps below is equal") << 0.995 << 1.0 << 0.01 << Relation::Equal;
    // The limit itself counts as equal. The numbers 1.5, 1.0 and 0.5 are exact in binary, so the
    // difference is truly eps and not a nearby value.
    QTest::newRow("exactly eps away is still equal") << 1.5 << 1.0 << 0.5 << Relation::Equal;
    QTest::newRow("beyond eps below is less") << 0.98 << 1.0 << 0.01 << Relation::Less;
    QTest::newRow("beyond eps above is greater") << 1.02 << 1.0 << 0.01 << Relation::Greater;
    // The next double above 1.0 is only about 2.2e-16 away, so with a zero tolerance the
    // comparison has to be exact.
    QTest::newRow("zero eps tells neighbours apart")
        << std::nextafter(1.0, 2.0) << 1.0 << 0.0 << Relation::Greater;
    QTest::newRow("negative values compare by sign") << -3.0 << -2.0 << 0.01 << Relation::Less;
    // Widening 0.2f gives about 0.200000003, some 3e-9 too much. FLOAT_EPS has to cover that
    // difference, and the next row demands that DOUBLE_EPS does not.
    QTest::newRow("float-widened 0.2 equals 0.2 within FLOAT_EPS")
        << double(0.2f) << 0.2 << floatEps << Relation::Equal;
    QTest::newRow("float-widened 0.2 exceeds 0.2 beyond DOUBLE_EPS")
        << double(0.2f) << 0.2 << doubleEps << Relation::Greater;
    // An upper bound for the constant: it must stay below 0.125, or neighbouring zoom levels would
    // count as the same.
    QTest::newRow("FLOAT_EPS keeps 0.125 below 0.25")
        << 0.125 << 0.25 << floatEps << Relation::Less;
    QTest::newRow("FLOAT_EPS keeps 4 below 8") << 4.0 << 8.0 << floatEps << Relation::Less;
    // Infinity minus infinity is NaN, which fails every ordered comparison, so a test on the
    // difference alone would not find these two equal.
    QTest::newRow("infinity equals infinity") << inf << inf << floatEps << Relation::Equal;
    QTest::newRow("infinity is greater than any number")
        << inf << 1e300 << floatEps << Relation::Greater;
    QTest::newRow("minus infinity is less than any number")
        << -inf << -1e300 << floatEps << Relation::Less;
}

void TestPlatform::exactlyOneComparisonHolds()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, eps);
    QFETCH(Relation, relation);

    const bool equal = pelta::MathUtils::IsEqual(a, b, eps);
    const bool less = pelta::MathUtils::IsLessThan(a, b, eps);
    const bool greater = pelta::MathUtils::IsGreaterThan(a, b, eps);
    // Checked before the single results so that a gap or an overlap between the three functions is
    // reported with all three values.
    QVERIFY2(
        int(equal) + int(less) + int(greater) == 1,
        qPrintable(
            QStringLiteral("equal %1, less %2, greater %3").arg(equal).arg(less).arg(greater)));
    QCOMPARE(equal, relation == Relation::Equal);
    QCOMPARE(less, relation == Relation::Less);
    QCOMPARE(greater, relation == Relation::Greater);
}

void TestPlatform::warningReachesListenersWithItsPlace()
{
    QList<pelta::DebugWarning> received;
    pelta::DebugMessageMgr *pMgr = pelta::DebugMessageMgr::GetDebugMessageMgr();
    // The listener writes to a local list by reference, so it must be removed before this function
    // returns.
    const int id =
        pMgr->AddListener([&received](const pelta::DebugWarning &w) { received.append(w); });

    probe::PostProbeWarning();
    pMgr->RemoveListener(id);
    // Posted after the removal on purpose: the count of one below proves both that the first
    // warning arrived and that this one didn't.
    probe::PostProbeWarning();

    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].message, QStringLiteral("pProbe为空"));
    QVERIFY2(received[0].file.endsWith(QStringLiteral("tst_platform.cpp")),
             qPrintable(received[0].file));
    // The line was set by the probe function during the call, so it follows the code when lines
    // above it move.
    QCOMPARE(received[0].line, g_probeLine);
    QVERIFY2(received[0].function.contains(QStringLiteral("probe::PostProbeWarning")),
             qPrintable(received[0].function));
}

void TestPlatform::warningReachesQtMessageLog()
{
    g_logged.clear();
    g_previousHandler = qInstallMessageHandler(RecordMessage);
    probe::PostProbeWarning();
    // The handler is put back before the first check, because a failing check returns at once and
    // would leave the recorder installed for the tests that follow.
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;

    // Exactly one entry: the warning must be neither lost nor logged twice, and the access to the
    // first element needs it.
    QCOMPARE(g_logged.size(), 1);
    const LoggedMessage &message = g_logged[0];
    QCOMPARE(message.type, QtWarningMsg);
    QCOMPARE(message.category, QStringLiteral("pelta.debug"));
    QCOMPARE(message.text, QStringLiteral("pProbe为空"));
    QVERIFY2(message.file.endsWith(QStringLiteral("tst_platform.cpp")), qPrintable(message.file));
    QCOMPARE(message.line, g_probeLine);
    QVERIFY2(message.function.contains(QStringLiteral("probe::PostProbeWarning")),
             qPrintable(message.function));
}

void TestPlatform::captureRecordsOnlyWhileItLives()
{
    pelta::DebugWarningCapture outer;
    {
        pelta::DebugWarningCapture inner;
        PELTA_DEBUG_WARN(L"pFirst为空");
        QCOMPARE(inner.Texts(), QStringList{QStringLiteral("pFirst为空")});
        QVERIFY(inner.Contains(QStringLiteral("pFirst为空")));
        // Clearing empties the inner capture only. The outer one received the same warning
        // separately and still lists it below.
        inner.Clear();
        QVERIFY(inner.Texts().isEmpty());
    }
    PELTA_DEBUG_WARN(L"GetZoomLevel失败");
    // Both texts in order of posting: captures nest, and an inner one does not take warnings away
    // from an outer one.
    QCOMPARE(outer.Texts(),
             (QStringList{QStringLiteral("pFirst为空"), QStringLiteral("GetZoomLevel失败")}));
    QCOMPARE(outer.Warnings().size(), 2);
}

void TestPlatform::childWithParentIsCreated()
{
    QWidget parent;
    pelta::DebugWarningCapture capture;
    // The class comes first, followed by the constructor arguments with the parent last. The
    // parent owns the result, so nothing is deleted here.
    auto *pButton = PELTA_NEW_CHILD(QPushButton, QStringLiteral("OK"), &parent);
    QVERIFY(pButton);
    QCOMPARE(pButton->parent(), &parent);
    QCOMPARE(pButton->text(), QStringLiteral("OK"));
    QVERIFY(capture.Texts().isEmpty());
}

void TestPlatform::layoutIsCreatedOnItsWidget()
{
    QWidget parent;
    auto *pLayout = PELTA_NEW_CHILD(QHBoxLayout, &parent);
    QVERIFY(pLayout);
    // A box layout built with a widget as parent installs itself there, so no setLayout call is
    // needed.
    QCOMPARE(parent.layout(), pLayout);
}

void TestPlatform::childWithoutParentIsDroppedWithWarning()
{
    pelta::DebugWarningCapture capture;
    // A null variable and a literal nullptr are different types to the macro, so both forms are
    // tried. Each must give a null result and one warning.
    QWidget *pParent = nullptr;
    QCOMPARE(PELTA_NEW_CHILD(QPushButton, pParent), nullptr);
    QCOMPARE(PELTA_NEW_CHILD(QLabel, QStringLiteral("text"), nullptr), nullptr);
    QCOMPARE(capture.Texts(), (QStringList{QStringLiteral("parent cannot be null"),
                                           QStringLiteral("parent cannot be null")}));
    // The recorded place must be the line that asked for the child, not the helper that found the
    // null parent, so the macro has to pass on its own position.
    QVERIFY(capture.Warnings()[0].file.endsWith(QStringLiteral("tst_platform.cpp")));
}

void TestPlatform::armedFailureHitsOnlyTheNthCreationOfThatClass()
{
    QWidget parent;
    // Arms the second QPushButton only. In the sequence below the first button succeeds, the label
    // is not counted, the second button fails and the third succeeds, which leaves two buttons.
    ScopedCreationFailure failure("QPushButton", 2);
    pelta::DebugWarningCapture capture;

    QVERIFY(PELTA_NEW_CHILD(QPushButton, &parent));
    QVERIFY(PELTA_NEW_CHILD(QLabel, &parent)); // another class does not count
    QVERIFY(capture.Texts().isEmpty());
    QCOMPARE(PELTA_NEW_CHILD(QPushButton, &parent), nullptr);
    // The forced failure posts the same warning as a null parent, so code under test sees no
    // difference between the two.
    QCOMPARE(capture.Texts(), QStringList{QStringLiteral("parent cannot be null")});
    QVERIFY(PELTA_NEW_CHILD(QPushButton, &parent)); // the failure is used up
    QCOMPARE(parent.findChildren<QPushButton *>().size(), 2);
}

void TestPlatform::armedFailureWithParentNameCountsOnlyUnderThatParent()
{
    QWidget panel;
    panel.setObjectName(QStringLiteral("RoamPanel"));
    // Declared after its parent so that it is destroyed first; in the opposite order the parent
    // would try to delete an object on the stack.
    QWidget page(&panel);
    ScopedCreationFailure failure("QHBoxLayout", 1, QStringLiteral("RoamPanel"));

    // The page lies inside the named panel but is not that panel. Only the direct parent's name
    // counts, so this creation neither fails nor uses up the armed failure.
    QVERIFY(PELTA_NEW_CHILD(QHBoxLayout, &page));
    QCOMPARE(PELTA_NEW_CHILD(QHBoxLayout, &panel), nullptr);
    QCOMPARE(panel.layout(), nullptr);
}

void TestPlatform::armedFailuresAreForgottenWithTheirScope()
{
    QWidget parent;
    {
        // Armed but never triggered; leaving the block must disarm it, or the creation below would
        // fail.
        ScopedCreationFailure failure("QPushButton", 1);
    }
    QVERIFY(PELTA_NEW_CHILD(QPushButton, &parent));
}

void TestPlatform::uiManagerRegistersItselfWhileItLives()
{
    pelta::IUiManager *pPrevious = pelta::IUiManager::Get();
    QMainWindow window;
    {
        pelta::MainWindowUiManager uiManager(&window);
        QCOMPARE(pelta::IUiManager::Get(), &uiManager);
        QVERIFY(uiManager.GetDockManager());
        QCOMPARE(uiManager.GetMainWindow(), &window);
    }
    // The destructor leaves the registration empty and does not bring back an earlier manager, so
    // the test restores the one it saved.
    QCOMPARE(pelta::IUiManager::Get(), nullptr);
    pelta::IUiManager::Set(pPrevious);
}

void TestPlatform::createdDockCarriesIdAndTitle()
{
    QMainWindow window;
    pelta::MainWindowDockManager dockManager(&window);
    pelta::OwnerPtr<pelta::IDock> opDock = dockManager.CreateDock(L"RoamPanel", L"视点漫游面板");
    // CreateDock returns the interface only, so a cast is needed to reach the Qt side, where the
    // id serves as object name and the title as window title.
    auto *pDockWidget = dynamic_cast<pelta::DockWidget *>(opDock.get());
    QVERIFY(pDockWidget);
    QCOMPARE(pDockWidget->objectName(), QStringLiteral("RoamPanel"));
    QCOMPARE(pDockWidget->windowTitle(), QStringLiteral("视点漫游面板"));
    QVERIFY(pDockWidget->GetId() == L"RoamPanel");
    // An empty id yields an empty owner, so callers have to check the result before using it.
    QVERIFY(dockManager.CreateDock(L"", L"untitled").IsNull());
}

void TestPlatform::addDockWithEightAndOnePutsItVisibleAtTheBottom()
{
    QMainWindow window;
    pelta::MainWindowDockManager dockManager(&window);
    pelta::OwnerPtr<pelta::IDock> opDock = dockManager.CreateDock(L"RoamPanel", L"视点漫游面板");
    // Taken before AddDock, which receives the owner by move and leaves opDock empty.
    auto *pDockWidget = dynamic_cast<QDockWidget *>(opDock.get());

    // The area is passed as a plain int, and 8 is the value of Qt::BottomDockWidgetArea. The last
    // argument decides whether the dock starts visible (1) or hidden (0).
    dockManager.AddDock(std::move(opDock), 8, 1);
    QCOMPARE(pDockWidget->parent(), &window);
    QCOMPARE(window.dockWidgetArea(pDockWidget), Qt::BottomDockWidgetArea);
    // isHidden() is used because the main window is never shown here, and isVisible() would be
    // false for any child of it.
    QVERIFY(!pDockWidget->isHidden());
}

void TestPlatform::addDockWithUnknownAreaPutsItAtTheBottom()
{
    QMainWindow window;
    pelta::MainWindowDockManager dockManager(&window);
    pelta::OwnerPtr<pelta::IDock> opDock = dockManager.CreateDock(L"Other", L"Other");
    auto *pDockWidget = dynamic_cast<QDockWidget *>(opDock.get());

    // Left is 1 and top is 4, so the sum 5 names no single area, and the bottom is used instead.
    dockManager.AddDock(std::move(opDock), Qt::LeftDockWidgetArea | Qt::TopDockWidgetArea, 1);
    QCOMPARE(pDockWidget->parent(), &window);
    QCOMPARE(window.dockWidgetArea(pDockWidget), Qt::BottomDockWidgetArea);
}

void TestPlatform::addDockWithOptionsZeroPlacesItHidden()
{
    QMainWindow window;
    pelta::MainWindowDockManager dockManager(&window);
    pelta::OwnerPtr<pelta::IDock> opDock = dockManager.CreateDock(L"Left", L"Left");
    auto *pDockWidget = dynamic_cast<QDockWidget *>(opDock.get());

    dockManager.AddDock(std::move(opDock), Qt::LeftDockWidgetArea, 0);
    // A hidden dock still gets its area, so showing it later needs no second placement.
    QCOMPARE(window.dockWidgetArea(pDockWidget), Qt::LeftDockWidgetArea);
    QVERIFY(pDockWidget->isHidden());
}

void TestPlatform::findDockFindsOnlyPlacedLiveDocks()
{
    QMainWindow window;
    pelta::MainWindowDockManager dockManager(&window);
    pelta::OwnerPtr<pelta::IDock> opDock = dockManager.CreateDock(L"RoamPanel", L"视点漫游面板");
    pelta::IDock *pDock = opDock.get();
    // Creating a dock does not register it; the manager finds it only once AddDock has placed it.
    QCOMPARE(dockManager.FindDock(L"RoamPanel"), nullptr); // created, not yet placed

    dockManager.AddDock(std::move(opDock), 8, 1);
    QCOMPARE(dockManager.FindDock(L"RoamPanel"), pDock);
    QCOMPARE(dockManager.FindDock(L"Other"), nullptr);

    // The dock is deleted without telling the manager, as Qt does when a parent goes. The lookup
    // must then return null and not the old address.
    delete dynamic_cast<QDockWidget *>(pDock);
    QCOMPARE(dockManager.FindDock(L"RoamPanel"), nullptr);
}

void TestPlatform::dockOwnsItsQtWidget()
{
    // Created on the heap so that it can be deleted first; the manager then outlives its window
    // and must cope with that when it is destroyed.
    auto *pWindow = new QMainWindow;
    pelta::MainWindowDockManager dockManager(pWindow);
    pelta::OwnerPtr<pelta::IDock> opDock = dockManager.CreateDock(L"RoamPanel", L"视点漫游面板");
    auto *pDockWidget = dynamic_cast<QDockWidget *>(opDock.get());
    auto *pWidget = new RefreshCountingWidget;
    // A QPointer turns null when the widget is destroyed, so it can be asked safely after the
    // deletion.
    QPointer<QWidget> pWatched = pWidget;

    opDock->SetWidget(pelta::OwnerPtr<pelta::IWidget>(pWidget));
    QCOMPARE(opDock->GetWidget(), static_cast<pelta::IWidget *>(pWidget));
    QCOMPARE(pDockWidget->widget(), pWidget);
    dockManager.AddDock(std::move(opDock), 8, 1);

    delete pWindow; // takes the dock and with it the widget
    QVERIFY(pWatched.isNull());
}

void TestPlatform::dockOwnsItsForeignWidget()
{
    bool deleted = false;
    auto *pDock = new pelta::DockWidget(L"Foreign", L"Foreign");
    auto *pWidget = new PlainWidget(&deleted);
    pDock->SetWidget(pelta::OwnerPtr<pelta::IWidget>(pWidget));
    QCOMPARE(pDock->GetWidget(), static_cast<pelta::IWidget *>(pWidget));
    // A widget that is no QWidget cannot be embedded, so the Qt side stays empty. The dock still
    // keeps and returns it, and deletes it at its own end.
    QCOMPARE(pDock->widget(), nullptr);
    QVERIFY(!deleted);

    delete pDock;
    QVERIFY(deleted);
}

void TestPlatform::dockDeletesTheWidgetItReplaces()
{
    bool foreignDeleted = false;
    pelta::DockWidget dock(L"RoamPanel", L"视点漫游面板");
    auto *pFirst = new RefreshCountingWidget;
    QPointer<QWidget> pWatchedFirst = pFirst;
    dock.SetWidget(pelta::OwnerPtr<pelta::IWidget>(pFirst));

    dock.SetWidget(pelta::OwnerPtr<pelta::IWidget>(new PlainWidget(&foreignDeleted)));
    // No event loop runs here, so the replaced widget must be deleted at once; a deleteLater()
    // would leave the pointer set.
    QVERIFY(pWatchedFirst.isNull());
    QCOMPARE(dock.widget(), nullptr);

    auto *pThird = new RefreshCountingWidget;
    dock.SetWidget(pelta::OwnerPtr<pelta::IWidget>(pThird));
    // The change from a foreign widget back to a Qt widget must delete the old one too, so both
    // kinds are covered in both directions.
    QVERIFY(foreignDeleted);
    QCOMPARE(dock.GetWidget(), static_cast<pelta::IWidget *>(pThird));
}

void TestPlatform::dockShowRefreshesItsWidget()
{
    pelta::DockWidget dock(L"RoamPanel", L"视点漫游面板");
    auto *pWidget = new RefreshCountingWidget;
    dock.SetWidget(pelta::OwnerPtr<pelta::IWidget>(pWidget));

    dock.Show();
    QVERIFY(!dock.isHidden());
    dock.Hide();
    QVERIFY(dock.isHidden());
    dock.Show();
    dock.Activate();
    // Each of the two Show() calls refreshes once; Hide() and Activate() add nothing.
    QCOMPARE(pWidget->refreshCount, 2);
}

void TestPlatform::dockNoMainWindowCanTakeIsKeptUntilTheManagerGoes()
{
    bool deleted = false;
    QMainWindow window;
    {
        pelta::MainWindowDockManager dockManager(&window);
        auto *pForeign = new ForeignDock(&deleted);
        // The dock is no QDockWidget, so the window cannot take ownership. The manager keeps it
        // instead, since deleting it at once would leave the caller's pointer dangling.
        dockManager.AddDock(pelta::OwnerPtr<pelta::IDock>(pForeign), 8, 1);
        QVERIFY(!deleted);
        QCOMPARE(dockManager.FindDock(L"RoamPanel"), nullptr);
    }
    // The inner block ended the manager while the window is still alive, so it was the manager
    // that deleted the dock.
    QVERIFY(deleted);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"

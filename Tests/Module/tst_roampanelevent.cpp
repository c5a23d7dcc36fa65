// SPDX-License-Identifier: BSD-3-Clause
#include "RoamPanel.h"
#include "RoamPanelEvent.h"
#include "TestSupportWindows.h"

#include <QuiloRoam/RoamScheme.h>
#include <pelta/DebugMessageMgr.h>

#include <QStandardItem>
#include <QtTest>

#include <functional>
#include <memory>

using quilo::CRoamPanel;
using quilo::CRoamScheme;
using quilo::RoamPanelEvent;
using quilo::RoamPanelEventHandlerBase;

namespace {

// Runs RoamPanelEvent with different sets of handlers and checks who is called, in which order and
// with what result. A broadcast visits the entries in the order they were added, stops with false
// at the first handler that answers false, and passes over a null entry with a warning. Five tests
// share one table of broadcasts: a row holds a callable, the operation it must reach and the
// arguments expected there. Recording handlers write into a log local to the test, which is
// compared afterwards. The scheme, item, name and panel belong to the fixture and are identified
// by address alone.
constexpr char kNullHandlerWarning[] = "pHandler为空。";

// One call that a handler received: who, which operation, and its arguments
// (objects by address, so that "passed on unchanged" can be compared).
struct Call
{
    // Name the test gave to the handler, not its address, so a failed comparison reads as plain
    // words.
    QString handler;
    QString operation;
    // Objects appear here as integers from Address(), while times and flags are kept by value, in
    // the order of the operation's parameters.
    QVariantList arguments;

    // Comparing two logs as QList<Call> relies on this operator; the arguments are compared last,
    // element by element through QVariant.
    bool operator==(const Call &other) const
    {
        return handler == other.handler && operation == other.operation
               && arguments == other.arguments;
    }
};

// Turns a pointer into an integer that QVariant can store and compare without registering each
// pointer type. Expected and recorded values start from the same pointer type, so equal objects
// give equal numbers; a null pointer is a value like any other here.
QVariant Address(const void *pObject)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(pObject));
}

// A handler that appends every call to a shared log and answers with a
// fixed result.
class RecordingHandler : public quilo::IRoamPanelEventHandler
{
public:
    // The log is held by reference, so the list must outlive the handler; the tests declare it
    // first for that reason. With the default answer of true the broadcast goes on to the next
    // entry.
    RecordingHandler(const QString &name, QList<Call> &log, bool answer = true)
        : m_name(name), m_log(log), m_answer(answer)
    {}

    // No row of the broadcast table reaches this operation or OnCurrentSchemeChanged; both are
    // overridden along with the fifteen that the rows do reach.
    bool OnRoamPanelCreated(CRoamPanel *pRoamPanel) override
    {
        return Record("OnRoamPanelCreated", {Address(pRoamPanel)});
    }
    bool CreateRoamScheme(CRoamScheme *pRoamScheme) override
    {
        return Record("CreateRoamScheme", {Address(pRoamScheme)});
    }
    bool CreateRoamAction(QStandardItem *pActionItem) override
    {
        return Record("CreateRoamAction", {Address(pActionItem)});
    }
    // The time is recorded by value. The tests pass 2.5, which a double holds exactly, so plain
    // equality is enough.
    bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time) override
    {
        return Record("CreateKeyFrame", {Address(pRoamScheme), time});
    }
    bool DumpRoamObject(QStandardItem *pItem) override
    {
        return Record("DumpRoamObject", {Address(pItem)});
    }
    bool OnCurrentTimeChanged(double currentTime, bool isUpdateImmediately) override
    {
        return Record("OnCurrentTimeChanged", {currentTime, isUpdateImmediately});
    }
    bool OnCurrentSchemeChanged(CRoamScheme *pRoamScheme) override
    {
        return Record("OnCurrentSchemeChanged", {Address(pRoamScheme)});
    }
    // Records where the list lives instead of what it contains. A copy made on the way to the
    // handler would hold equal items but have another address, and the test would fail.
    bool SelectedTreeItemsChanged(const QList<QStandardItem *> &items) override
    {
        return Record("SelectedTreeItemsChanged", {Address(&items)});
    }
    // The old name is recorded by address as well, so it must arrive as the caller's own string
    // and not as an equal copy.
    bool RenameRoamSubAction(QStandardItem *pSubActionItem, const QString &oldName) override
    {
        return Record("RenameRoamSubAction", {Address(pSubActionItem), Address(&oldName)});
    }
    bool RenameRoamAction(QStandardItem *pActionItem, const QString &oldName) override
    {
        return Record("RenameRoamAction", {Address(pActionItem), Address(&oldName)});
    }
    bool RenameRoamScheme(CRoamScheme *pRoamScheme, const QString &oldName) override
    {
        return Record("RenameRoamScheme", {Address(pRoamScheme), Address(&oldName)});
    }
    bool DeleteRoamScheme(CRoamScheme *pRoamScheme) override
    {
        return Record("DeleteRoamScheme", {Address(pRoamScheme)});
    }
    bool DeleteRoamAction(QStandardItem *pActionItem) override
    {
        return Record("DeleteRoamAction", {Address(pActionItem)});
    }
    bool DeleteRoamSubAction(QStandardItem *pSubActionItem) override
    {
        return Record("DeleteRoamSubAction", {Address(pSubActionItem)});
    }
    bool PlayRoam(bool isLoop, CRoamScheme *pRoamScheme, CRoamPanel *pRoamPanel) override
    {
        return Record("PlayRoam", {isLoop, Address(pRoamScheme), Address(pRoamPanel)});
    }
    bool PauseRoam() override { return Record("PauseRoam", {}); }
    bool StopRoam() override { return Record("StopRoam", {}); }

private:
    // Appends the call before giving the answer, so a handler that refuses still shows up in the
    // log. The braces fill Call by position: name, operation, arguments.
    bool Record(const char *operation, const QVariantList &arguments)
    {
        m_log.append({m_name, QString::fromLatin1(operation), arguments});
        return m_answer;
    }

    QString m_name;
    // Shared by the handlers of one test, which is what makes the order of calls between them
    // visible.
    QList<Call> &m_log;
    // False makes this handler refuse whichever operation reaches it, which ends the broadcast.
    bool m_answer = true;
};

// Reduces a log to the names in order of call, for tests that care about who was reached and not
// about the arguments.
QStringList Handlers(const QList<Call> &log)
{
    QStringList names;
    for (const Call &call : log)
        names.append(call.handler);
    return names;
}

// Joins the calls as "name:operation", for instance "after:StopRoam, after:CreateKeyFrame".
// Arguments are left out, so two logs that differ only there give the same text.
QString Describe(const QList<Call> &log)
{
    QStringList lines;
    for (const Call &call : log)
        lines.append(call.handler + QLatin1Char(':') + call.operation);
    return lines.join(QLatin1String(", "));
}

using BroadcastCall = std::function<bool(RoamPanelEvent &)>;

} // namespace

// Lets QTest::addColumn and QFETCH carry the callable in a QVariant. The macro has to stand at
// global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(BroadcastCall)

class TestRoamPanelEvent : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the first data function, so the rows can already use the
    // panel it creates.
    void initTestCase();
    // Runs after each test function, and for a data-driven one after each row.
    void cleanup();

    // Qt Test pairs a slot ending in _data with the test of the same name; renaming one without
    // the other leaves the test without its rows.
    void everyBroadcastWithoutHandlersReturnsTrueAndPostsNothing_data();
    void everyBroadcastWithoutHandlersReturnsTrueAndPostsNothing();
    void broadcastCallsItsOwnOperationOnEachHandlerWithArgumentsUnchanged_data();
    void broadcastCallsItsOwnOperationOnEachHandlerWithArgumentsUnchanged();
    void refusingSecondOfThreeStopsTheBroadcastBeforeTheThird_data();
    void refusingSecondOfThreeStopsTheBroadcastBeforeTheThird();
    void nullEntryWarnsOncePerBroadcastAndTheOthersStillRun_data();
    void nullEntryWarnsOncePerBroadcastAndTheOthersStillRun();
    void everyNullEntryWarnsOfItsOwn();
    void refusalAfterNullEntryStillStopsTheBroadcast();
    void handlerAddedTwiceIsCalledTwiceAndRemovedAtOnce();
    void removingAnAbsentHandlerChangesNothing();
    void theHandlerBaseLetsEveryBroadcastGoOn_data();
    void theHandlerBaseLetsEveryBroadcastGoOn();
    void aHandlerOnTheBaseRefusesOnlyWhatItOverrides();

private:
    // Kept out of the private slots, since Qt Test would otherwise run it as a test of its own.
    void AddBroadcastRows();

    CRoamScheme m_scheme{QStringLiteral("abc")};
    QStandardItem m_item{QStringLiteral("action")};
    // Holds the address of m_item and owns nothing. The list itself must stay in place, because
    // its own address is an expected argument.
    QList<QStandardItem *> m_items;
    // Must stay a member: the rename rows keep a reference to it and run after AddBroadcastRows
    // has returned.
    QString m_oldName = QStringLiteral("old");
    // Lives for the whole run, not for one test, and serves as a pointer to pass on.
    std::unique_ptr<CRoamPanel> m_pRoamPanel;
};

void TestRoamPanelEvent::cleanup()
{
    // The shared panel is still alive between tests, so it is handed to the check; the other
    // fixture in these tests passes nothing because its panels are gone by then.
    VERIFY_NO_WINDOW_LEFT(m_pRoamPanel.get());
}

void TestRoamPanelEvent::initTestCase()
{
    m_items = {&m_item};
    // Initialize() is not called: these tests need a real panel object to point at, not its pages.
    m_pRoamPanel = std::make_unique<CRoamPanel>(nullptr, nullptr);
}

// Rows for the fifteen broadcasts; each calls one broadcast with the
// fixture's objects and names the call every handler should receive.
void TestRoamPanelEvent::AddBroadcastRows()
{
    // The column types must match what the rows stream in and what QFETCH asks for, in this order.
    QTest::addColumn<BroadcastCall>("broadcast"); // calls one broadcast
    QTest::addColumn<QString>("operation");       // handler operation it must reach
    QTest::addColumn<QVariantList>("arguments");  // what that operation must receive

    // Local copies let the lambdas capture plain pointers by value instead of capturing the
    // fixture through this.
    CRoamScheme *pScheme = &m_scheme;
    QStandardItem *pItem = &m_item;
    // References, not copies: the address taken for the expected argument must be that of the
    // member. The lambdas capture these two names by reference, since [=] would copy the object
    // and give it a new address.
    const QList<QStandardItem *> &items = m_items;
    const QString &oldName = m_oldName;
    CRoamPanel *pPanel = m_pRoamPanel.get();

    QTest::newRow("CreateRoamScheme with the scheme")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.CreateRoamScheme(pScheme); })
        << "CreateRoamScheme" << QVariantList{Address(pScheme)};
    QTest::newRow("DeleteRoamScheme with the scheme")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.DeleteRoamScheme(pScheme); })
        << "DeleteRoamScheme" << QVariantList{Address(pScheme)};
    QTest::newRow("CreateRoamAction with the item")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.CreateRoamAction(pItem); })
        << "CreateRoamAction" << QVariantList{Address(pItem)};
    QTest::newRow("DeleteRoamAction with the item")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.DeleteRoamAction(pItem); })
        << "DeleteRoamAction" << QVariantList{Address(pItem)};
    QTest::newRow("DeleteRoamSubAction with the item")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.DeleteRoamSubAction(pItem); })
        << "DeleteRoamSubAction" << QVariantList{Address(pItem)};
    // Mixes both kinds of argument: the scheme is compared as an address and 2.5 as a number.
    QTest::newRow("CreateKeyFrame with the scheme and 2.5 s")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.CreateKeyFrame(pScheme, 2.5); })
        << "CreateKeyFrame" << QVariantList{Address(pScheme), 2.5};
    QTest::newRow("DumpRoamObject with the item")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.DumpRoamObject(pItem); })
        << "DumpRoamObject" << QVariantList{Address(pItem)};
    QTest::newRow("OnCurrentTimeChanged with 12.5 s and true")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.OnCurrentTimeChanged(12.5, true); })
        << "OnCurrentTimeChanged" << QVariantList{12.5, true};
    // Address(&items) is the address of m_items, because taking the address of a reference gives
    // the object it refers to.
    QTest::newRow("SelectedTreeItemsChanged with the same list")
        << BroadcastCall([&items](RoamPanelEvent &e) { return e.SelectedTreeItemsChanged(items); })
        << "SelectedTreeItemsChanged" << QVariantList{Address(&items)};
    // The item is captured by value and the name by reference, so the handler sees m_oldName
    // itself.
    QTest::newRow("RenameRoamSubAction with the item and the same name")
        << BroadcastCall(
               [=, &oldName](RoamPanelEvent &e) { return e.RenameRoamSubAction(pItem, oldName); })
        << "RenameRoamSubAction" << QVariantList{Address(pItem), Address(&oldName)};
    QTest::newRow("RenameRoamAction with the item and the same name")
        << BroadcastCall(
               [=, &oldName](RoamPanelEvent &e) { return e.RenameRoamAction(pItem, oldName); })
        << "RenameRoamAction" << QVariantList{Address(pItem), Address(&oldName)};
    QTest::newRow("RenameRoamScheme with the scheme and the same name")
        << BroadcastCall(
               [=, &oldName](RoamPanelEvent &e) { return e.RenameRoamScheme(pScheme, oldName); })
        << "RenameRoamScheme" << QVariantList{Address(pScheme), Address(&oldName)};
    // The expected list follows the parameter order of PlayRoam: loop flag, scheme, panel.
    // Swapping scheme and panel on the way would show as two wrong addresses.
    QTest::newRow("PlayRoam with true, the scheme and the panel")
        << BroadcastCall([=](RoamPanelEvent &e) { return e.PlayRoam(true, pScheme, pPanel); })
        << "PlayRoam" << QVariantList{true, Address(pScheme), Address(pPanel)};
    // With an empty argument list the row can only prove that the right operation was reached.
    QTest::newRow("PauseRoam without arguments")
        << BroadcastCall([](RoamPanelEvent &e) { return e.PauseRoam(); }) << "PauseRoam"
        << QVariantList{};
    QTest::newRow("StopRoam without arguments")
        << BroadcastCall([](RoamPanelEvent &e) { return e.StopRoam(); }) << "StopRoam"
        << QVariantList{};
}

void TestRoamPanelEvent::everyBroadcastWithoutHandlersReturnsTrueAndPostsNothing_data()
{
    AddBroadcastRows();
}

void TestRoamPanelEvent::everyBroadcastWithoutHandlersReturnsTrueAndPostsNothing()
{
    QFETCH(BroadcastCall, broadcast);
    RoamPanelEvent event;
    // Created before the broadcast, so that anything posted during it is caught.
    pelta::DebugWarningCapture warnings;

    // With nobody to refuse, the result is true; callers may treat an empty event as consent.
    QVERIFY(broadcast(event));
    QCOMPARE(warnings.Texts(), QStringList());
}

void TestRoamPanelEvent::broadcastCallsItsOwnOperationOnEachHandlerWithArgumentsUnchanged_data()
{
    AddBroadcastRows();
}

void TestRoamPanelEvent::broadcastCallsItsOwnOperationOnEachHandlerWithArgumentsUnchanged()
{
    QFETCH(BroadcastCall, broadcast);
    QFETCH(QString, operation);
    QFETCH(QVariantList, arguments);
    QList<Call> log;
    RecordingHandler first(QStringLiteral("first"), log);
    RecordingHandler second(QStringLiteral("second"), log);
    RoamPanelEvent event;
    event.AddHandler(&first);
    event.AddHandler(&second);

    QVERIFY(broadcast(event));
    // Two entries, in the order of AddHandler. The operation name catches a broadcast that is
    // wired to a different handler method.
    const QList<Call> expected{{QStringLiteral("first"), operation, arguments},
                               {QStringLiteral("second"), operation, arguments}};
    // The message lists handlers and operations only; if it looks right and the check still fails,
    // the difference is in the arguments.
    QVERIFY2(log == expected, qPrintable(QStringLiteral("calls: ") + Describe(log)));
}

void TestRoamPanelEvent::refusingSecondOfThreeStopsTheBroadcastBeforeTheThird_data()
{
    AddBroadcastRows();
}

void TestRoamPanelEvent::refusingSecondOfThreeStopsTheBroadcastBeforeTheThird()
{
    QFETCH(BroadcastCall, broadcast);
    QList<Call> log;
    RecordingHandler first(QStringLiteral("first"), log);
    RecordingHandler refusing(QStringLiteral("refusing"), log, false);
    RecordingHandler third(QStringLiteral("third"), log);
    RoamPanelEvent event;
    event.AddHandler(&first);
    event.AddHandler(&refusing);
    event.AddHandler(&third);

    QVERIFY(!broadcast(event));
    // The refusing handler is in the log because it was called before it could refuse; "third" is
    // missing because the loop ended there.
    QCOMPARE(Handlers(log), QStringList({"first", "refusing"}));
}

void TestRoamPanelEvent::theHandlerBaseLetsEveryBroadcastGoOn_data()
{
    AddBroadcastRows();
}

void TestRoamPanelEvent::theHandlerBaseLetsEveryBroadcastGoOn()
{
    QFETCH(BroadcastCall, broadcast);
    QFETCH(QString, operation);
    QList<Call> log;
    RoamPanelEventHandlerBase base;
    RecordingHandler after(QStringLiteral("after"), log);
    RoamPanelEvent event;
    // Placed ahead of the recording handler, so the call recorded by "after" proves that the base
    // answered true.
    event.AddHandler(&base);
    event.AddHandler(&after);

    QVERIFY(broadcast(event));
    QCOMPARE(Describe(log), QStringLiteral("after:") + operation);
    // Called by no broadcast, and answered all the same.
    QVERIFY(base.OnRoamPanelCreated(m_pRoamPanel.get()));
}

void TestRoamPanelEvent::aHandlerOnTheBaseRefusesOnlyWhatItOverrides()
{
    // Overrides a single operation; the rest keep the answers of RoamPanelEventHandlerBase.
    struct PauseRefuser : RoamPanelEventHandlerBase
    {
        bool PauseRoam() override { return false; }
    } refuser;
    QList<Call> log;
    RecordingHandler after(QStringLiteral("after"), log);
    RoamPanelEvent event;
    event.AddHandler(&refuser);
    event.AddHandler(&after);

    // The refusal comes before "after" is reached, so PauseRoam leaves no trace in the log
    // compared below.
    QVERIFY(!event.PauseRoam());
    QVERIFY(event.StopRoam());
    // A second operation besides StopRoam, one with arguments, shows that the refusal is tied to
    // the override and not to the handler as a whole.
    QVERIFY(event.CreateKeyFrame(&m_scheme, 2.5));
    QCOMPARE(Describe(log), QStringLiteral("after:StopRoam, after:CreateKeyFrame"));
}

void TestRoamPanelEvent::nullEntryWarnsOncePerBroadcastAndTheOthersStillRun_data()
{
    AddBroadcastRows();
}

void TestRoamPanelEvent::nullEntryWarnsOncePerBroadcastAndTheOthersStillRun()
{
    QFETCH(BroadcastCall, broadcast);
    QList<Call> log;
    RecordingHandler before(QStringLiteral("before"), log);
    RecordingHandler after(QStringLiteral("after"), log);
    RoamPanelEvent event;
    event.AddHandler(&before);
    event.AddHandler(nullptr);
    event.AddHandler(&after);
    // Started once the entries are in place, so it holds only what the broadcasts post.
    pelta::DebugWarningCapture warnings;

    QVERIFY(broadcast(event));
    QCOMPARE(Handlers(log), QStringList({"before", "after"}));
    // Compared as whole text, so the constant must match the posted warning to the last character,
    // full stop included.
    QCOMPARE(warnings.Texts(), QStringList{kNullHandlerWarning});

    // The null entry stays in the list after the first broadcast and warns again. The capture
    // keeps adding up, hence two texts after two broadcasts.
    QVERIFY(broadcast(event));
    QCOMPARE(warnings.Texts(), QStringList({kNullHandlerWarning, kNullHandlerWarning}));
}

void TestRoamPanelEvent::everyNullEntryWarnsOfItsOwn()
{
    QList<Call> log;
    RecordingHandler handler(QStringLiteral("handler"), log);
    RoamPanelEvent event;
    // Null entries at both ends show that neither the first nor the last position is special and
    // that equal warnings are not merged.
    event.AddHandler(nullptr);
    event.AddHandler(&handler);
    event.AddHandler(nullptr);
    pelta::DebugWarningCapture warnings;

    QVERIFY(event.StopRoam());
    QCOMPARE(warnings.Texts(), QStringList({kNullHandlerWarning, kNullHandlerWarning}));
    QCOMPARE(Handlers(log), QStringList{"handler"});
    // The warning names the broadcast, not a shared helper.
    QVERIFY2(warnings.Warnings().first().function.contains(QLatin1String("StopRoam")),
             qPrintable(warnings.Warnings().first().function));
}

// Walks four entries: the null one warns, "refusing" is called and ends the broadcast with false,
// and the second null and "last" are left alone.
void TestRoamPanelEvent::refusalAfterNullEntryStillStopsTheBroadcast()
{
    QList<Call> log;
    RecordingHandler refusing(QStringLiteral("refusing"), log, false);
    RecordingHandler last(QStringLiteral("last"), log);
    RoamPanelEvent event;
    event.AddHandler(nullptr);
    event.AddHandler(&refusing);
    event.AddHandler(nullptr);
    event.AddHandler(&last);
    pelta::DebugWarningCapture warnings;

    QVERIFY(!event.PlayRoam(false, &m_scheme, m_pRoamPanel.get()));
    QCOMPARE(Handlers(log), QStringList{"refusing"});
    // Entries after the refusal are not visited, so only the first null warns.
    QCOMPARE(warnings.Texts(), QStringList{kNullHandlerWarning});
}

// The same pointer may be registered more than once and is then called at each of its positions.
// One RemoveHandler call takes out both entries, and the remaining handlers keep their order.
void TestRoamPanelEvent::handlerAddedTwiceIsCalledTwiceAndRemovedAtOnce()
{
    QList<Call> log;
    RecordingHandler twice(QStringLiteral("twice"), log);
    RecordingHandler once(QStringLiteral("once"), log);
    RecordingHandler last(QStringLiteral("last"), log);
    RoamPanelEvent event;
    event.AddHandler(&twice);
    event.AddHandler(&once);
    event.AddHandler(&twice);
    event.AddHandler(&last);

    QVERIFY(event.PauseRoam());
    QCOMPARE(Handlers(log), QStringList({"twice", "once", "twice", "last"}));

    // Emptied so that the second comparison sees only the calls made after the removal.
    log.clear();
    event.RemoveHandler(&twice);
    QVERIFY(event.PauseRoam());
    QCOMPARE(Handlers(log), QStringList({"once", "last"}));
}

void TestRoamPanelEvent::removingAnAbsentHandlerChangesNothing()
{
    QList<Call> log;
    RecordingHandler first(QStringLiteral("first"), log);
    RecordingHandler second(QStringLiteral("second"), log);
    RecordingHandler absent(QStringLiteral("absent"), log);
    RoamPanelEvent event;
    event.AddHandler(&first);
    event.AddHandler(&second);

    // Removing a handler that was not added, or null when no null entry exists, leaves the list
    // and its order as they were.
    event.RemoveHandler(&absent);
    event.RemoveHandler(nullptr);
    QVERIFY(event.StopRoam());
    QCOMPARE(Handlers(log), QStringList({"first", "second"}));
}

// Supplies main() with the application object that widgets such as the panel need. The class with
// Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestRoamPanelEvent)
#include "tst_roampanelevent.moc"

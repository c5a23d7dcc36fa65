// SPDX-License-Identifier: BSD-3-Clause
// Seeded random use of the whole roam panel, standing in a host main window.
//
// The store is filled from the seed, then a list of user actions generated from
// the same seed is played through real input events (mouse, wheel and keys at
// positions computed from the widgets' geometry and the time scale), with the
// modal message boxes answered at random; keyframe editing is on in most runs, and
// a host handler writes a camera for every capture. After every action one invariant is
// checked. A failure names the seed and the shortest action list it finds.
//
//   tst_randomuse [--seed S] [--actions N] [--keep i,j-k,...] [Qt Test options]
//   ROAM_RANDOM_SEED, ROAM_RANDOM_ACTIONS, ROAM_RANDOM_KEEP: the same from the environment.
// --keep plays only the listed actions of the generated list (what a failure prints).
// ROAM_RANDOM_TRACE=1 prints every action; ROAM_RANDOM_SHOT=file.png saves the window
// after the last one. A replay is exact within one build; Qt's own timers (keyboard
// search, double-click time) can make another build's run differ.

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "RoamPanel.h"
#include "RoamPanelEvent.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "TimeIndicatorWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

using namespace quilo;

namespace {

// The default is a fixed number, so a run without options plays the same list again; other seeds
// are asked for explicitly.
constexpr quint64 kDefaultSeed = 20261224;
constexpr int kDefaultActions = 20000;
// The item role under which a tree row keeps its scheme's stored name. Check() compares it as well
// as the visible text.
constexpr int kSchemeNameRole = Qt::UserRole + 1;
// Positions are clamped to this width. In Check() it separates markers that must stand on their
// exact pixel from those that only have to lie beyond it.
constexpr qint64 kWidestTimeline = QWIDGETSIZE_MAX - 1; // Qt allows no wider widget
// BoxAnswerer reports a message box with any other title as not being the panel's.
constexpr char kBoxTitle[] = "提示";
// How long a failure may spend looking for a shorter action list.
constexpr qint64 kShrinkBudgetMs = 90000;

struct Options
{
    quint64 seed = kDefaultSeed;
    int actions = kDefaultActions;
    QList<int> keep; // empty: every generated action
};

// main() fills the options before Qt Test starts, and the test function reads them, since Qt Test
// passes no arguments to a test function.
Options &TheOptions()
{
    static Options options;
    return options;
}

// Where the message handler notes Qt's warnings while an action runs.
QStringList *g_pQtWarnings = nullptr;

// The same numbers from a seed on every machine: mt19937_64 is fully specified,
// and the ranges below are taken from its raw output.
class Random
{
public:
    explicit Random(quint64 seed) : m_engine(seed) {}
    quint64 Next() { return m_engine(); }
    // A bound of zero or less gives 0, which keeps the modulo from dividing by zero. Such a call
    // still differs from the others in that it takes no number from the engine.
    int Below(int n) { return n <= 0 ? 0 : int(Next() % quint64(n)); }
    // Both ends are included: Between(1, 6) is 1 + Below(6), so 1 to 6.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // The top 53 bits are what a double can hold exactly. Divided by 2 to the power 53 they give a
    // value from 0 up to, but never reaching, 1.
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T>
    const T &Pick(const std::vector<T> &values)
    {
        // The list must not be empty: Below(0) would give index 0, which such a list does not
        // have.
        return values[size_t(Below(int(values.size())))];
    }

private:
    std::mt19937_64 m_engine;
};

// One user action, generated before anything runs. Which row, marker or point
// it means is resolved against the panel when it runs, so that any subset of a
// generated list can be replayed.
struct Action
{
    int index = 0;       // place in the generated list
    int type = 0;        // row of the action table
    // One draw serves several choices. An action takes it modulo one number, divides it, and takes
    // the quotient modulo the next, so the choices are fixed with the list and need no generator
    // at run time.
    quint64 pick = 0;    // which row, marker, key or point
    int amount = 0;      // pixels, steps, a slider value, a way of doing it
    double time = 0.0;   // seconds
    QString text;        // a name, or what goes into the seconds field
    // 64 bits cover 32 boxes. Zeros are shifted in behind them, so any further box would be
    // answered the way of 0, with Escape.
    quint64 answers = 0; // how the message boxes it raises are answered, two bits each
};

// ---------------------------------------------------------------------------
// Values a hostile or unlucky user gives.

QString Repeated(const QString &chunk, int length)
{
    // The last chunk is cut off at the wanted length, which counts UTF-16 units. The chunk must
    // not be empty, or the loop would never end.
    QString text;
    while (text.size() < length)
        text += chunk;
    return text.left(length);
}

QString RandomName(Random &random)
{
    // Texts that a rich-text label would render as markup, and place marks that a careless
    // formatting call would fill in.
    static const std::vector<QString> markup = {
        QStringLiteral("<b>bold</b>"),          QStringLiteral("<img src=x onerror=alert(1)>"),
        QStringLiteral("<a href='x'>link</a>"), QStringLiteral("&amp;&lt;&gt;"),
        QStringLiteral("</table><p>"),          QStringLiteral("%1 %s %n")};
    static const std::vector<QString> rightToLeft = {
        QStringLiteral("مسار الكاميرا"), QStringLiteral("נתיב 2"), QStringLiteral("\u202Eabc"),
        QStringLiteral("abc\u200F"), QStringLiteral("שלום \u05D0123")};
    // Some entries take several code points for one visible character. Two hold half of a
    // surrogate pair, which is no valid text on its own.
    static const std::vector<QString> emojiAndLoneSurrogates = {
        QStringLiteral("🚗💨"),
        QStringLiteral("👨‍👩‍👧‍👦 路线"),
        QStringLiteral("🏳️‍🌈"),
        QStringLiteral("A") + QChar(0xD800),
        QChar(0xDC00) + QStringLiteral("A"),
        QStringLiteral("\U0001F600"),
        QStringLiteral("e\u0301\u0301\u0301")};
    // trimmed() empties all of these but the last: a zero-width space is invisible yet does not
    // count as white space.
    static const std::vector<QString> blank = {QString(),
                                               QStringLiteral(" "),
                                               QStringLiteral("   "),
                                               QStringLiteral("\t"),
                                               QStringLiteral("\u3000"),
                                               QStringLiteral(" \u00A0 "),
                                               QStringLiteral("\u200B")};
    // Ordinary names, with pairs that differ only in case, blanks at either end and a line break
    // inside.
    static const std::vector<QString> plain = {
        QStringLiteral("方案1"),  QStringLiteral("方案"),   QStringLiteral("视点漫游"),
        QStringLiteral("Bridge"), QStringLiteral("bridge"), QStringLiteral("a b"),
        QStringLiteral(" lead"),  QStringLiteral("trail "), QStringLiteral("x\ny")};
    // The special kinds get one draw in eight apiece. The two numbers left over make a short word
    // of one to ten letters.
    switch (random.Below(8)) {
    case 0:
        return random.Pick(markup);
    case 1:
        return random.Pick(rightToLeft);
    case 2:
        return random.Pick(emojiAndLoneSurrogates);
    case 3:
        return random.Pick(blank);
    case 4:
        return Repeated(random.Chance(50) ? QStringLiteral("长名字") : QStringLiteral("long-"),
                        random.Chance(10) ? random.Between(1000, 5000) : random.Between(100, 400));
    case 5:
        return random.Pick(plain);
    default: {
        QString name;
        const int length = random.Between(1, 10);
        for (int i = 0; i < length; ++i)
            name += QLatin1Char(char('a' + random.Below(26)));
        return name;
    }
    }
}

QString RandomSecondsText(Random &random)
{
    // Texts at both ends of the range, with signs, exponents, foreign digits and words for numbers
    // that are not finite, along with unfinished ones such as a lone point.
    static const std::vector<QString> texts = {QStringLiteral("0"),
                                               QStringLiteral("12.5"),
                                               QStringLiteral("86399.99"),
                                               QStringLiteral("86399.991"),
                                               QStringLiteral("86400"),
                                               QStringLiteral("90000"),
                                               QStringLiteral("-1"),
                                               QStringLiteral("-"),
                                               QStringLiteral("-0"),
                                               QStringLiteral("1e5"),
                                               QStringLiteral("1e308"),
                                               QStringLiteral("nan"),
                                               QStringLiteral("NaN"),
                                               QStringLiteral("inf"),
                                               QStringLiteral("-inf"),
                                               QStringLiteral("infinity"),
                                               QStringLiteral("+5"),
                                               QStringLiteral(" 5"),
                                               QStringLiteral("1,5"),
                                               QStringLiteral("0x1A"),
                                               QStringLiteral("١٢٣"),
                                               QStringLiteral("１２"),
                                               QString(),
                                               QStringLiteral("."),
                                               QStringLiteral("5."),
                                               QStringLiteral(".5"),
                                               QStringLiteral("00012.30"),
                                               QStringLiteral("1.234"),
                                               QStringLiteral("4.9e-324")};
    if (random.Chance(40))
        return random.Pick(texts);
    // Up to three decimals, though the field takes two, and up to 100000 although it ends at
    // 86399.99. So part of these texts gets cut short by the validator while being typed.
    const int decimals = random.Below(4);
    return QString::number(random.Unit() * 100000.0, 'f', decimals);
}

// Times a host may hand the panel, including the unreasonable ones.
double RandomHostTime(Random &random)
{
    // Includes both zeros, values just past the last time, huge ones and those that are not
    // finite. Check() demands that the panel's current time is still finite afterwards.
    static const std::vector<double> edges = {0.0,
                                              -0.0,
                                              86399.99,
                                              86399.995,
                                              86400.0,
                                              -1.0,
                                              -1e9,
                                              1e6,
                                              26843545.6,
                                              1e12,
                                              1e308,
                                              std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::denorm_min(),
                                              std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity()};
    // Four equal shares: the edges, tenths of a second up to 99.9, the whole day, and the first
    // 200 s, where most of the visible timeline lies.
    switch (random.Below(4)) {
    case 0:
        return random.Pick(edges);
    case 1:
        return random.Below(1000) * 0.1; // on or near a tick
    case 2:
        return random.Unit() * 86399.99;
    default:
        return random.Unit() * 200.0;
    }
}

// Keyframe times the store may hold: anything finite and not negative, also
// far past what the editor can reach.
double RandomKeyframeTime(Random &random)
{
    static const std::vector<double> beyond = {86399.991,
                                               86400.0,
                                               1e6,
                                               26843545.6,
                                               2684354.56,
                                               1e12,
                                               1e300,
                                               1e308,
                                               std::numeric_limits<double>::max(),
                                               std::numeric_limits<double>::denorm_min()};
    // Half of the keyframes fall in the first minute, so that there are markers to see and drag. A
    // quarter are multiples of 0.2 s up to 119.8 and may coincide; a scheme is keyed by time, so
    // it then holds fewer than were drawn.
    switch (random.Below(8)) {
    case 0:
        return random.Pick(beyond);
    case 1:
        return random.Unit() * 86399.99;
    case 2:
    case 3:
        return random.Below(600) * 0.2;
    default:
        return random.Unit() * 60.0;
    }
}

// ---------------------------------------------------------------------------
// Answers every modal message box as it comes up, as the action says, and
// notes a box that is not the panel's.

class BoxAnswerer : public QObject
{
public:
    // A filter on the application sees the events of every object, so no box has to be announced
    // to it beforehand.
    BoxAnswerer() { qApp->installEventFilter(this); }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }

    // Called before every action. The answers and the complaint start afresh, while the count of
    // boxes shown goes on through the whole run.
    void Arm(quint64 answers, QWidget *pPanel)
    {
        m_answers = answers;
        m_pPanel = pPanel;
        complaint.clear();
    }

    int shown = 0;
    QString complaint; // a box that is not the panel's, or one left open

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter only takes note. It returns false on every path, so the watched object still
        // gets its event.
        if (event->type() != QEvent::Show)
            return false;
        if (qobject_cast<QMessageBox *>(watched)) {
            // While the Show event is being delivered the box cannot take input yet. A zero timer
            // fires in the box's own event loop, which is also the only loop running while the
            // action waits for the answer.
            QTimer::singleShot(0, this, [this] { Answer(0); });
        } else if (auto *pMenu = qobject_cast<QMenu *>(watched)) {
            // Qt's own context menus (scroll bars, line edits) are closed unused.
            QPointer<QMenu> pOpen = pMenu;
            // The menu may be deleted before the timer fires, so the timer's function holds a
            // QPointer that is null by then.
            QTimer::singleShot(0, this, [pOpen] {
                if (pOpen)
                    pOpen->close();
            });
        }
        return false;
    }

private:
    void Answer(int attempt)
    {
        // If the box is not yet the active modal widget, the timer is set again, up to 1000 times.
        // After that a box still open is left for Check() to report.
        auto *pBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!pBox || !pBox->isVisible()) {
            if (attempt < 1000)
                QTimer::singleShot(0, this, [this, attempt] { Answer(attempt + 1); });
            return;
        }
        ++shown;
        if (pBox->windowTitle() != QString::fromUtf8(kBoxTitle))
            complaint = QStringLiteral("a box titled \"%1\"").arg(pBox->windowTitle());
        else if (pBox->parentWidget() != m_pPanel)
            complaint = QStringLiteral("a box \"%1\" not parented to the panel").arg(pBox->text());
        // The two lowest bits answer this box and the rest move down for the next. With answers
        // ending in binary 1101, the first box gets way 1, Return, and the second way 3, its last
        // button.
        const int way = int(m_answers & 3);
        m_answers >>= 2;
        switch (way) {
        case 0:
            QTest::keyClick(pBox, Qt::Key_Escape);
            break;
        case 1:
            QTest::keyClick(pBox, Qt::Key_Return);
            break;
        default: {
            // Way 2 clicks the first button in the list and way 3 the last. With a single button
            // both do the same.
            const QList<QAbstractButton *> buttons = pBox->buttons();
            if (!buttons.isEmpty())
                buttons.at(way == 2 ? 0 : buttons.size() - 1)->click();
            break;
        }
        }
        if (pBox->isVisible()) // the key was not taken: never leave a box open
            pBox->done(QMessageBox::No);
    }

    quint64 m_answers = 0;
    // The panel the box should belong to, taken again for every action as the panel stands then.
    QPointer<QWidget> m_pPanel;
};

// ---------------------------------------------------------------------------
// The host's side of keyframe editing: a capture writes a camera of the seed's
// choosing through the store, as a host writes its viewport's camera.

class HostCamera : public RoamPanelEventHandlerBase
{
public:
    // The seed is changed by a constant, so the cameras do not repeat the numbers with which the
    // store is filled from the same seed.
    explicit HostCamera(quint64 seed) : m_random(seed ^ 0xC2B2AE3D27D4EB4Full) {}

    // The numbers are drawn before the scheme is looked at, so a call without a scheme moves the
    // stream on as well. It writes nothing but still returns true.
    bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time) override
    {
        CameraPositionParam camera;
        camera.eye = pelta::Vector3d(m_random.Unit() * 1000.0, m_random.Unit() * 1000.0,
                                     m_random.Unit() * 100.0);
        camera.target = pelta::Vector3d(m_random.Unit() * 1000.0, m_random.Unit() * 1000.0, 0.0);
        camera.up = pelta::Vector3d(0.0, 0.0, 1.0);
        if (pRoamScheme && CRoamSchemeManager::GetInstance())
            CRoamSchemeManager::GetInstance()->SetKeyframe(pRoamScheme->GetName(), time, camera);
        return true;
    }

private:
    Random m_random;
};

// ---------------------------------------------------------------------------
// The panel in a host window, filled from the seed.

class World
{
public:
    explicit World(quint64 seed);
    // The message handler writes through this pointer into a member of this object, so it has to
    // be cleared before the object is gone.
    ~World() { g_pQtWarnings = nullptr; }

    bool IsReady() const { return m_ready; }
    QString Check();
    void Perform(const Action &action);

    // Widgets, found once the panel is built.
    CRoamPanel *Panel() const { return RoamWidgetUtils::GetRoamPanel(); }
    QMainWindow &Window() { return m_host.Window(); }
    QWindow *Handle() { return m_host.Window().windowHandle(); }

    testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    BoxAnswerer answerer;
    HostCamera camera;
    // These pointers are looked up once, in the constructor. Check() and Perform() use them
    // without testing, so the widgets have to live on while the panel is hidden and shown again.
    QPointer<QTreeView> pTree;
    QPointer<QStandardItemModel> pModel;
    QPointer<CKeyframeManagerPage> pPage;
    QPointer<CGanttChartWidget> pChart;
    QPointer<CTimeIndicatorWidget> pIndicator;
    QPointer<QScrollArea> pTimelineArea;
    QPointer<QScrollArea> pGanttArea;
    QPointer<QLineEdit> pSeconds;
    QPointer<QSlider> pSlider;
    QPointer<QSplitter> pSplitter;
    // Markers a press reached since the last zoom change: dropped where the
    // drag left them, they need not stand on their time's pixel.
    QList<QPointer<CKeyframeWidget>> displaced;
    // Qt's warnings during the last action.
    QStringList qtWarnings;
    // What the actions changed, to show that they reach the panel.
    int nameChanges = 0;
    int keyframeChanges = 0;
    int timeChanges = 0;
    int zoomChanges = 0;

    // Window coordinates of a point of a widget, kept inside the window.
    QPoint At(QWidget *pWidget, const QPoint &point);
    bool IsOnPanel(const QPoint &at);
    void Press(const QPoint &at, Qt::MouseButton button = Qt::LeftButton);
    void Release(const QPoint &at, Qt::MouseButton button = Qt::LeftButton);
    void Click(const QPoint &at, Qt::MouseButton button = Qt::LeftButton);
    void Drag(const QPoint &from, const QPoint &to, int steps,
              Qt::MouseButton button = Qt::LeftButton);
    void ClickButton(const char *objectName);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void TypeInFocus(const QString &text, bool paste);

private:
    // Declared after the store, the document, the answerer and the camera, so the window is
    // destroyed before them. Moving it up would let the window outlive what its panel works on.
    testsupport::ScopedHostWindow m_host;
    bool m_ready = false;
};

// Rows, in layout order, of the Gantt chart.
QList<CGanttChartRowWidget *> LaidOutRows(CGanttChartWidget *pChart)
{
    // The order counts, because Check() matches row i with scheme i. Layout items without a
    // widget, such as a stretch, fail the cast and are skipped.
    QList<CGanttChartRowWidget *> rows;
    QLayout *pLayout = pChart ? pChart->layout() : nullptr;
    for (int i = 0; pLayout && i < pLayout->count(); ++i) {
        if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(pLayout->itemAt(i)->widget()))
            rows.append(pRow);
    }
    return rows;
}

World::World(quint64 seed) : camera(seed)
{
    // The status outlives a World. While shrinking, many are made in one process, and an earlier
    // run may have ended in playback.
    CPlayStatusManager::GetInstance()->SetStopped();
    Random random(seed);
    // One run in twenty starts with an empty store, which is a state of its own for the tree and
    // the chart.
    const int nSchemes = random.Chance(5) ? 0 : random.Between(1, 9);
    for (int i = 0; i < nSchemes; ++i) {
        QString name = random.Chance(70) ? QString() : RandomName(random);
        // A name that is blank or that the store refuses is replaced by an empty one. Such names
        // can therefore come in only by way of the rename actions, where a user would enter them.
        if (name.trimmed().isEmpty() || !store.CheckName(name))
            name = QString(); // the store's own default name
        std::shared_ptr<CRoamScheme> pScheme = store.Create(name);
        // Some schemes stay without keyframes, so that rows without markers occur too.
        const int nKeyframes = random.Chance(15) ? 0 : random.Between(1, 14);
        for (int k = 0; pScheme && k < nKeyframes; ++k)
            pScheme->SetKeyframe(RandomKeyframeTime(random), CameraPositionParam());
    }

    // The size is fixed before the window is shown. Points are computed from the geometry, so
    // another start size would make the same list hit other things.
    Window().resize(1000, 520);
    RoamWidgetUtils::ShowRoamPanel(&document);
    // Keyframe editing is on in most runs, off (the panel as it was before) in some.
    RoamWidgetUtils::SetKeyframeEditingEnabled(!random.Chance(25));
    // The handler is what makes a capture write a keyframe. It is added after ShowRoamPanel(),
    // when the event object is asked for.
    if (RoamPanelEvent *pEvent = RoamWidgetUtils::GetRoamPanelEvent())
        pEvent->AddHandler(&camera);
    Window().show();
    // An early return leaves m_ready false, and Run() then reports a setup failure instead of
    // playing actions on half a panel.
    if (!QTest::qWaitForWindowExposed(&Window()))
        return;
    // Keys go to the focus widget, and there is none unless the window is active.
    Window().activateWindow();
    if (!QTest::qWaitForWindowActive(&Window()))
        return;
    CRoamPanel *pPanel = Panel();
    if (!pPanel)
        return;
    pTree = pPanel->findChild<CRoamSchemeManagerPage *>()->GetTreeView();
    pModel = pPanel->findChild<CRoamSchemeManagerPage *>()->GetTreeModel();
    pPage = pPanel->findChild<CKeyframeManagerPage *>();
    pChart = pPage->GetGanttChartWidget();
    pIndicator = pPage->findChild<CTimeIndicatorWidget *>();
    pTimelineArea = pPage->findChild<QScrollArea *>(QStringLiteral("TimelineScrollArea"));
    pGanttArea = pPage->findChild<QScrollArea *>(QStringLiteral("GanttChartScrollArea"));
    pSeconds = pPage->findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"));
    pSlider = pPage->findChild<QSlider *>();
    pSplitter = pPanel->findChild<QSplitter *>();
    // All the lookups have to succeed, because later code uses these pointers without testing
    // them.
    m_ready = pTree && pModel && pPage && pChart && pIndicator && pTimelineArea && pGanttArea
              && pSeconds && pSlider && pSplitter;
}

// Returns an empty text if everything holds, otherwise the first rule found broken. Later checks
// build on earlier ones: rows are paired by index only once the counts agree.
QString World::Check()
{
    if (!answerer.complaint.isEmpty())
        return answerer.complaint;
    if (QApplication::activeModalWidget())
        return QStringLiteral("a modal box is still open");

    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    store.Items(schemes);
    const int count = int(schemes.size());
    // A set drops duplicates, so it is smaller than the list as soon as two schemes have the same
    // name.
    QSet<QString> names;
    for (const auto &pScheme : schemes) {
        if (!pScheme)
            return QStringLiteral("the store holds an empty entry");
        names.insert(pScheme->GetName());
    }
    if (names.size() != count)
        return QStringLiteral("two schemes share a name");
    if (pModel->rowCount() != count)
        return QStringLiteral("the tree has %1 rows, the store %2 schemes")
            .arg(pModel->rowCount())
            .arg(count);
    const QList<CGanttChartRowWidget *> rows = LaidOutRows(pChart);
    // The second count takes in rows that are no longer in the layout but are still children of
    // the chart, such as one that was removed but never deleted.
    if (rows.size() != count || pChart->findChildren<CGanttChartRowWidget *>().size() != count)
        return QStringLiteral("the Gantt chart has %1 rows, the store %2 schemes")
            .arg(rows.size())
            .arg(count);

    const float zoom = pPage->GetZoomLevel();
    // A marker deleted since the press leaves a null entry in the set. That does no harm, for the
    // markers looked up in it below are existing ones.
    const QSet<CKeyframeWidget *> dropped = [this] {
        QSet<CKeyframeWidget *> set;
        for (const auto &pMarker : qAsConst(displaced))
            set.insert(pMarker.data());
        return set;
    }();
    for (int i = 0; i < count; ++i) {
        const QString name = schemes[size_t(i)]->GetName();
        // Model items are no QObjects, so the row class is found with dynamic_cast.
        auto *pItem = dynamic_cast<CRoamTreeItem *>(pModel->item(i));
        if (!pItem)
            return QStringLiteral("tree row %1 is no scheme row").arg(i);
        // The visible text and the stored name are compared separately. An edit that changed only
        // one of them would look right until the next rename.
        if (pItem->text() != name || pItem->data(kSchemeNameRole).toString() != name)
            return QStringLiteral("tree row %1 reads \"%2\" (stored name \"%3\"), the store \"%4\"")
                .arg(i)
                .arg(pItem->text().left(40), pItem->data(kSchemeNameRole).toString().left(40),
                     name.left(40));
        // Each side is asked for the other. A row moved or replaced on one side only would pass a
        // check in a single direction.
        if (pItem->GetGanttChartRowWidget() != rows[i] || rows[i]->GetRoamTreeItem() != pItem)
            return QStringLiteral("tree row %1 and Gantt row %1 are not linked both ways").arg(i);

        const std::map<double, CameraPositionParam> &keyframes =
            schemes[size_t(i)]->GetSchemeData();
        QList<CKeyframeWidget *> markers;
        rows[i]->GetKeyframeWidgets(markers);
        // Built in ascending time; edits may add or move markers out of that order.
        std::stable_sort(markers.begin(), markers.end(),
                         [](const CKeyframeWidget *pA, const CKeyframeWidget *pB) {
                             return pA->GetTime() < pB->GetTime();
                         });
        // The loop below steps through markers and keyframes together and ends with the markers.
        // Only equal counts keep the map's iterator from running past its end.
        if (markers.size() != int(keyframes.size()))
            return QStringLiteral("Gantt row %1 has %2 markers for %3 keyframes")
                .arg(i)
                .arg(markers.size())
                .arg(keyframes.size());
        auto keyframe = keyframes.cbegin();
        for (int k = 0; k < markers.size(); ++k, ++keyframe) {
            CKeyframeWidget *pMarker = markers[k];
            // An exact comparison of doubles is meant here: the marker has to carry the very key
            // of the map, or an edit would not find its keyframe.
            if (pMarker->GetTime() != keyframe->first)
                return QStringLiteral(
                           "marker %1 of Gantt row %2 stands for %3 s, the keyframe is at %4 s")
                    .arg(k)
                    .arg(i)
                    .arg(pMarker->GetTime(), 0, 'g', 17)
                    .arg(keyframe->first, 0, 'g', 17);
            if (!pMarker->geometry().isValid())
                return QStringLiteral(
                           "marker %1 of Gantt row %2 (%3 s) has no valid geometry: %4 to %5")
                    .arg(k)
                    .arg(i)
                    .arg(keyframe->first, 0, 'g', 17)
                    .arg(pMarker->geometry().left())
                    .arg(pMarker->geometry().right());
            // The pixel of a far keyframe does not fit an int, hence 64 bits. A marker stands
            // centred on it: one 10 pixels wide on pixel 100 has its left edge at 95.
            const qint64 pixel = RoamWidgetUtils::GetTimeLocalPosition(keyframe->first, zoom);
            const qint64 expectedLeft = pixel - pMarker->width() / 2;
            // Past the widest timeline a marker only has to stay out of sight.
            const bool placed = expectedLeft < kWidestTimeline ? pMarker->x() == expectedLeft
                                                               : pMarker->x() >= kWidestTimeline;
            // Markers a press has reached are exempt from the position rule until the next change
            // of zoom. Their time and their number are still checked above.
            if (!dropped.contains(pMarker) && (!placed || pMarker->y() != 0))
                return QStringLiteral("marker %1 of Gantt row %2 (%3 s) is at (%4, %5), its time's "
                                      "pixel at zoom %6 puts it at (%7, 0)")
                    .arg(k)
                    .arg(i)
                    .arg(keyframe->first, 0, 'g', 17)
                    .arg(pMarker->x())
                    .arg(pMarker->y())
                    .arg(double(zoom))
                    .arg(expectedLeft);
        }
    }
    // Tested before the position is computed, since NaN or infinity has no pixel to compare with.
    if (!std::isfinite(pPage->GetCurrentTime()))
        return QStringLiteral("the current time is %1").arg(pPage->GetCurrentTime());

    // The indicator stands over the current time (on the widest timeline's last
    // tick past it, as far left of the start before it).
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    // Integer division followed by multiplication rounds down to a whole tick. The widest timeline
    // less one is 16777213, so a spacing of 10 would give 16777210.
    const qint64 lastTick = (kWidestTimeline - 1) / config.tickSpacing * config.tickSpacing;
    // Clamped in 64 bits before it is made an int: a current time of 1e12 s would otherwise
    // overflow.
    const int position = int(qBound<qint64>(
        -kWidestTimeline, RoamWidgetUtils::GetTimeLocalPosition(pPage->GetCurrentTime(), zoom),
        lastTick));
    QWidget *pStrip = pTimelineArea->widget();
    // mapTo() takes in how far the timeline is scrolled, so this gives the place where the time is
    // on the page now, not where it is in the content.
    const int expectedCentre = pStrip->mapTo(pPage, QPoint(position, 0)).x();
    const int centre = pIndicator->x() + pIndicator->width() / 2;
    // While the page is hidden the position is not compared, though everything else still is.
    if (pPage->isVisible() && centre != expectedCentre)
        return QStringLiteral(
                   "the indicator's centre is at page x %1, the current time %2 s is at %3")
            .arg(centre)
            .arg(pPage->GetCurrentTime(), 0, 'g', 17)
            .arg(expectedCentre);

    // Checked last, so that a broken rule of the panel itself is reported in preference to a
    // warning that may merely follow from it.
    if (!qtWarnings.isEmpty())
        return QStringLiteral("Qt warned: ") + qtWarnings.join(QLatin1String("; "));
    return QString();
}

QPoint World::At(QWidget *pWidget, const QPoint &point)
{
    // Without a widget the point is taken to be in window coordinates already and is only clamped:
    // an x of -20 becomes 1.
    const QPoint at = pWidget ? pWidget->mapTo(&Window(), point) : point;
    // QTest takes (0, 0) for "the middle of the window".
    return QPoint(qBound(1, at.x(), Window().width() - 1),
                  qBound(1, at.y(), Window().height() - 1));
}

// Presses go to the panel only: one clamped onto the dock's title bar would
// float the dock or start moving it.
bool World::IsOnPanel(const QPoint &at)
{
    CRoamPanel *pPanel = Panel();
    // False for a hidden panel as well, so mouse actions do nothing until it is shown. The action
    // that shows it has weight 8 against 1 for hiding, which keeps such stretches short.
    return pPanel && pPanel->isVisible() && pPanel->rect().contains(pPanel->mapFrom(&Window(), at));
}

void World::Press(const QPoint &at, Qt::MouseButton button)
{
    // The marker this press reaches, directly or through the indicator above it.
    QWidget *pHit = Window().childAt(at);
    // Looked up before the event is sent, because the press itself may move, delete or cover what
    // is under the mouse.
    CKeyframeWidget *pMarker = qobject_cast<CKeyframeWidget *>(pHit);
    // The indicator lies above the chart and takes the press itself. It is asked which marker is
    // below the point, since a press passed on displaces that marker too.
    if (!pMarker && pHit && pHit == pIndicator)
        pMarker = pIndicator->GetKeyFrameWidget(Window().mapToGlobal(at));
    if (pMarker)
        displaced.append(pMarker);
    // The event goes to the native window, so Qt picks the receiving widget, grabs the mouse and
    // moves the focus as it does for real input.
    QTest::mousePress(Handle(), button, Qt::NoModifier, at);
}

void World::Release(const QPoint &at, Qt::MouseButton button)
{
    // Not tested against the panel: a drag may end off it, and a button once pressed has to come
    // up again.
    QTest::mouseRelease(Handle(), button, Qt::NoModifier, at);
}

void World::Click(const QPoint &at, Qt::MouseButton button)
{
    if (!IsOnPanel(at))
        return;
    Press(at, button);
    Release(at, button);
}

void World::Drag(const QPoint &from, const QPoint &to, int steps, Qt::MouseButton button)
{
    // Only the start has to be on the panel. The way and the end are merely kept inside the
    // window.
    if (!IsOnPanel(from))
        return;
    Press(from, button);
    for (int i = 1; i <= steps; ++i) {
        // Points at equal distances that end exactly on the target: 100 pixels in 2 steps are
        // moves to 50 and 100. The way is multiplied before it is divided, so nothing is lost to
        // rounding on the way.
        const QPoint step = from + (to - from) * i / steps;
        QTest::mouseMove(Handle(), At(nullptr, step));
    }
    Release(At(nullptr, to), button);
}

void World::ClickButton(const char *objectName)
{
    // The button is pressed at its centre with the mouse rather than by click(), so a disabled or
    // covered button behaves as it would for a user.
    auto *pButton = Panel()->findChild<QPushButton *>(QLatin1String(objectName));
    if (pButton)
        Click(At(pButton, pButton->rect().center()));
}

void World::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Sent to the window and not to a widget, so that shortcuts and the focus decide who gets the
    // key.
    QTest::keyClick(Handle(), key, modifiers);
}

// Types into the focus widget key by key, or pastes (what cannot be typed).
void World::TypeInFocus(const QString &text, bool paste)
{
    // Without a focus widget there is nobody to type to and the text is dropped.
    QWidget *pFocus = QApplication::focusWidget();
    if (!pFocus)
        return;
    const bool typeable = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F; // what QTest can type
    });
    // Long texts are pasted too, since typing thousands of characters key by key would take up the
    // run. A paste reaches a validator as one change, whereas typed keys are judged singly.
    if (paste || !typeable || text.size() > 40) {
        QGuiApplication::clipboard()->setText(text);
        // Ctrl+V is sent to the focus widget itself, so no shortcut of the window can take it
        // first.
        QTest::keyClick(pFocus, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(pFocus, text);
    }
}

// ---------------------------------------------------------------------------
// The actions. Each has a weight, makes its parameters from the generator and
// plays them on the panel. New kinds of action are one row each.

struct ActionType
{
    // One row of the table. The generate function sees only the generator and never the panel, so
    // a list can be made in advance and cut down; perform looks up what the numbers mean when the
    // action runs.
    const char *name;
    int weight;
    std::function<void(Random &, Action &)> generate;
    std::function<void(World &, const Action &)> perform;
    std::function<QString(const Action &)> describe;
};

// A row of the tree that can be seen, or -1.
int VisibleRow(World &world, quint64 pick)
{
    // The pick counts among the rows in sight only: with four visible and a pick of 10, it is the
    // third, as 10 % 4 = 2.
    QList<int> rows;
    const QRect viewport = world.pTree->viewport()->rect();
    for (int i = 0; i < world.pModel->rowCount(); ++i) {
        if (viewport.intersects(world.pTree->visualRect(world.pModel->index(i, 0))))
            rows.append(i);
    }
    return rows.isEmpty() ? -1 : rows.at(int(pick % quint64(rows.size())));
}

QPoint RowPoint(World &world, int nRow)
{
    if (nRow < 0) // below the last row, or the middle of an empty list
        return world.At(world.pTree->viewport(), QPoint(world.pTree->viewport()->width() / 2,
                                                        world.pTree->viewport()->height() - 3));
    // The row's centre in the viewport. For a row partly in sight it may lie outside, in which
    // case At() still clamps it to the window.
    const QRect rect = world.pTree->visualRect(world.pModel->index(nRow, 0));
    return world.At(world.pTree->viewport(), rect.center());
}

// Content x of a time in the timeline, then the window point on the ruler.
QPoint RulerPoint(World &world, double time)
{
    const float zoom = world.pPage->GetZoomLevel();
    // A position in the content, which may be far wider than the window. At() subtracts the
    // scrolling and clamps what is out of sight.
    const int x = RoamWidgetUtils::GetTimeLocalPosition(time, zoom);
    QWidget *pContent = world.pTimelineArea->widget();
    return world.At(pContent, QPoint(x, pContent->height() / 2));
}

// A time within the part of the timeline that can be seen.
double VisibleTime(World &world, quint64 pick)
{
    const float zoom = world.pPage->GetZoomLevel();
    // The scroll bar's value is the content pixel at the left edge. Scrolled to 200 with a width
    // of 600, a pick of 650 means pixel 200 + 50 = 250, turned into a time at the present zoom.
    const int left = world.pGanttArea->horizontalScrollBar()->value();
    const int width = qMax(1, world.pGanttArea->viewport()->width());
    return RoamWidgetUtils::GetLocalPositionTime(left + int(pick % quint64(width)), zoom);
}

CKeyframeWidget *VisibleMarker(World &world, quint64 pick)
{
    // A marker counts if its centre is in the viewport, for that is the point the actions press.
    // Null means that none is in sight.
    QList<CKeyframeWidget *> visible;
    const QRect viewport = world.pGanttArea->viewport()->rect();
    for (CKeyframeWidget *pMarker : RoamWidgetUtils::GetAllKeyFrameWidget(world.pPage)) {
        const QPoint centre =
            pMarker->mapTo(world.pGanttArea->viewport(), pMarker->rect().center());
        if (viewport.contains(centre) && pMarker->isVisible())
            visible.append(pMarker);
    }
    return visible.isEmpty() ? nullptr : visible.at(int(pick % quint64(visible.size())));
}

// A point of a widget chosen by pick, in window coordinates.
QPoint PointIn(World &world, QWidget *pWidget, quint64 pick)
{
    // The x comes from the low part of the pick and the y from its quotient by 4096, so that the
    // two vary independently. A pick of 8200 in a widget 500 wide and at least 3 high gives x 200
    // and y 2.
    return world.At(pWidget, QPoint(int(pick % quint64(qMax(1, pWidget->width()))),
                                    int((pick / 4096) % quint64(qMax(1, pWidget->height())))));
}

QString Shortened(const QString &text)
{
    // Texts of over 24 units are cut to 20, followed by their full length, as names can run to
    // thousands.
    QString shown =
        text.size() > 24 ? text.left(20) + QStringLiteral("…(%1)").arg(text.size()) : text;
    // A name with a line break would tear the report apart, where one action takes one line.
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

const std::vector<Qt::Key> &ActionKeys()
{
    // The pick is taken modulo the length of this list, so an entry added or moved changes what an
    // old seed plays.
    static const std::vector<Qt::Key> keys = {
        Qt::Key_Delete, Qt::Key_Up,     Qt::Key_Down,      Qt::Key_Left, Qt::Key_Right,
        Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Escape,    Qt::Key_F2,   Qt::Key_Home,
        Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,  Qt::Key_Tab,  Qt::Key_Backtab,
        Qt::Key_Space,  Qt::Key_A,      Qt::Key_Backspace, Qt::Key_F};
    return keys;
}

// Mostly none; now and then Ctrl or Shift.
Qt::KeyboardModifiers KeyModifiers(int choice)
{
    // The choice is a number from 0 to 7, so one key in eight comes with Ctrl and one with Shift.
    return choice == 6 ? Qt::ControlModifier : choice == 7 ? Qt::ShiftModifier : Qt::NoModifier;
}

// The amount, 0 to 47, packs three choices: its parity is how the editor is opened, the next two
// bits whether the name is pasted, and the quotient by 8 how the editor is left. 27 is a double
// click, typed text if it can be typed, and Tab.
void RenameRow(World &world, const Action &action)
{
    const int nRow = VisibleRow(world, action.pick);
    if (nRow < 0)
        return;
    const QPoint at = RowPoint(world, nRow);
    if (action.amount % 2 == 0) {
        world.Click(at);
        world.Key(Qt::Key_F2);
    } else if (world.IsOnPanel(at)) {
        QTest::mouseDClick(world.Handle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Lets the tree open its editor and give it the focus before the focus widget is asked for.
    QCoreApplication::processEvents();
    // The editor may not have opened, for instance if the panel is hidden. The name is then not
    // entered, but the key or click that would leave the editor is still played.
    if (qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        // The whole old name is selected, so that the new text replaces it instead of being added
        // to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        world.TypeInFocus(action.text, (action.amount / 2) % 4 == 0);
    }
    switch ((action.amount / 8) % 6) {
    case 0:
    case 1:
        world.Key(Qt::Key_Return);
        break;
    case 2:
        world.Key(Qt::Key_Escape);
        break;
    case 3:
        world.Key(Qt::Key_Tab);
        break;
    case 4: // leave the editor by picking another row
        // The pick is divided to choose the other row, which can turn out to be the same one.
        // Without a row in sight the click goes to the lower end of the list.
        world.Click(RowPoint(world, VisibleRow(world, action.pick / 7)));
        break;
    default: // or by pressing in the Gantt chart
        world.Click(world.At(world.pGanttArea->viewport(), QPoint(40, 5)));
        break;
    }
}

// The amount, 0 to 14, packs two choices: a multiple of 3 pastes the text, and its quotient by 3
// says how the field is left. 10 types where possible and leaves with Tab, as 10 % 3 = 1 and 10 /
// 3 = 3.
void TypeSeconds(World &world, const Action &action)
{
    world.Click(world.At(world.pSeconds, world.pSeconds->rect().center()));
    // Selecting goes to the field itself, while the text goes to whatever has the focus. The two
    // are the same widget if the click above reached the field.
    QTest::keyClick(world.pSeconds, Qt::Key_A, Qt::ControlModifier);
    world.TypeInFocus(action.text, action.amount % 3 == 0);
    switch ((action.amount / 3) % 5) {
    case 0:
    case 1:
    case 2:
        world.Key(Qt::Key_Return);
        break;
    case 3:
        world.Key(Qt::Key_Tab);
        break;
    default:
        break; // the field keeps the focus and the text
    }
}

void DragIndicator(World &world, const Action &action)
{
    // The present geometry is used, so the press is aimed where the indicator stands now, wherever
    // earlier actions left it.
    const QRect geometry = world.pIndicator->geometry();
    const int centre = geometry.left() + geometry.width() / 2;
    // On the triangle over the ruler, or somewhere down the line.
    const int y = action.pick % 2 == 0
                      ? 5
                      : 24 + int((action.pick / 2) % quint64(qMax(1, geometry.height() - 24)));
    const QPoint from = world.At(world.pPage, QPoint(centre, geometry.top() + y));
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(world.pPage->GetZoomLevel(), config);
    // With a tick spacing of 10 pixels, an amount of 3 is 15 pixels. Odd amounts therefore end
    // midway between two ticks, where rounding to a tick can go either way.
    const int dx = action.amount * config.tickSpacing / 2; // half ticks, either way
    world.Drag(from, from + QPoint(dx, 0), 1 + int((action.pick / 97) % 4));
}

void DragMarker(World &world, const Action &action)
{
    CKeyframeWidget *pMarker = VisibleMarker(world, action.pick);
    // With no marker in sight the same drag is made on the chart itself, which must leave the
    // keyframes alone.
    const QPoint from =
        pMarker ? world.At(pMarker, pMarker->rect().center())
                : world.At(world.pGanttArea->viewport(), QPoint(int(action.pick % 500), 10));
    // One drag in eight uses the right button. The divisors here differ from one another so that
    // the marker, the button and the number of moves do not go hand in hand.
    const Qt::MouseButton button = (action.pick / 13) % 8 == 0 ? Qt::RightButton : Qt::LeftButton;
    world.Drag(from, from + QPoint(action.amount, 0), 1 + int((action.pick / 31) % 3), button);
}

void Wheel(World &world, const Action &action)
{
    QWidget *pArea = nullptr;
    // Half of the wheel actions go to the chart, a quarter to the tree and a quarter to the ruler.
    switch (action.pick % 4) {
    case 0:
        pArea = world.pTree->viewport();
        break;
    case 1:
        pArea = world.pTimelineArea->viewport();
        break;
    default:
        pArea = world.pGanttArea->viewport();
        break;
    }
    const QPoint at = PointIn(world, pArea, action.pick / 4);
    // The event is meant for the innermost widget under the mouse, as Qt would choose it. Widgets
    // that ignore it let it pass on to their parents.
    QWidget *pTarget = world.Window().childAt(at);
    if (!pTarget)
        return;
    const bool horizontal = (action.pick / 64) % 5 == 0;
    const QPoint angle = horizontal ? QPoint(action.amount, 0) : QPoint(0, action.amount);
    // An angle is given in eighths of a degree. One event in three also carries a distance in
    // pixels, as touchpads send, which a widget may prefer to the angle.
    const QPoint pixels = (action.pick / 320) % 3 == 0 ? angle / 8 : QPoint();
    const QPoint global = world.Window().mapToGlobal(at);
    const Qt::KeyboardModifiers modifiers =
        (action.pick / 960) % 4 == 0 ? Qt::ControlModifier : Qt::NoModifier;
    // Built by hand with the position in the target's own coordinates and in those of the screen.
    // It is sent, not posted, so it has been handled when this function returns.
    QWheelEvent event(pTarget->mapFromGlobal(global), global, pixels, angle, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pTarget, &event);
}

// Drags the slider's handle to the value (1 to 6), or steps it with the keyboard.
void MoveZoomSlider(World &world, const Action &action)
{
    QSlider *pSlider = world.pSlider;
    // The style needs these values to tell where the handle is. QSlider fills such an option only
    // in a protected method, so it is done here field by field.
    QStyleOptionSlider option;
    option.initFrom(pSlider);
    option.orientation = pSlider->orientation();
    option.minimum = pSlider->minimum();
    option.maximum = pSlider->maximum();
    option.sliderPosition = pSlider->sliderPosition();
    option.sliderValue = pSlider->value();
    option.singleStep = pSlider->singleStep();
    option.pageStep = pSlider->pageStep();
    option.tickPosition = pSlider->tickPosition();
    option.tickInterval = pSlider->tickInterval();
    option.state |= QStyle::State_Horizontal;
    QStyle *pStyle = pSlider->style();
    const QRect handle =
        pStyle->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, pSlider);
    const QRect groove =
        pStyle->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, pSlider);
    // One move in three is made with the keyboard; the click on the handle before it only gives
    // the slider the focus.
    if (action.pick % 3 == 0) {
        world.Click(world.At(pSlider, handle.center()));
        static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Home,
                                       Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown};
        world.Key(keys[(action.pick / 3) % 6]);
        return;
    }
    // The handle's left edge can travel the groove's width less its own. With a groove of 100 from
    // x 0 and a handle of 10, value 4 of 1 to 6 is 3/5 of 90, so 54, and the centre is at 59.
    const int span = groove.width() - handle.width();
    const int x = groove.left() + handle.width() / 2
                  + QStyle::sliderPositionFromValue(pSlider->minimum(), pSlider->maximum(),
                                                    action.amount, span);
    world.Drag(world.At(pSlider, handle.center()),
               world.At(pSlider, QPoint(x, handle.center().y())), 1 + int((action.pick / 3) % 3));
}

QString DescribeTime(double time)
{
    // 17 digits are enough to tell any two doubles apart, so a time in a report can be used again
    // exactly.
    return QString::number(time, 'g', 17);
}

const std::vector<ActionType> &ActionTable()
{
    using A = const Action &;
    // Built once and then shared. The order, the weights and the number of draws a row makes all
    // decide what a seed plays, so changing any of them gives old seeds another list.
    static const std::vector<ActionType> table = {
        {"click tree row", 10,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             a.amount = r.Chance(10) ? 1 : 0;
         },
         [](World &w, A a) {
             // One click in nine goes below the last row, where a tree may drop its selection.
             const int nRow = a.pick % 9 == 0 ? -1 : VisibleRow(w, a.pick);
             w.Click(RowPoint(w, nRow), a.amount ? Qt::RightButton : Qt::LeftButton);
         },
         [](A a) {
             return QStringLiteral("pick %1%2")
                 .arg(a.pick % 1000)
                 .arg(a.amount ? QStringLiteral(", right button") : QString());
         }},
        {"rename row in place", 8,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             // 48 is 2 ways to open the editor times 4 for the text times 6 to leave it, so every
             // combination can come up.
             a.amount = r.Below(48);
             a.text = RandomName(r);
         },
         RenameRow,
         [](A a) {
             return QStringLiteral("pick %1 way %2 to %3")
                 .arg(a.pick % 1000)
                 .arg(a.amount)
                 .arg(Shortened(a.text));
         }},
        {"start renaming and leave the editor open", 3,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             a.amount = r.Below(2);
             a.text = RandomName(r);
         },
         [](World &w, A a) {
             // Ends with the editor still open, so the next action, whatever it is, has to cope
             // with an edit in progress.
             const int nRow = VisibleRow(w, a.pick);
             if (nRow < 0)
                 return;
             w.Click(RowPoint(w, nRow));
             w.Key(Qt::Key_F2);
             QCoreApplication::processEvents();
             if (qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                 w.TypeInFocus(a.text, a.amount != 0);
         },
         [](A a) {
             return QStringLiteral("pick %1 typing %2").arg(a.pick % 1000).arg(Shortened(a.text));
         }},
        {"move the mouse", 4, [](Random &r, Action &a) { a.pick = r.Next(); },
         [](World &w, A a) {
             QTest::mouseMove(w.Handle(), PointIn(w, w.pGanttArea->viewport(), a.pick));
         },
         [](A a) { return QStringLiteral("pick %1").arg(a.pick % 1000); }},
        {"double-click the timeline", 3, [](Random &r, Action &a) { a.pick = r.Next(); },
         [](World &w, A a) {
             QWidget *pArea =
                 a.pick % 3 == 0 ? w.pTimelineArea->viewport() : w.pGanttArea->viewport();
             const QPoint at = PointIn(w, pArea, a.pick / 3);
             if (w.IsOnPanel(at))
                 QTest::mouseDClick(w.Handle(), Qt::LeftButton, Qt::NoModifier, at);
         },
         [](A a) { return QStringLiteral("pick %1").arg(a.pick % 1000); }},
        {"resize the window", 1, [](Random &r, Action &a) { a.pick = r.Next(); },
         [](World &w, A a) {
             // Between 700 and 1199 wide and 400 and 699 high. Later points are computed from the
             // new size.
             w.Window().resize(700 + int(a.pick % 500), 400 + int((a.pick / 500) % 300));
         },
         [](A a) {
             return QStringLiteral("to %1 x %2")
                 .arg(700 + a.pick % 500)
                 .arg(400 + (a.pick / 500) % 300);
         }},
        {"rename row to a name in use", 3,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             // Clears bits 3 to 5, which say how the editor is left. 45 becomes 5, and the way out
             // is 0, Return, so that the name already in use is really committed.
             a.amount = r.Below(48) & ~(8 * 7);
         },
         [](World &w, A a) {
             std::vector<std::shared_ptr<CRoamScheme>> schemes;
             w.store.Items(schemes);
             // The name can only be chosen now, as the store's names are not known when the list
             // is made. The action itself is const, hence the copy. The name may be that of the
             // row being renamed.
             Action named = a;
             if (!schemes.empty())
                 named.text = schemes[size_t((a.pick / 11) % schemes.size())]->GetName();
             RenameRow(w, named);
         },
         [](A a) { return QStringLiteral("pick %1 way %2").arg(a.pick % 1000).arg(a.amount); }},
        {"add scheme", 3, [](Random &, Action &) {},
         [](World &w, A) { w.ClickButton("AddAnimationBtn"); }, [](A) { return QString(); }},
        {"delete scheme", 6, [](Random &, Action &) {},
         [](World &w, A) { w.ClickButton("RemoveAnimationBtn"); }, [](A) { return QString(); }},
        {"click player or keyframe button", 3, [](Random &r, Action &a) { a.pick = r.Next(); },
         [](World &w, A a) {
             // Clicked at random, at any time, so also while playing and with nothing selected.
             static const char *names[] = {"PlayBtn", "PauseBtn", "StopBtn", "CaptureBtn",
                                           "SnapBtn"};
             w.ClickButton(names[a.pick % 5]);
         },
         [](A a) { return QStringLiteral("button %1").arg(a.pick % 5); }},
        {"key", 12,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             a.amount = r.Below(8);
         },
         [](World &w, A a) {
             w.Key(ActionKeys()[a.pick % ActionKeys().size()], KeyModifiers(a.amount));
         },
         [](A a) {
             const QString prefix = a.amount == 6   ? QStringLiteral("Ctrl+")
                                    : a.amount == 7 ? QStringLiteral("Shift+")
                                                    : QString();
             return prefix + QKeySequence(ActionKeys()[a.pick % ActionKeys().size()]).toString();
         }},
        {"click ruler", 5, [](Random &r, Action &a) { a.pick = r.Next(); },
         [](World &w, A a) {
             // The time is taken from the visible part, so the point is on the ruler and not
             // clamped to an edge.
             w.Click(RulerPoint(w, VisibleTime(w, a.pick)),
                     a.pick % 7 == 0 ? Qt::RightButton : Qt::LeftButton);
         },
         [](A a) { return QStringLiteral("pick %1").arg(a.pick % 1000); }},
        {"drag on ruler", 3,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             a.amount = r.Between(-400, 400);
         },
         [](World &w, A a) {
             const QPoint from = RulerPoint(w, VisibleTime(w, a.pick));
             w.Drag(from, from + QPoint(a.amount, 0), 2);
         },
         [](A a) { return QStringLiteral("pick %1 by %2 px").arg(a.pick % 1000).arg(a.amount); }},
        {"drag indicator", 10,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             // Most drags stay within six ticks either way. One in five goes up to 200 ticks and
             // so runs to the window's edge.
             a.amount = r.Chance(20) ? r.Between(-400, 400) : r.Between(-12, 12);
         },
         DragIndicator,
         [](A a) {
             return QStringLiteral("pick %1 by %2 half ticks").arg(a.pick % 1000).arg(a.amount);
         }},
        {"drag marker", 10,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             // No distance in one drag of five: a press and a release in place, which ought to
             // select and not to move.
             a.amount = r.Chance(20) ? 0 : r.Between(-300, 300);
         },
         DragMarker,
         [](A a) { return QStringLiteral("pick %1 by %2 px").arg(a.pick % 1000).arg(a.amount); }},
        {"click Gantt chart", 4, [](Random &r, Action &a) { a.pick = r.Next(); },
         [](World &w, A a) {
             w.Click(PointIn(w, w.pGanttArea->viewport(), a.pick),
                     a.pick % 11 == 0 ? Qt::RightButton : Qt::LeftButton);
         },
         [](A a) { return QStringLiteral("pick %1").arg(a.pick % 1000); }},
        {"wheel", 6,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             // 120 is one notch of a usual wheel, so this is one to three notches up or down.
             a.amount = (r.Chance(50) ? 1 : -1) * 120 * r.Between(1, 3);
         },
         Wheel,
         [](A a) { return QStringLiteral("pick %1 by %2").arg(a.pick % 1000).arg(a.amount); }},
        {"type seconds", 6,
         [](Random &r, Action &a) {
             // 15 is 3 for typing or pasting times 5 for leaving the field.
             a.amount = r.Below(15);
             a.text = RandomSecondsText(r);
         },
         TypeSeconds,
         [](A a) { return QStringLiteral("%1, way %2").arg(Shortened(a.text)).arg(a.amount); }},
        {"host sets time", 5,
         [](Random &r, Action &a) {
             a.time = RandomHostTime(r);
             a.amount = r.Below(2);
         },
         [](World &, A a) { RoamWidgetUtils::SetTimeAndUpdate(a.time, a.amount != 0); },
         [](A a) { return QStringLiteral("%1 s").arg(DescribeTime(a.time)); }},
        {"move zoom slider", 4,
         [](Random &r, Action &a) {
             a.pick = r.Next();
             a.amount = r.Between(1, 6);
         },
         MoveZoomSlider,
         [](A a) { return QStringLiteral("to %1 (pick %2)").arg(a.amount).arg(a.pick % 1000); }},
        {"host zooms to fit", 1, [](Random &, Action &) {},
         [](World &, A) { RoamWidgetUtils::ZoomToFit(); }, [](A) { return QString(); }},
        // Keyframe editing: what a user does with it on (nothing happens while it is off).
        {"capture keyframe", 5, [](Random &, Action &) {},
         [](World &w, A) { w.ClickButton("CaptureBtn"); }, [](A) { return QString(); }},
        {"delete keyframe", 4, [](Random &r, Action &a) { a.pick = r.Next(); },
         [](World &w, A a) {
             // One in three goes through the button, which needs no marker. The rest click a
             // marker first, so that Delete has something to act on.
             if (a.pick % 3 == 0) { // the tool button deletes at the current time
                 w.ClickButton("SnapBtn");
                 return;
             }
             // The pick is a multiple of 3 in the other branch, so the quotient is used here to
             // choose among all the markers.
             CKeyframeWidget *pMarker = VisibleMarker(w, a.pick / 3);
             if (!pMarker)
                 return;
             w.Click(w.At(pMarker, pMarker->rect().center()));
             w.Key(Qt::Key_Delete);
         },
         [](A a) { return QStringLiteral("pick %1").arg(a.pick % 1000); }},
        {"undo or redo", 6, [](Random &r, Action &a) { a.amount = r.Below(6); },
         [](World &w, A a) {
             QUndoStack *pStack = RoamWidgetUtils::GetUndoStack();
             // Two ways call the stack directly, past the focus. The others are keys, which an
             // open editor or the seconds field may take for its own undo. Ctrl+Z is there twice,
             // as a redo needs an undo before it.
             switch (a.amount) {
             case 0: // the host's Edit menu
                 if (pStack)
                     pStack->undo();
                 break;
             case 1:
                 if (pStack)
                     pStack->redo();
                 break;
             case 2:
             case 3:
                 w.Key(Qt::Key_Z, Qt::ControlModifier);
                 break;
             case 4:
                 w.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                 break;
             default:
                 w.Key(Qt::Key_Y, Qt::ControlModifier);
                 break;
             }
         },
         [](A a) {
             static const char *ways[] = {"menu undo", "menu redo",    "Ctrl+Z",
                                          "Ctrl+Z",    "Ctrl+Shift+Z", "Ctrl+Y"};
             return QLatin1String(ways[a.amount % 6]);
         }},
        {"switch keyframe editing", 1,
         [](Random &r, Action &a) { a.amount = r.Chance(70) ? 1 : 0; },
         [](World &, A a) { RoamWidgetUtils::SetKeyframeEditingEnabled(a.amount != 0); },
         [](A a) { return a.amount ? QStringLiteral("on") : QStringLiteral("off"); }},
        {"hide panel", 1, [](Random &, Action &) {},
         [](World &, A) { RoamWidgetUtils::HideRoamPanel(); }, [](A) { return QString(); }},
        {"show panel", 8, [](Random &, Action &) {},
         [](World &w, A) { RoamWidgetUtils::ShowRoamPanel(&w.document); },
         [](A) { return QString(); }},
        {"playback status", 2, [](Random &r, Action &a) { a.amount = r.Chance(25) ? 1 : 0; },
         [](World &, A a) {
             if (a.amount)
                 CPlayStatusManager::GetInstance()->SetPlaying();
             else
                 CPlayStatusManager::GetInstance()->SetStopped();
         },
         [](A a) { return a.amount ? QStringLiteral("playing") : QStringLiteral("stopped"); }},
        {"drag splitter", 1, [](Random &r, Action &a) { a.amount = r.Between(-300, 300); },
         [](World &w, A a) {
             // Handle 1 is the one between the first and the second page; QSplitter keeps handle 0
             // hidden.
             QSplitterHandle *pHandle = w.pSplitter->handle(1);
             if (!pHandle)
                 return;
             // A collapsed page is dragged open again, as a user would.
             const QList<int> sizes = w.pSplitter->sizes();
             // With the left page collapsed, an amount of -100 becomes 350 to the right. The 250
             // added gets past the page's minimum size, below which the splitter might not open
             // it.
             const int dx = sizes.value(0) == 0   ? qAbs(a.amount) + 250
                            : sizes.value(1) == 0 ? -qAbs(a.amount) - 250
                                                  : a.amount;
             const QPoint from = w.At(pHandle, pHandle->rect().center());
             w.Drag(from, from + QPoint(dx, 0), 2);
         },
         [](A a) { return QStringLiteral("by %1 px").arg(a.amount); }},
    };
    return table;
}

// The list depends on the seed and grows at the end only: a greater count leaves the actions
// before it as they were. That is why a replay can ask for just as many as it needs.
QVector<Action> GenerateActions(quint64 seed, int count)
{
    const std::vector<ActionType> &table = ActionTable();
    int totalWeight = 0;
    for (const ActionType &type : table)
        totalWeight += type.weight;
    // Its own stream, so that the store's fill and the actions do not shift each other.
    Random random(seed ^ 0x9E3779B97F4A7C15ull);
    QVector<Action> actions;
    actions.reserve(count);
    for (int i = 0; i < count; ++i) {
        Action action;
        action.index = i;
        // The draw walks down the table and takes off weights until it fits. With 10 and 8 as the
        // first weights, a draw of 12 leaves 2 and means the second row. It is below the total, so
        // the walk ends within the table.
        int draw = random.Below(totalWeight);
        while (draw >= table[size_t(action.type)].weight)
            draw -= table[size_t(action.type)].weight, ++action.type;
        table[size_t(action.type)].generate(random, action);
        // Drawn for every action, whether or not it will raise a box, since that is not known
        // before it runs.
        action.answers = random.Next();
        actions.append(action);
    }
    return actions;
}

QString Describe(const Action &action)
{
    const ActionType &type = ActionTable()[size_t(action.type)];
    // The detail is filled in together with the name in one call. A detail holding a place mark of
    // its own, such as a scheme named %1, is therefore not filled in again.
    const QString detail = type.describe(action);
    return QStringLiteral("#%1 %2%3")
        .arg(action.index)
        .arg(QLatin1String(type.name),
             detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

// The keyframe times of every scheme, in order: what keyframe edits change.
std::vector<double> StoreTimes(const CRoamSchemeManager &store)
{
    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    store.Items(schemes);
    std::vector<double> times;
    for (const auto &pScheme : schemes) {
        for (const auto &keyframe : pScheme->GetSchemeData())
            times.push_back(keyframe.first);
        // The fill makes no negative times, so -1 marks the end of a scheme. Times 1 and 2 in one
        // scheme followed by an empty one give another list than 1 and 2 in two schemes.
        times.push_back(-1.0); // between schemes
    }
    return times;
}

QStringList StoreNames(const CRoamSchemeManager &store)
{
    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    store.Items(schemes);
    // In the store's order, so a move counts as a change as well. An empty entry is passed over
    // here with an empty name; Check() reports it.
    QStringList names;
    for (const auto &pScheme : schemes)
        names.append(pScheme ? pScheme->GetName() : QString());
    return names;
}

// Plays one action in the order it needs: forget the old warnings, arm the box answers, note the
// state, act, let Qt finish, and count what has changed. Check() is meant to run after it, on a
// settled panel.
void World::Perform(const Action &action)
{
    qtWarnings.clear();
    // From here on the message handler adds Qt's warnings to this list, including those from the
    // events delivered below.
    g_pQtWarnings = &qtWarnings;
    answerer.Arm(action.answers, Panel());
    // Copies of the state before the action. They are compared afterwards only to count changes,
    // which shows that a run has done something.
    const float zoomBefore = pPage->GetZoomLevel();
    const double timeBefore = pPage->GetCurrentTime();
    const QStringList namesBefore = StoreNames(store);
    const std::vector<double> timesBefore = StoreTimes(store);
    ActionTable()[size_t(action.type)].perform(*this, action);
    // Deliver what the action posted (the editor's commit, layouts, deferred
    // deletions) once, as the event loop would before the next input.
    QCoreApplication::processEvents();
    // processEvents() called from outside an event loop leaves deleteLater() objects alone. They
    // are deleted here, or Check() would count rows and markers that are already done with.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (pPage->GetZoomLevel() != zoomBefore) {
        // At a new zoom the markers are laid out afresh, so none is exempt from the position check
        // any longer.
        displaced.clear(); // every marker stands on its time again
        ++zoomChanges;
    }
    timeChanges += pPage->GetCurrentTime() != timeBefore;
    // A comparison counts as 0 or 1, so an action that changes several names at once counts once.
    nameChanges += StoreNames(store) != namesBefore;
    keyframeChanges += StoreTimes(store) != timesBefore;
    // A closed box or menu can leave no window active, and the next action's keys would then go
    // nowhere.
    if (!QApplication::activeWindow() && !QApplication::activeModalWidget())
        Window().activateWindow();
}

// ---------------------------------------------------------------------------
// Running, replaying and shrinking.

struct Outcome
{
    // A failure before the first action, in the setup or in the first check, also leaves -1 here
    // but sets the message. Failed() therefore goes by the message.
    int failedAt = -1; // position in the played list; -1: every check held
    QString message;
    QString summary; // what the actions changed
    bool Failed() const { return !message.isEmpty(); }
};

// Where a crash report finds the seed and the action that was running.
volatile quint64 g_runningSeed = 0;
// The number in the generated list, not the place in the list being played, so that it means the
// same in a reduced run.
volatile int g_runningAction = -1;

// Builds a new World for every call, so each replay starts from the same store, window and
// cameras. It stops at the first action after which Check() finds something.
Outcome Run(quint64 seed, const QVector<Action> &actions)
{
    World world(seed);
    if (!world.IsReady())
        return {-1, QStringLiteral("the host window with the panel could not be shown"), {}};
    const bool trace = qEnvironmentVariableIsSet("ROAM_RANDOM_TRACE");
    // A fault already there after filling would otherwise be blamed on the first action. It is
    // reported with position -1, which Shrink() does not try to reduce.
    const QString initial = world.Check();
    if (!initial.isEmpty())
        return {-1, QStringLiteral("after filling: ") + initial, {}};
    for (int i = 0; i < actions.size(); ++i) {
        // Set before the action starts, for a crash within it has to name it.
        g_runningAction = actions[i].index;
        world.Perform(actions[i]);
        if (trace) {
            QWidget *pFocus = QApplication::focusWidget();
            // Printed before the check, so that the trace also shows the action that broke the
            // rule.
            qInfo("%s -> %d schemes, time %g, zoom %g, focus %s, shown %d",
                  qPrintable(Describe(actions[i])), int(StoreNames(world.store).size()),
                  world.pPage->GetCurrentTime(), double(world.pPage->GetZoomLevel()),
                  pFocus ? pFocus->metaObject()->className() : "none",
                  int(RoamWidgetUtils::IsRoamPanelShown()));
        }
        const QString broken = world.Check();
        if (!broken.isEmpty())
            return {i, broken, {}};
    }
    // A crash while the World is taken down should not be put down to the last action.
    g_runningAction = -1;
    if (qEnvironmentVariableIsSet("ROAM_RANDOM_SHOT"))
        world.Window().grab().save(qEnvironmentVariable("ROAM_RANDOM_SHOT"));
    Outcome passed;
    // arg() fills the lowest place mark first, wherever it stands in the text. The sixth value,
    // the keyframe changes, thus goes to %6 in the middle of the line.
    passed.summary = QStringLiteral("%1 boxes answered, %2 scheme list changes, %6 keyframe "
                                    "changes, %3 time changes, %4 zoom changes; %5 schemes at "
                                    "the end")
                         .arg(world.answerer.shown)
                         .arg(world.nameChanges)
                         .arg(world.timeChanges)
                         .arg(world.zoomChanges)
                         .arg(StoreNames(world.store).size())
                         .arg(world.keyframeChanges);
    return passed;
}

// Drops chunks of actions, smaller and smaller, while the run still fails.
QVector<Action> Shrink(quint64 seed, QVector<Action> actions, QElapsedTimer &clock)
{
    // Any failed check counts, even one with another message than the first. A failure in the
    // setup does not, as it has nothing to do with the actions.
    const auto stillFails = [seed](QVector<Action> &candidate) {
        const Outcome outcome = Run(seed, candidate);
        if (!outcome.Failed() || outcome.failedAt < 0)
            return false;
        // What comes after the failing action is not needed. A candidate of ten that fails at
        // position 3 is cut to four at once.
        candidate.resize(outcome.failedAt + 1);
        return true;
    };
    // The failing action on its own is tried first, as the cheapest case. The list must not be
    // empty here.
    QVector<Action> last{actions.last()};
    if (stillFails(last))
        return last;
    // Starts with halves and goes down to single actions: with 16 actions, chunks of 8, 4, 2 and
    // 1. The time limit is looked at between runs, so one run may still go past it.
    for (int chunk = actions.size() / 2; chunk >= 1 && clock.elapsed() < kShrinkBudgetMs;) {
        bool dropped = false;
        // After a successful drop the start stays, because the following actions have moved up to
        // it. After a failed one the chunk is needed and is stepped over.
        for (int start = 0; start < actions.size() && clock.elapsed() < kShrinkBudgetMs;) {
            QVector<Action> candidate = actions.mid(0, start) + actions.mid(start + chunk);
            // An empty list is not tried. It comes up when a chunk is as long as what is left of
            // the list.
            if (!candidate.isEmpty() && stillFails(candidate)) {
                actions = candidate;
                dropped = true;
            } else {
                start += chunk;
            }
        }
        // The chunk gets smaller only after a whole pass without success, since a drop can make
        // another one possible that failed before. Each success shortens the list, so this ends.
        if (!dropped)
            chunk /= 2;
    }
    return actions;
}

QString KeepList(const QVector<Action> &actions)
{
    // Written as single numbers with commas, a form ParseKeep() reads back.
    QStringList indices;
    for (const Action &action : actions)
        indices.append(QString::number(action.index));
    return indices.join(QLatin1Char(','));
}

// The handlers found in place when the test starts. ReportCrash() puts them back before it lets
// the signal go on.
struct sigaction g_previousSegv;
struct sigaction g_previousAbort;

// Names the seed and the action, then hands the signal to the handler it replaced
// (the sanitizer's or Qt Test's), which reports it as it would have.
void ReportCrash(int signal)
{
    // Uses a fixed buffer on the stack and write() on the descriptor, so a broken heap or a
    // half-filled output stream does not stand in the way of the message.
    char text[160];
    // The count is the action's number plus one, as numbering starts at 0: a crash at #41 needs
    // --actions 42. Outside an action the number is -1, and a replay with 0 actions only fills the
    // store and checks it.
    const int length =
        std::snprintf(text, sizeof text,
                      "\nrandom use: signal %d at action #%d of seed %llu; replay with "
                      "--seed %llu --actions %d\n",
                      signal, int(g_runningAction), (unsigned long long)g_runningSeed,
                      (unsigned long long)g_runningSeed, int(g_runningAction) + 1);
    if (length > 0 && ::write(STDERR_FILENO, text, size_t(length)) < 0) {
        // Nothing more to say.
    }
    sigaction(signal, signal == SIGSEGV ? &g_previousSegv : &g_previousAbort, nullptr);
    // A fault comes again on return, now to the previous handler; an abort is raised again.
    if (signal != SIGSEGV)
        std::raise(signal);
}

} // namespace

// One long test function does the whole run, as the actions build on one another.
class TestRandomUse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void randomUseKeepsTreeGanttAndStoreInStep();
};

namespace {

// Set in initTestCase() before any warning can come from the panel; the handler below passes
// messages on to it.
QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform says, for every box and editor, what it cannot do.
void DropPlatformNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Dropped altogether: neither noted as a finding nor passed on.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    // Any other warning of Qt's during an action is a finding.
    if (type != QtDebugMsg && type != QtInfoMsg && g_pQtWarnings
        && qstrcmp(context.category, "pelta.debug") != 0)
        g_pQtWarnings->append(message);
    // Passed on to Qt Test's own handling, so the message also appears in the log near the action
    // that caused it.
    g_previousHandler(type, context, message);
}

} // namespace

void TestRandomUse::cleanup()
{
    // Runs after the test function has returned, when its worlds and their windows have been
    // destroyed.
    VERIFY_NO_WINDOW_LEFT();
}

void TestRandomUse::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(DropPlatformNotes);
    // The panel's debug warnings are expected in such use; thousands would only bury the report.
    QLoggingCategory::setFilterRules(QStringLiteral("pelta.debug.warning=false"));
}

void TestRandomUse::randomUseKeepsTreeGanttAndStoreInStep()
{
    const Options &options = TheOptions();
    // The full list is made even if only a few actions are kept. Each draws from the same stream,
    // so leaving one out while generating would change all those after it.
    QVector<Action> actions = GenerateActions(options.seed, options.actions);
    if (!options.keep.isEmpty()) {
        QVector<Action> kept;
        for (int index : options.keep) {
            // Numbers outside the list are ignored. The order given is kept, and a number given
            // twice is played twice.
            if (index >= 0 && index < actions.size())
                kept.append(actions[index]);
        }
        actions = kept;
    }
    qInfo("random use: seed %llu, %d actions", static_cast<unsigned long long>(options.seed),
          int(actions.size()));
    // Noted before the handlers are installed, so that the very first crash can already name it.
    g_runningSeed = options.seed;
    struct sigaction crashReport = {};
    crashReport.sa_handler = ReportCrash;
    sigemptyset(&crashReport.sa_mask);
    // Installed inside the test function, when Qt Test has set up its own handlers. Those are
    // saved here and called later; installing earlier would let Qt Test replace this one.
    sigaction(SIGSEGV, &crashReport, &g_previousSegv);
    sigaction(SIGABRT, &crashReport, &g_previousAbort);

    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = Run(options.seed, actions);
    // Read before the report is put together, so that the speed covers the run alone.
    const qint64 elapsed = clock.elapsed();
    if (!outcome.Failed()) {
        // The speed is only worked out if at least a millisecond has passed, to keep from dividing
        // by zero.
        qInfo("random use: %d actions in %.1f s, %.0f actions/s; %s", int(actions.size()),
              elapsed / 1000.0, elapsed > 0 ? actions.size() * 1000.0 / elapsed : 0.0,
              qPrintable(outcome.summary));
        return;
    }
    QString report = QStringLiteral("seed %1: %2").arg(options.seed).arg(outcome.message);
    // Without a failing action there is nothing to shorten, and the report holds only the seed and
    // the message.
    if (outcome.failedAt >= 0) {
        report += QStringLiteral("\n  after %1 of %2 actions")
                      .arg(outcome.failedAt + 1)
                      .arg(actions.size());
        // A clock of its own gives shrinking its full time, however long the first run took.
        QElapsedTimer shrinkClock;
        shrinkClock.start();
        const QVector<Action> shortest =
            Shrink(options.seed, actions.mid(0, outcome.failedAt + 1), shrinkClock);
        // Shrinking may have ended on another failure than the first. The list is run once more so
        // that the report shows the message that belongs to it.
        const Outcome again = Run(options.seed, shortest);
        report += QStringLiteral("\n  shortest list found (%1 actions, fails with: %2):")
                      .arg(shortest.size())
                      .arg(again.Failed() ? again.message : QStringLiteral("no longer fails"));
        for (const Action &action : shortest)
            report += QStringLiteral("\n    ") + Describe(action);
        // Only as many actions are generated as the last kept one needs: for 3 and 17 that is
        // --actions 18 --keep 3,17.
        report += QStringLiteral("\n  replay: tst_randomuse --seed %1 --actions %2 --keep %3")
                      .arg(options.seed)
                      .arg(shortest.last().index + 1)
                      .arg(KeepList(shortest));
    }
    QFAIL(qPrintable(report));
}

namespace {

// Reads single numbers and ranges with both ends included: 3,7-9 gives 3, 7, 8 and 9. A range
// whose end is below its start gives nothing.
QList<int> ParseKeep(const QString &text)
{
    QList<int> indices;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        const int first = range.first().toInt();
        const int last = range.size() > 1 ? range.last().toInt() : first;
        for (int i = first; i <= last; ++i)
            indices.append(i);
    }
    return indices;
}

} // namespace

// QTEST_MAIN is not used, because the options have to be taken out before Qt Test sees the
// arguments and rejects those it does not know.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Options &options = TheOptions();
    // The environment is read first and the command line afterwards, so an argument overrides a
    // variable of the same meaning.
    if (qEnvironmentVariableIsSet("ROAM_RANDOM_SEED"))
        options.seed = qEnvironmentVariable("ROAM_RANDOM_SEED").toULongLong();
    if (qEnvironmentVariableIsSet("ROAM_RANDOM_ACTIONS"))
        options.actions = qEnvironmentVariableIntValue("ROAM_RANDOM_ACTIONS");
    if (qEnvironmentVariableIsSet("ROAM_RANDOM_KEEP"))
        options.keep = ParseKeep(qEnvironmentVariable("ROAM_RANDOM_KEEP"));
    // Our own arguments first; the rest goes to Qt Test.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // An option at the very end has no value to read. It goes to Qt Test with the rest instead
        // of reading past the arguments.
        const bool hasValue = i + 1 < argc;
        if (argument == "--seed" && hasValue)
            options.seed = QByteArray(argv[++i]).toULongLong();
        else if (argument == "--actions" && hasValue)
            options.actions = QByteArray(argv[++i]).toInt();
        else if (argument == "--keep" && hasValue)
            options.keep = ParseKeep(QString::fromLatin1(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
    // Qt Test stops a test function after five minutes; a long run needs longer
    // (20 ms an action covers the sanitizer build on two cores).
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        // The default 20000 actions give 400 s plus 120 s, so 520 s. The added 120 s leave room
        // for the 90 s of shrinking. Up to 9000 actions the five minutes are enough.
        const qint64 timeout = std::max<qint64>(300000, qint64(options.actions) * 20 + 120000);
        // Has to be set before qExec(), which is what reads it. A very large number of actions is
        // capped at the range of an int. A value the user has set is left alone.
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(std::min<qint64>(timeout, INT_MAX)));
    }
    TestRandomUse test;
    // The result is the number of failures, so the process ends with 0 only if the run passed.
    return QTest::qExec(&test, int(rest.size()), rest.data());
}

#include "tst_randomuse.moc"

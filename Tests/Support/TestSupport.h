// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "RoamPanelHooks.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/ChildCreation.h>
#include <pelta/DockWidget.h>
#include <pelta/FileDocument.h>
#include <pelta/IDock.h>
#include <pelta/IDockManager.h>
#include <pelta/IUiDocument.h>
#include <pelta/IUiManager.h>
#include <pelta/IWidget.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include "TestSupportWindows.h"

#include <QColor>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPushButton;

namespace quilo {
class CRoamPanel;
class CRoamSchemeManagerPage;
class CKeyframeManagerPage;
class CKeyframeWidget;
class CGanttChartRowWidget;
class CTimeIndicatorWidget;
} // namespace quilo

namespace testsupport {

// A fully initialised keyframe manager page shown as its own window; null when
// the window was never exposed.
std::unique_ptr<quilo::CKeyframeManagerPage> ShownKeyframeManagerPage(int width = 600,
                                                                      int height = 300);

// A roam panel with the UI document, initialised, filled from the installed store when
// load is set, 900 x 300 and shown.
std::unique_ptr<quilo::CRoamPanel> MakeShownPanel(pelta::IUiDocument *pUIDoc = nullptr,
                                                  bool load = true);
// The pages of a panel.
quilo::CRoamSchemeManagerPage *SchemePage(quilo::CRoamPanel &panel);
quilo::CKeyframeManagerPage *KeyframePage(quilo::CRoamPanel &panel);
// The Gantt rows of a panel in layout order, top to bottom.
QList<quilo::CGanttChartRowWidget *> GanttRows(quilo::CRoamPanel &panel);

// The page's time indicator, and the content position under its centre line.
quilo::CTimeIndicatorWidget *Indicator(const quilo::CKeyframeManagerPage &page);
int IndicatorContentPosition(const quilo::CKeyframeManagerPage &page);

// The push button of that object name below parent.
QPushButton *Button(QWidget *parent, const char *name);

// Stands in for the roam panel around the widgets of a test: records the hooks
// of the markers and the page inside it and hands every row the spans set here.
class PanelHooks : public QWidget, public quilo::IRoamPanelHooks
{
public:
    using Spans = std::vector<std::tuple<double, double, QColor>>;
    struct TimeChange
    {
        quilo::CKeyframeWidget *marker;
        double time;
        bool flag;
    };

    void OnKeyframeTimeChanged(quilo::CKeyframeWidget *pKeyframe, double time, bool flag) override
    {
        timeChanges.push_back({pKeyframe, time, flag});
    }
    void OnKeyframeDeletePressed(quilo::CKeyframeWidget *pKeyframe) override
    {
        deletePresses.push_back(pKeyframe);
    }
    bool GetKeyFrameTransactionTimeSpans(quilo::CGanttChartRowWidget *, Spans &out) override
    {
        if (!spans)
            return false;
        out = *spans;
        return true;
    }
    void OnCurrentTimeChanged(double time) override { currentTimes.push_back(time); }

    std::optional<Spans> spans; // unset: no spans, as without a panel
    std::vector<TimeChange> timeChanges;
    std::vector<quilo::CKeyframeWidget *> deletePresses;
    std::vector<double> currentTimes;
};

// A fully initialised keyframe manager page filling a PanelHooks shown as its own
// window; reads like a page pointer.
struct HookedPage
{
    std::unique_ptr<PanelHooks> hooks;
    quilo::CKeyframeManagerPage *page = nullptr;
    quilo::CKeyframeManagerPage *operator->() const { return page; }
};
HookedPage HookedKeyframeManagerPage(int width = 600, int height = 300);

// What keeps the store, the scheme tree and the Gantt rows of a panel from agreeing,
// or an empty string: tree row i shows the store's scheme i (text and role 257);
// Gantt row i is the layout's item i, the chart's row i in creation order, stands at
// y = 1 + 19 i when shown and is linked both ways with tree row i; it holds one
// marker per keyframe of the scheme, in ascending time, each centred on the pixel
// the time scale gives its time at the page's zoom level. Rows not yet shown are
// not checked for their place on screen.
QString PanelDisagreement(quilo::CRoamPanel &panel);

// What a modal message box showed, recorded while it was open.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts; // in the box's order
    Qt::TextFormat textFormat = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText; // of the label that renders the text
    QWidget *parent = nullptr;
};

// Answers the modal message boxes of one test as they come up: records each
// and presses the next scripted button. A box beyond the script is answered
// No (or with its only button) so that a test never hangs on it.
class MessageBoxDriver
{
public:
    explicit MessageBoxDriver(QList<QMessageBox::StandardButton> answers = {})
        : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }

    QList<ShownBox> boxes;

private:
    void Poll();

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// "rgba(r, g, b, a)": names a pixel's colour in a failed check's message.
QString DescribeColour(const QColor &colour);
// Whether every channel, alpha included, differs by at most tolerance.
bool SameColour(const QColor &actual, const QColor &expected, int tolerance = 1);
// colour painted with source-over onto an opaque base.
QColor Over(const QColor &colour, const QColor &base);

// A host window registered as the platform's UI manager for one test.
class ScopedHostWindow
{
public:
    ScopedHostWindow();
    ~ScopedHostWindow();

    QMainWindow &Window() { return m_window; }
    pelta::MainWindowUiManager &UiManager() { return *m_uiManager; }

private:
    pelta::IUiManager *m_previous = nullptr;
    QMainWindow m_window;
    std::unique_ptr<pelta::MainWindowUiManager> m_uiManager;
};

// Installs any UI manager (or none) for one test and restores the previous one.
class ScopedUiManager
{
public:
    explicit ScopedUiManager(pelta::IUiManager *pUiManager);
    ~ScopedUiManager();

private:
    pelta::IUiManager *m_previous = nullptr;
};

// A UI manager without a dock manager, or with one a test provides.
class FakeUiManager : public pelta::IUiManager
{
public:
    explicit FakeUiManager(pelta::IDockManager *pDockManager = nullptr)
        : m_pDockManager(pDockManager)
    {}
    pelta::IDockManager *GetDockManager() const override { return m_pDockManager; }

private:
    pelta::IDockManager *m_pDockManager = nullptr;
};

// A hosted widget that is no QWidget (and so no roam panel); counts the
// platform's calls and tells when it is deleted.
class PlainWidget : public pelta::IWidget
{
public:
    explicit PlainWidget(bool *pDeleted = nullptr) : m_pDeleted(pDeleted) {}
    ~PlainWidget() override;
    void SetEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    void Refresh() override { ++refreshCount; }

    std::vector<bool> enabledCalls;
    int refreshCount = 0;

private:
    bool *m_pDeleted = nullptr;
};

// A QWidget hosted in a dock that is no roam panel.
class OtherPanel : public QWidget, public pelta::IWidget
{
public:
    OtherPanel() = default;
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    void Refresh() override {}
};

// A dock that is no QDockWidget.
class PlainDock : public pelta::IDock
{
public:
    pelta::IWidget *GetWidget() const override { return m_widget.get(); }
    void SetWidget(pelta::OwnerPtr<pelta::IWidget> widget) override
    {
        m_widget = std::move(widget);
    }
    void Show() override { m_visible = true; }
    void Hide() override { m_visible = false; }
    void Activate() override { ++activateCount; }
    bool IsVisible() const { return m_visible; }

    int activateCount = 0;

private:
    pelta::OwnerPtr<pelta::IWidget> m_widget;
    bool m_visible = false;
};

// A dock manager whose docks a test registers by hand; CreateDock can be made
// to fail and AddDock to throw the dock away.
class FakeDockManager : public pelta::IDockManager
{
public:
    pelta::IDock *FindDock(const std::wstring &id) const override;
    pelta::OwnerPtr<pelta::IDock> CreateDock(const std::wstring &id,
                                             const std::wstring &title) override;
    void AddDock(pelta::OwnerPtr<pelta::IDock> dock, int area, int options) override;

    // Registers dock under id, owned by the manager.
    void Register(const std::wstring &id, pelta::OwnerPtr<pelta::IDock> dock);
    int DockCount() const { return static_cast<int>(m_docks.size()); }

    bool createFails = false;
    bool addDestroysDock = false; // AddDock deletes the dock (and what it hosts)
    int createCount = 0;
    int addCount = 0;
    int lastArea = 0;
    int lastOptions = 0;

private:
    std::vector<std::pair<std::wstring, pelta::OwnerPtr<pelta::IDock>>> m_docks;
};

// A scheme store installed as the process-wide instance for one test. Load,
// Items and Save can be given chosen results; calls are counted.
class ScopedStore : public quilo::CRoamSchemeManager
{
public:
    ScopedStore();
    ~ScopedStore() override;

    // Appends a scheme with keyframes at the given times (default cameras).
    std::shared_ptr<quilo::CRoamScheme> AddScheme(const QString &name,
                                                  std::initializer_list<double> times = {});

    bool Load() override;
    bool Save() const override;
    int Items(std::vector<std::shared_ptr<quilo::CRoamScheme>> &schemes) const override;

    std::optional<bool> loadResult; // unset: the real Load
    std::optional<bool> saveResult; // unset: the real Save
    int emptyItems = -1;            // >= 0: Items yields this many empty pointers
    int loadCount = 0;
    mutable int saveCount = 0;
    mutable int itemsCount = 0;

private:
    quilo::CRoamSchemeManager *m_previous = nullptr;
};

// Installs no scheme store for one test and restores the previous one.
class ScopedNoStore
{
public:
    ScopedNoStore();
    ~ScopedNoStore();

private:
    quilo::CRoamSchemeManager *m_previous = nullptr;
};

// Makes the nth creation of className through the child-creation routine fail;
// with a parentName, only creations under a parent of that object name count.
class ScopedCreationFailure
{
public:
    explicit ScopedCreationFailure(const QByteArray &className, int nth = 1,
                                   const QString &parentName = QString())
    {
        pelta::ChildCreation::FailCreation(className, nth, parentName);
    }
    ~ScopedCreationFailure() { pelta::ChildCreation::Reset(); }
    ScopedCreationFailure(const ScopedCreationFailure &) = delete;
    ScopedCreationFailure &operator=(const ScopedCreationFailure &) = delete;
};

// A UI document standing for an open document.
class OpenUiDocument : public pelta::UiDocument
{
public:
    explicit OpenUiDocument(const QString &path = QStringLiteral("road.prj"))
        : pelta::UiDocument(&m_document), m_document(path)
    {}

private:
    pelta::FileDocument m_document;
};

} // namespace testsupport

// Fails the test with what disagrees unless store, tree and Gantt rows agree (new
// rows are shown and laid out by queued calls, hence the wait).
#define VERIFY_PANEL_AGREES(panel)                                                                 \
    QTRY_VERIFY2(testsupport::PanelDisagreement(panel).isEmpty(),                                  \
                 qPrintable(testsupport::PanelDisagreement(panel)))

// Checks an image's pixel at (x, y) exactly and says which pixel it was when it fails.
#define VERIFY_PIXEL(image, x, y, expected)                                                        \
    do {                                                                                           \
        const QColor actual_ = (image).pixelColor((x), (y));                                       \
        QVERIFY2(actual_ == (expected),                                                            \
                 qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                    \
                                .arg(x)                                                            \
                                .arg(y)                                                            \
                                .arg(testsupport::DescribeColour(actual_),                         \
                                     testsupport::DescribeColour(expected))));                     \
    } while (false)

// Checks an image's pixel at (x, y) within one step per channel and says which
// pixel it was when it fails.
#define VERIFY_PIXEL_NEAR(image, x, y, expected)                                                   \
    do {                                                                                           \
        const QColor actual_ = (image).pixelColor((x), (y));                                       \
        QVERIFY2(testsupport::SameColour(actual_, (expected)),                                     \
                 qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                    \
                                .arg(x)                                                            \
                                .arg(y)                                                            \
                                .arg(testsupport::DescribeColour(actual_),                         \
                                     testsupport::DescribeColour(expected))));                     \
    } while (false)

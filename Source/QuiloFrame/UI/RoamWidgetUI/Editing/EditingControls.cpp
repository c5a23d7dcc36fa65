// SPDX-License-Identifier: BSD-3-Clause
#include "EditingControls.h"

#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "Navigation/TimeScale.h"
#include "PanelMessageBox.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeEditor.h"
#include "SchemeRows.h"
#include "SelectionControls.h"
#include "SelectionEdits.h"
#include "TimelinePointer.h"
#include "UndoKeys.h"

#include <QuiloRoam/RoamScheme.h>
#include <pelta/MathUtils.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace quilo {

namespace {
constexpr int kSchemeNameRole = Qt::UserRole + 1;
constexpr char kNoSchemeForDeleteText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "关键帧删除失败，请选择动画。");
constexpr char kNothingDeletedText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "当前时间没有关键帧，未删除任何关键帧。");
// The marker's drop tolerance: a keyframe this close to the current time is the one
// the delete button deletes.
constexpr double kDeleteTolerance = 0.01;
constexpr double kDefaultDrivingSpeed = 60.0; // km/h
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
constexpr double kMaximumDrivingSpeed = 1000.0; // km/h, the dialog's upper end
constexpr double kMinimumDrivingSpeed = 0.1;    // km/h
constexpr int kDrivingSpeedDecimals = 1;
// Besides its text a window's title bar holds an icon and three buttons; window managers
// take about this much for them and the frame.
constexpr int kTitleBarAllowance = 160;
constexpr double kMostOfTheScreen = 0.9; // a long scheme name widens the box up to this share

// What each of the panel's buttons does, by object name; with editing off they carry none.
struct ToolTip
{
    const char *objectName;
    const char *text;
};
constexpr ToolTip kToolTips[] = {
    {"PlayBtn", QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Play")},
    {"PauseBtn", QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Pause")},
    {"StopBtn", QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Stop")},
    {"TimeEditTemp",
     QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Time in seconds: Enter moves the current time there")},
    {"CaptureBtn",
     QT_TRANSLATE_NOOP("quilo::CRoamPanel",
                       "Capture a keyframe of the current scheme at the current time")},
    {"SnapBtn", QT_TRANSLATE_NOOP("quilo::CRoamPanel",
                                  "Delete the current scheme's keyframe at the current time")},
    {"AddAnimationBtn", QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Add a roam scheme")},
    {"RemoveAnimationBtn",
     QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Delete the current roam scheme")},
};
constexpr char kZoomToolTip[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Zoom the timeline (Ctrl+wheel over the timeline)");

// A dialog wide enough that its whole title shows in the window manager's title bar, whose
// font is often bold: a small box with a scheme's name in its title would cut the name off.
void FitWidthToTitle(QDialog &dialog)
{
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    int width =
        QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + kTitleBarAllowance;
    if (const QScreen *pScreen = dialog.screen())
        width = std::min(width, int(pScreen->availableGeometry().width() * kMostOfTheScreen));
    // The dialog's layout, made when it is first measured, sets its minimum size from its
    // contents: the label carries it.
    dialog.sizeHint();
    QLabel *pLabel = dialog.findChild<QLabel *>();
    const QLayout *pLayout = dialog.layout();
    if (!pLabel || !pLayout) {
        dialog.setMinimumWidth(width);
        return;
    }
    const QMargins margins = pLayout->contentsMargins();
    pLabel->setMinimumWidth(
        std::max(pLabel->minimumWidth(), width - margins.left() - margins.right()));
}

// The editing texts are the panel's: they are translated in its context.
QString PanelText(const char *text)
{
    return QCoreApplication::translate("quilo::CRoamPanel", text);
}
} // namespace

EditingControls::EditingControls(CRoamPanel *pPanel, CKeyframeManagerPage *pKeyframePage,
                                 QTreeView *pTreeView, RoamSchemeEditor *pEditor,
                                 KeyframeSelection *pSelection, RoamPanelEvent *pEvent)
    : QObject(pPanel), m_pPanel(pPanel), m_pTreeView(pTreeView), m_pEditor(pEditor)
{
    m_pSelectionControls = new SelectionControls(pPanel, pKeyframePage, pEditor, pSelection);
    if (CPlayerWidget *pPlayer = pKeyframePage ? pKeyframePage->GetPlayerWidget() : nullptr) {
        connect(pPlayer, &CPlayerWidget::PlayClicked, this, [this, pEvent] {
            const std::shared_ptr<CRoamScheme> pRoamScheme =
                m_pEditor->FindScheme(m_pPanel->GetCurrentSchemeName());
            pEvent->PlayRoam(false, pRoamScheme.get(), m_pPanel);
        });
        connect(pPlayer, &CPlayerWidget::PauseClicked, this, [pEvent] { pEvent->PauseRoam(); });
        connect(pPlayer, &CPlayerWidget::StopClicked, this, [pEvent] { pEvent->StopRoam(); });
    }
    if (m_pTreeView) {
        m_pTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_pTreeView, &QWidget::customContextMenuRequested, this,
                &EditingControls::ShowSchemeContextMenu);
    }
    m_pUndoKeys = new UndoKeys(
        pPanel, [this] { m_pEditor->Undo(); }, [this] { m_pEditor->Redo(); });
    m_pSelectionEdits = new SelectionEdits(pPanel, pEditor);
    m_pTimelinePointer = new TimelinePointer(pPanel->findChild<CKeyframeManagerPage *>(), pEditor,
                                             m_pSelectionEdits, this);
    ShowToolTips();
}

EditingControls::~EditingControls()
{
    // The connections go with this object, before the keys and the menu.
    disconnect();
    delete m_pSelectionControls;
    delete m_pUndoKeys;
    delete m_pTimelinePointer;
    delete m_pSelectionEdits;
    for (const QPointer<QWidget> &pWidget : m_toolTipped) {
        if (pWidget)
            pWidget->setToolTip(QString());
    }
    if (m_pTreeView)
        m_pTreeView->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void EditingControls::ShowToolTips()
{
    const auto show = [this](QWidget *pWidget, const char *text) {
        pWidget->setToolTip(PanelText(text));
        m_toolTipped.emplace_back(pWidget);
    };
    for (const ToolTip &tip : kToolTips) {
        const QList<QWidget *> widgets =
            m_pPanel->findChildren<QWidget *>(QLatin1String(tip.objectName));
        for (QWidget *pWidget : widgets)
            show(pWidget, tip.text);
    }
    if (CKeyframeManagerPage *pPage = m_pPanel->findChild<CKeyframeManagerPage *>()) {
        if (CPlayerWidget *pPlayer = pPage->GetPlayerWidget()) {
            if (auto *pSlider = pPlayer->findChild<QSlider *>())
                show(pSlider, kZoomToolTip);
        }
    }
}

void EditingControls::OnKeyframeDropped(CKeyframeWidget *pKeyframe, double time)
{
    if (!pKeyframe || !m_pEditor->CanEdit())
        return;
    const QString name = SchemeRows::NameOf(pKeyframe);
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
    const double fromTime = pKeyframe->GetTime();
    if (!pRoamScheme || fromTime == time)
        return;
    // A press and release that did not move the marker is a click, not a move.
    float zoom = 1.0f;
    if (RoamWidgetUtils::GetZoomLevel(pKeyframe, zoom)
        && pKeyframe->x() == TimeScale::Position(fromTime, zoom) - pKeyframe->width() / 2)
        return;
    // Alt-dragging a selected marker stretches the whole selection in time.
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
        const std::map<QString, std::vector<double>> selection = m_pPanel->GetSelectedKeyframes();
        const auto scheme = selection.find(name);
        if (scheme != selection.end()
            && std::binary_search(scheme->second.begin(), scheme->second.end(), fromTime)) {
            // Once the marker's release is over: the scaled rows get new markers.
            const QPointer<CKeyframeWidget> pMarker = pKeyframe;
            QMetaObject::invokeMethod(
                m_pPanel,
                [this, pMarker, name, fromTime, time] {
                    if (!m_pSelectionEdits->ScaleByDrag(name, fromTime, time) && pMarker)
                        pMarker->UpdatePosition();
                },
                Qt::QueuedConnection);
            return;
        }
    }
    // Refused (the tick holds a keyframe already): back to the stored time.
    if (!m_pEditor->MoveKeyframe(name, fromTime, time))
        pKeyframe->UpdatePosition();
}

void EditingControls::OnKeyframeDeletePressed(CKeyframeWidget *pKeyframe)
{
    if (!pKeyframe || !m_pEditor->CanEdit())
        return;
    // Run once the marker's key event is done: deleting the marker inside it would
    // pull it from under the event's delivery.
    const QPointer<CKeyframeWidget> pMarker = pKeyframe;
    QMetaObject::invokeMethod(
        m_pPanel, [this, pMarker] { DeleteKeyframeOf(pMarker); }, Qt::QueuedConnection);
}

void EditingControls::DeleteKeyframeOf(CKeyframeWidget *pKeyframe)
{
    if (!pKeyframe || !m_pEditor->CanEdit())
        return;
    m_pSelectionControls->DeletePressedOn(pKeyframe);
}

SelectionControls *EditingControls::GetSelectionControls() const
{
    return m_pSelectionControls;
}

void EditingControls::DeleteKeyframeAt(double now)
{
    if (!m_pEditor->CanEdit())
        return;
    const std::shared_ptr<CRoamScheme> pRoamScheme =
        m_pEditor->FindScheme(m_pPanel->GetCurrentSchemeName());
    if (!pRoamScheme) {
        ShowPanelMessageBox(m_pPanel, QMessageBox::Information, PanelText(kNoSchemeForDeleteText),
                            QMessageBox::Ok);
        return;
    }
    const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
    auto nearest = keyframes.end();
    for (auto it = keyframes.lower_bound(now - kDeleteTolerance);
         it != keyframes.end() && pelta::MathUtils::IsEqual(it->first, now, kDeleteTolerance);
         ++it) {
        if (nearest == keyframes.end()
            || std::fabs(it->first - now) < std::fabs(nearest->first - now))
            nearest = it;
    }
    if (nearest == keyframes.end()) {
        ShowPanelMessageBox(m_pPanel, QMessageBox::Information, PanelText(kNothingDeletedText),
                            QMessageBox::Ok);
        return;
    }
    m_pEditor->DeleteKeyframe(pRoamScheme->GetName(), nearest->first);
}

void EditingControls::ShowSchemeContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_pTreeView->indexAt(pos);
    if (!index.isValid() || !m_pEditor->CanEdit())
        return;
    const QString name = index.data(kSchemeNameRole).toString();
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
    QMenu menu(m_pPanel);
    QAction *pRetime = menu.addAction(
        QCoreApplication::translate("quilo::CRoamPanel", "Retime to a Driving Speed..."));
    pRetime->setEnabled(pRoamScheme && pRoamScheme->GetSchemeData().size() >= 2);
    if (menu.exec(m_pTreeView->viewport()->mapToGlobal(pos)) != pRetime)
        return;
    QInputDialog dialog(m_pPanel);
    dialog.setWindowTitle(
        QCoreApplication::translate("quilo::CRoamPanel", "Retime \"%1\"").arg(name));
    dialog.setLabelText(QCoreApplication::translate("quilo::CRoamPanel", "Driving speed (km/h):"));
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleRange(kMinimumDrivingSpeed, kMaximumDrivingSpeed);
    dialog.setDoubleDecimals(kDrivingSpeedDecimals);
    dialog.setDoubleValue(kDefaultDrivingSpeed);
    FitWidthToTitle(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_pEditor->RetimeScheme(name, dialog.doubleValue() / kKilometresPerHourPerMetrePerSecond);
}

} // namespace quilo

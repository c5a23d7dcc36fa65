// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QKeyEvent;
class QPoint;
class QWheelEvent;
class QWidget;

namespace quilo {

class CKeyframeManagerPage;
class CRoamSchemeManagerPage;

// Moving about the timeline from the wheel and the keyboard: Ctrl+wheel zooms
// around the cursor, the focused timeline steps the playhead by ticks and from
// keyframe to keyframe of the current scheme, and a key fits that scheme into view.
class CTimelineNavigator : public QObject
{
    Q_OBJECT

public:
    CTimelineNavigator(CRoamSchemeManagerPage *pSchemePage, CKeyframeManagerPage *pKeyframePage,
                       QObject *parent);
    ~CTimelineNavigator() override;

    // The largest zoom level of the slider at which the current scheme's
    // keyframes fit the visible width, scrolled into view. False while playing,
    // without a current scheme or without keyframes.
    bool ZoomToFit();

    enum class KeyframeStep { First, Previous, Next, Last };
    // Sets the current time to that keyframe of the current scheme, as a typed
    // time does. False while playing or when there is no such keyframe.
    bool StepToKeyframe(KeyframeStep step);
    // Moves the current time by ticks of the ruler (long ticks when asked).
    bool StepTicks(int ticks, bool longTicks);
    // The time that many ruler ticks (long ticks when asked) from time at the zoom level;
    // off a tick, the first step lands on the nearest tick that way. False when that time
    // is time itself or outside the editor's reach.
    static bool TickTimeFrom(double time, int ticks, bool longTicks, float zoomLevel,
                             double &target);
    // Steps the slider's zoom level by steps around the global point; false when refused.
    bool ZoomAround(int steps, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool OnWheel(QWheelEvent *event);
    bool OnKey(QKeyEvent *event);
    void SetTabOrder();
    std::vector<double> CurrentKeyframeTimes() const;
    bool SetTime(double time);
    void ScrollTo(int contentX);

    QPointer<CRoamSchemeManagerPage> m_pSchemePage;
    QPointer<CKeyframeManagerPage> m_pKeyframePage;
    int m_wheelRemainder = 0; // of a turn, from high-resolution wheels
};

} // namespace quilo

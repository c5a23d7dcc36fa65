// SPDX-License-Identifier: BSD-3-Clause
#include "TimeRulerWidget.h"

#include "Navigation/TimeScale.h"
#include "RoamWidgetUtils.h"

#include <pelta/DebugMessageMgr.h>

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quilo {

namespace {
constexpr char kObjectName[] = "TimeRulerWidget";
constexpr int kHeight = 20;
constexpr qreal kLongTickLength = 15;
constexpr qreal kMediumTickLength = 10;
constexpr qreal kShortTickLength = 5;
constexpr qreal kLabelOffset = 2; // label starts this far right of its tick
constexpr qreal kLabelBaseline = 15;
constexpr char kLabelGlyphs[] = "0123456789:.";
constexpr int kMinutesPerHour = 60;
constexpr long long kTenthsPerHour = 36000;
// Several screens of labels; past that the cache starts again.
constexpr int kMostCachedLabels = 1024;

bool g_longTimeLabels = false;

// Two digits, with a leading zero.
QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "m:ss.d", minutes not carried into hours: 75.5 s reads 1:15.5. With long labels an hour and
// more reads "h:mm:ss", 3725 s reads 1:02:05, and a tick between two whole seconds only its
// tenths, ".5": the whole seconds beside it are labelled too, and "1:02:05.4" would run into
// the next label where labels stand a tenth of a second apart.
QString FormatTimeLabel(float time)
{
    // Counted in tenths, so that a tick's float noise (3725.9998 for 3726) stays off the label.
    const long long tenths = std::llround(double(time) * 10.0);
    if (g_longTimeLabels && tenths >= kTenthsPerHour) {
        if (tenths % 10 != 0)
            return QLatin1Char('.') + QString::number(tenths % 10);
        const long long wholeSeconds = tenths / 10;
        return QString::number(wholeSeconds / 3600) + QLatin1Char(':')
               + TwoDigits(int(wholeSeconds / 60 % 60)) + QLatin1Char(':')
               + TwoDigits(int(wholeSeconds % 60));
    }
    int minutes = 0;
    int seconds = 0;
    double milliseconds = 0.0;
    TimeScale::Sections(time, minutes, seconds, milliseconds);
    QString text;
    if (minutes > 0)
        text += QString::number(minutes) + QLatin1Char(':');
    if (minutes > 0 && seconds < 10)
        text += QLatin1Char('0');
    text += QString::number(seconds);
    if (milliseconds > 0)
        text += QLatin1Char('.') + QString::number(std::lround(milliseconds / 100.0));
    return text;
}

// How far right of its tick a label's pixels can reach, for every label up to
// lastTime: digits of the minutes, ":ss." and up to two tenths digits (long labels: digits of
// the hours and ":mm:ss."), each at the widest label glyph, plus one glyph for bearings and
// anti-aliasing.
int LabelReach(const QFontMetrics &metrics, float lastTime)
{
    int minutes = 0;
    int seconds = 0;
    double milliseconds = 0.0;
    TimeScale::Sections(lastTime, minutes, seconds, milliseconds);
    minutes = std::max(minutes, 0);
    const int glyphs = g_longTimeLabels && minutes >= kMinutesPerHour
                           ? QString::number(minutes / kMinutesPerHour).size() + 9
                           : QString::number(minutes).size() + 6;
    int widest = 0;
    for (const char glyph : QLatin1String(kLabelGlyphs))
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(glyph)));
    return int(kLabelOffset) + (glyphs + 1) * widest;
}
} // namespace

CTimeRulerWidget::CTimeRulerWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CTimeRulerWidget::~CTimeRulerWidget() = default;

void CTimeRulerWidget::SetLongTimeLabels(bool enabled)
{
    g_longTimeLabels = enabled;
}

bool CTimeRulerWidget::AreLongTimeLabelsEnabled()
{
    return g_longTimeLabels;
}

void CTimeRulerWidget::paintEvent(QPaintEvent *event)
{
    float zoomLevel = 1.0f;
    if (!RoamWidgetUtils::GetZoomLevel(this, zoomLevel)) {
        PELTA_DEBUG_WARN(L"GetZoomLevel失败");
        return;
    }
    TimeRulerConfiguration config;
    TimeScale::Configure(zoomLevel, config);

    QPainter painter(this);
    const int w = width();
    if (w <= 0 || config.tickSpacing <= 0)
        return;

    // The timeline can be millions of pixels wide: draw only the ticks whose
    // line or label can touch the exposed rectangle. The painter clips to the
    // exposed region, so the pixels equal those of a full-width paint.
    const int lastIndex = (w - 1) / config.tickSpacing;
    const QRect exposed = event->rect();
    const int reach = LabelReach(painter.fontMetrics(), float(lastIndex) * config.tickDuration);
    const qreal labelTop = kLabelBaseline - QFontMetricsF(font()).ascent();
    const int firstDrawn = std::max(0, exposed.left() - reach) / config.tickSpacing;
    const int lastDrawn =
        std::min(lastIndex, std::max(0, exposed.right() + 1) / config.tickSpacing);

    for (int i = firstDrawn; i <= lastDrawn; ++i) {
        const qreal x = qreal(i) * config.tickSpacing;
        if (config.longTickInterval != 0 && i % config.longTickInterval == 0) {
            painter.setPen(QPen(Qt::black));
            painter.drawLine(QPointF(x, 0), QPointF(x, kLongTickLength));
        } else if (config.mediumTickInterval != 0 && i % config.mediumTickInterval == 0) {
            painter.setPen(QPen(Qt::gray));
            painter.drawLine(QPointF(x, 0), QPointF(x, kMediumTickLength));
        } else {
            painter.setPen(QPen(Qt::gray));
            painter.drawLine(QPointF(x, 0), QPointF(x, kShortTickLength));
        }
        if (i % config.labelInterval == 0) {
            painter.setPen(QPen(Qt::black));
            painter.drawStaticText(QPointF(x + kLabelOffset, labelTop),
                                   Label(FormatTimeLabel(float(i) * config.tickDuration)));
        }
    }
}

void CTimeRulerWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_labels.clear();
    QWidget::changeEvent(event);
}

const QStaticText &CTimeRulerWidget::Label(const QString &text)
{
    auto it = m_labels.find(text);
    if (it != m_labels.end())
        return *it;
    if (m_labels.size() >= kMostCachedLabels)
        m_labels.clear();
    QStaticText label(text);
    label.setTextFormat(Qt::PlainText);
    label.prepare(QTransform(), font());
    return *m_labels.insert(text, label);
}

} // namespace quilo

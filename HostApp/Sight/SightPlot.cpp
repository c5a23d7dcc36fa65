// SPDX-License-Identifier: BSD-3-Clause
#include "SightPlot.h"

#include "Scene/RoadModel.h"
#include "Sight/SightDisplay.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace sight {

namespace {
constexpr QSize kSizeHint(720, 200);
constexpr QSize kMinimumSize(240, 120);
constexpr char kObjectName[] = "sightPlot";
// Room for the axes' labels and the legend, pixels.
constexpr int kLeftMargin = 56;
constexpr int kRightMargin = 56;
constexpr int kTopMargin = 22;
constexpr int kBottomMargin = 22;
constexpr int kTickLength = 4;
constexpr int kLegendLine = 18;
constexpr int kLegendGap = 14;
// Ticks a few dozen pixels apart at least.
constexpr double kChainageTickPixels = 90.0;
constexpr double kDistanceTickPixels = 36.0;
// The tallest curve peaks at 1/1.08, about 93%, of the plot's height, so its line stays clear of
// the frame. A highest distance of 250 m gives an axis that ends at 270 m.
constexpr double kDistanceHeadroom = 1.08; // above the highest distance
constexpr double kElevationPadding = 0.1;  // of the elevation range, either side
constexpr double kMinimumElevationRange = 2.0;
constexpr QColor kAvailableColour(30, 100, 200);
constexpr QColor kRequiredColour(70, 70, 70);
constexpr QColor kProfileFill(150, 125, 90, 40);
constexpr QColor kProfileLine(120, 95, 60);
constexpr QColor kGridColour(0, 0, 0, 28);
constexpr QColor kCurrentColour(20, 20, 20);
constexpr int kShadeAlpha = 46;

// 1, 2 or 5 times a power of ten, at least span / count.
double NiceStep(double span, double count)
{
    // span is divided by the number of ticks that fit, with at least one assumed. A 270 m axis
    // over 156 pixels has room for 156 / 36 = 4.3 ticks, so raw is 62.3, power is 10, the
    // candidates 10, 20 and 50 are all too small, and the step becomes 100.
    const double raw = span / std::max(count, 1.0);
    // A zero, negative or NaN span has no usable logarithm. The fallback of 1 is positive, which
    // the tick loops rely on: they add the step until they pass the end of the axis.
    if (!(raw > 0.0) || !std::isfinite(raw))
        return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    // raw lies between power and ten times power, so whatever exceeds five times power rounds up
    // to the next decade.
    return 10.0 * power;
}
} // namespace

SightPlot::SightPlot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    // Qt no longer clears the background before a paint event, so the widget must cover every
    // pixel itself. PaintPlot does so by filling the whole rectangle before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
}

void SightPlot::SetProfile(const SightProfile &profile, std::vector<double> elevations)
{
    m_profile = profile;
    m_elevations = std::move(elevations);
    // Elevations are matched to samples by index alone when painted. A list of another length
    // would be read out of step or past its end, so it is dropped and the plot shows no vertical
    // profile.
    if (m_elevations.size() != m_profile.samples.size())
        m_elevations.clear();
    m_message.clear();
    // These defaults hold when there are no samples. They keep both axis ranges non-zero, as the
    // chainage and distance conversions divide by them.
    m_lowChainage = 0.0;
    m_highChainage = 1.0;
    m_topDistance = 1.0;
    if (!m_profile.samples.empty()) {
        // Samples are in the order driven, so on a drive down the chainage the first one has the
        // highest value. The range is therefore searched for instead of being taken from the two
        // ends.
        const auto [low, high] = std::minmax_element(
            m_profile.samples.begin(), m_profile.samples.end(),
            [](const SightSample &a, const SightSample &b) { return a.chainage < b.chainage; });
        m_lowChainage = low->chainage;
        // The axis spans at least a metre: a single sample at 120 gives 120 to 121.
        m_highChainage = std::max(high->chainage, m_lowChainage + 1.0);
        double top = 0.0;
        // Both distances share one scale, so the gap between the two curves can be read directly.
        for (const SightSample &sample : m_profile.samples)
            top = std::max({top, sample.available, sample.required});
        m_topDistance = std::max(top * kDistanceHeadroom, 1.0);
    }
    // A null pixmap marks the cached plot as stale; the next paintEvent draws it anew.
    m_cache = QPixmap();
    update();
}

void SightPlot::SetMessage(const QString &text)
{
    // The same text is only a repeat if no profile is showing. With samples present the call must
    // go on, to clear them.
    if (m_message == text && m_profile.samples.empty())
        return;
    m_profile = SightProfile();
    m_elevations.clear();
    m_message = text;
    m_cache = QPixmap();
    update();
}

void SightPlot::SetCurrentTime(double time)
{
    if (time == m_currentTime)
        return;
    // The old column has to be read before the time changes. Time steps that stay within one pixel
    // column then cost no repaint.
    const int before = CurrentX();
    m_currentTime = time;
    if (CurrentX() != before)
        update();
}

QRectF SightPlot::PlotArea() const
{
    // The area never shrinks below one pixel each way, however small the widget, so ChainageAt can
    // divide by its width.
    return QRectF(kLeftMargin, kTopMargin, std::max(width() - kLeftMargin - kRightMargin, 1),
                  std::max(height() - kTopMargin - kBottomMargin, 1));
}

double SightPlot::ChainageAt(double x) const
{
    const QRectF area = PlotArea();
    // The inverse of ChainageX, without clamping: an x in the margins gives a chainage beyond the
    // axis. In a widget 720 wide the area starts at 56 and is 608 wide, so x = 360 is halfway, or
    // chainage 500 on an axis from 0 to 1000.
    return m_lowChainage + (x - area.left()) / area.width() * (m_highChainage - m_lowChainage);
}

double SightPlot::ChainageX(double chainage) const
{
    const QRectF area = PlotArea();
    return area.left()
           + (chainage - m_lowChainage) / (m_highChainage - m_lowChainage) * area.width();
}

QSize SightPlot::sizeHint() const
{
    return kSizeHint;
}

QSize SightPlot::minimumSizeHint() const
{
    return kMinimumSize;
}

void SightPlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cache = QPixmap();
}

void SightPlot::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cached plot has palette colours and font-measured labels painted into it, so a change of
    // either makes it stale.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        m_cache = QPixmap();
}

void SightPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    RequestTimeAt(event->pos().x());
}

void SightPlot::mouseMoveEvent(QMouseEvent *event)
{
    // The held buttons are tested because a move event reports no single button of its own.
    if (event->buttons() & Qt::LeftButton)
        RequestTimeAt(event->pos().x());
}

const SightSample *SightPlot::NearestSample(double x) const
{
    if (m_profile.samples.empty())
        return nullptr;
    const double chainage = ChainageAt(x);
    // Nearness is judged by chainage, so the search works for either direction of travel. A
    // position beyond the ends gives the end sample, and of two equally near the one driven first
    // wins. The pointer refers into m_profile and dies with the next SetProfile or SetMessage.
    return &*std::min_element(m_profile.samples.begin(), m_profile.samples.end(),
                              [chainage](const SightSample &a, const SightSample &b) {
                                  return std::fabs(a.chainage - chainage)
                                         < std::fabs(b.chainage - chainage);
                              });
}

void SightPlot::RequestTimeAt(double x)
{
    // Only the request goes out. The plot's own line stays where it is until SetCurrentTime is
    // called.
    if (const SightSample *pSample = NearestSample(x))
        emit TimeRequested(pSample->time);
}

QString SightPlot::ToolTipAt(double x) const
{
    const SightSample *pSample = NearestSample(x);
    if (!pSample)
        return QString();
    QString hidden;
    switch (pSample->blocker) {
    case Blocker::None:
        hidden = tr("Nothing hides the lane within twice the required distance");
        break;
    case Blocker::Surface:
        hidden = tr("Hidden by the road surface");
        break;
    case Blocker::Terrain:
        hidden = tr("Hidden by the ground");
        break;
    case Blocker::Structure:
        hidden = tr("Hidden by a structure");
        break;
    }
    return tr("%1 at %2 s\nAvailable %3 m, required %4 m\n%5")
        .arg(scene::FormatChainage(pSample->chainage))
        .arg(pSample->time, 0, 'f', 2)
        .arg(pSample->available, 0, 'f', 1)
        .arg(pSample->required, 0, 'f', 1)
        .arg(hidden);
}

bool SightPlot::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *pHelp = static_cast<QHelpEvent *>(event);
        const QString text =
            PlotArea().contains(pHelp->pos()) ? ToolTipAt(pHelp->pos().x()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(pHelp->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

int SightPlot::CurrentX() const
{
    const SightSample *pSample = SampleAt(m_profile, m_currentTime);
    // -1 stands for no line. It cannot be mistaken for a column, since samples lie at or right of
    // the left margin. SampleAt gives null without samples or when the time is more than half a
    // second outside the profile.
    return pSample ? int(std::lround(ChainageX(pSample->chainage))) : -1;
}

void SightPlot::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // Moving the current time reuses the cached plot and redraws only the line and its label. The
    // size is compared in device pixels, so a new screen scale also renews the cache: 720 by 200
    // at a ratio of 1.5 needs 1080 by 300.
    if (m_cache.isNull() || m_cache.size() != size() * ratio) {
        m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        QPainter cachePainter(&m_cache);
        PaintPlot(cachePainter);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
    const SightSample *pSample = SampleAt(m_profile, m_currentTime);
    if (!pSample)
        return;
    const QRectF area = PlotArea();
    const double x = std::lround(ChainageX(pSample->chainage));
    painter.setPen(QPen(kCurrentColour, 2.0));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    const QString text = tr("%1  available %2 m, required %3 m")
                             .arg(scene::FormatChainage(pSample->chainage))
                             .arg(pSample->available, 0, 'f', 0)
                             .arg(pSample->required, 0, 'f', 0);
    const int textWidth = fontMetrics().horizontalAdvance(text);
    // The label sits right of the line and flips to the left where it would overrun the plot. With
    // the right edge at 664 and a text 260 wide, a line at 500 would need 766, so the text starts
    // at 234.
    double textX = x + 6 + textWidth > area.right() ? x - 6 - textWidth : x + 6;
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when the text is wider than the widget.
    textX = std::clamp(textX, 2.0, std::max(2.0, width() - textWidth - 2.0));
    painter.setPen(LineColour(pSample->Class()).darker(130));
    painter.drawText(QPointF(textX, area.top() + fontMetrics().ascent() + 2), text);
}

void SightPlot::PaintPlot(QPainter &painter) const
{
    // The layers follow from back to front: shading, grid, vertical profile, distances, legend.
    // Moving a step changes what covers what.
    painter.fillRect(rect(), palette().base());
    const QRectF area = PlotArea();
    const QColor textColour = palette().text().color();
    // Everything below this branch takes at least one sample for granted, as in samples.front().
    if (m_profile.samples.empty()) {
        painter.setPen(palette().placeholderText().color());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<SightSample> &samples = m_profile.samples;
    // Pixel rows grow downwards, so distances are subtracted from the bottom edge. On a 270 m axis
    // 156 pixels high, 135 m lies 78 pixels above it.
    const auto distanceY = [&](double metres) {
        return area.bottom() - metres / m_topDistance * area.height();
    };

    // Short and marginal stretches shaded over the plot's height, half a metre either side
    // of their samples.
    painter.setPen(Qt::NoPen);
    // Each sample shades its own metre. With samples 1 m apart the strips meet, and a run of one
    // class reads as a single band.
    for (size_t i = 0; i < samples.size(); ++i) {
        const SightClass sightClass = samples[i].Class();
        if (sightClass == SightClass::Enough)
            continue;
        QColor shade = LineColour(sightClass);
        shade.setAlpha(kShadeAlpha);
        const double a = ChainageX(samples[i].chainage - 0.5);
        const double b = ChainageX(samples[i].chainage + 0.5);
        painter.fillRect(
            QRectF(QPointF(std::min(a, b), area.top()), QPointF(std::max(a, b), area.bottom())),
            shade);
    }

    // The grid and the axes' labels: distances on the left, chainages below.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics = fontMetrics();
    const double distanceStep = NiceStep(m_topDistance, area.height() / kDistanceTickPixels);
    for (double d = 0.0; d <= m_topDistance; d += distanceStep) {
        // Whole pixels, with antialiasing off, keep the grid lines sharp and evenly thick.
        const double y = std::round(distanceY(d));
        painter.setPen(kGridColour);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(textColour);
        const QString label = tr("%1 m").arg(d, 0, 'f', 0);
        painter.drawText(
            QRectF(0, y - metrics.height() / 2.0, kLeftMargin - kTickLength - 2, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, label);
    }
    const double chainageStep =
        NiceStep(m_highChainage - m_lowChainage, area.width() / kChainageTickPixels);
    // The first tick is the first multiple of the step inside the range. An axis from 130 to 1130
    // with a step of 200 is labelled at 200, 400 and so on up to 1000.
    for (double c = std::ceil(m_lowChainage / chainageStep) * chainageStep; c <= m_highChainage;
         c += chainageStep) {
        const double x = std::round(ChainageX(c));
        painter.setPen(kGridColour);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(textColour);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + kTickLength));
        const QString label = scene::FormatChainage(c, 0);
        const double w = metrics.horizontalAdvance(label);
        painter.drawText(QPointF(std::clamp(x - w / 2, 0.0, width() - w),
                                 area.bottom() + kTickLength + metrics.ascent()),
                         label);
    }
    painter.setPen(textColour);
    painter.drawRect(area);
    painter.setRenderHint(QPainter::Antialiasing);

    // The vertical profile on a scale of its own, labelled on the right.
    if (!m_elevations.empty()) {
        const auto [lowIt, highIt] = std::minmax_element(m_elevations.begin(), m_elevations.end());
        double low = *lowIt;
        double high = *highIt;
        // A nearly level road is shown on a range of at least 2 m, so that small bumps are not
        // blown up and a flat one does not divide by zero. Elevations of 100 to 101 give a padding
        // of 0.2 and a half range of 1.2, hence a scale from 99.3 to 101.7.
        const double padding = std::max(high - low, kMinimumElevationRange) * kElevationPadding;
        const double middle = (low + high) / 2;
        const double half = std::max(high - low, kMinimumElevationRange) / 2 + padding;
        low = middle - half;
        high = middle + half;
        const auto elevationY = [&](double z) {
            return area.bottom() - (z - low) / (high - low) * area.height();
        };
        QPainterPath path;
        // The outline starts and ends on the bottom edge, below the first and last samples driven,
        // so that the fill closes under the curve for both directions of travel.
        path.moveTo(ChainageX(samples.front().chainage), area.bottom());
        for (size_t i = 0; i < samples.size(); ++i)
            path.lineTo(ChainageX(samples[i].chainage), elevationY(m_elevations[i]));
        path.lineTo(ChainageX(samples.back().chainage), area.bottom());
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(kProfileFill);
        painter.drawPath(path);
        QPolygonF line;
        line.reserve(int(samples.size()));
        for (size_t i = 0; i < samples.size(); ++i)
            line << QPointF(ChainageX(samples[i].chainage), elevationY(m_elevations[i]));
        painter.setPen(QPen(kProfileLine, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        const double step = NiceStep(high - low, area.height() / kDistanceTickPixels);
        painter.setPen(kProfileLine);
        // These ticks stay outside the frame, without grid lines, because the grid belongs to the
        // distance scale.
        for (double z = std::ceil(low / step) * step; z <= high; z += step) {
            const double y = elevationY(z);
            painter.drawLine(QPointF(area.right(), y), QPointF(area.right() + kTickLength, y));
            // Steps below a metre need the decimal; without it neighbouring ticks such as 99.5 and
            // 100.0 could carry the same label.
            painter.drawText(QPointF(area.right() + kTickLength + 2, y + metrics.ascent() / 2.0),
                             tr("%1 m").arg(z, 0, 'f', step < 1.0 ? 1 : 0));
        }
    }

    // The distances over it.
    QPolygonF required;
    QPolygonF available;
    required.reserve(int(samples.size()));
    available.reserve(int(samples.size()));
    for (const SightSample &sample : samples) {
        const double x = ChainageX(sample.chainage);
        required << QPointF(x, distanceY(sample.required));
        available << QPointF(x, distanceY(sample.available));
    }
    // The required distance goes first, so the solid available line stays on top where the two
    // meet.
    painter.setPen(QPen(kRequiredColour, 1.5, Qt::DashLine));
    painter.drawPolyline(required);
    painter.setPen(QPen(kAvailableColour, 2.0));
    painter.drawPolyline(available);

    // The legend above the plot, at its right end.
    struct Entry
    {
        QString text;
        QPen pen;
    };
    const Entry entries[] = {
        {tr("Available sight distance"), QPen(kAvailableColour, 2.0)},
        {tr("Required (stopping)"), QPen(kRequiredColour, 1.5, Qt::DashLine)},
        {tr("Vertical profile"), QPen(kProfileLine, 3.0)},
    };
    double legendWidth = 0.0;
    // Besides its text, an entry takes 18 pixels of line, 4 between line and text and 14 of gap.
    for (const Entry &entry : entries)
        legendWidth += metrics.horizontalAdvance(entry.text) + kLegendLine + 4 + kLegendGap;
    if (legendWidth > area.width())
        return; // too narrow: the lines speak for themselves
    double x = area.right();
    const double y = kTopMargin / 2.0;
    // Placement runs leftwards from the right edge, so the entries are taken in reverse and still
    // read in array order. For each, x steps back over the text, then the line sample, then the
    // gap.
    for (auto entry = std::rbegin(entries); entry != std::rend(entries); ++entry) {
        const double w = metrics.horizontalAdvance(entry->text);
        x -= w;
        painter.setPen(textColour);
        painter.drawText(QPointF(x, y + metrics.ascent() / 2.0 - 1), entry->text);
        x -= kLegendLine + 4;
        painter.setPen(entry->pen);
        painter.drawLine(QPointF(x, y), QPointF(x + kLegendLine, y));
        x -= kLegendGap;
    }
}

} // namespace sight

// SPDX-License-Identifier: BSD-3-Clause
#include "PlanMapping.h"

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Converts between plan metres and view pixels from three values: a plan centre, a scale and a
// view size. The y terms carry the opposite sign of the x terms because plan y grows north while
// pixel y grows down. Zoomed, Panned and Resized alter a copy and return it, so a caller has to
// store the result.
constexpr double kMinExtent = 1.0; // metres: a single point still gets a scale
} // namespace

// A NaN would pass through the clamp, so a non-finite scale becomes 1 instead.
PlanMapping::PlanMapping(const QPointF &centre, double scale, const QSizeF &viewSize)
    : m_centre(centre),
      m_scale(std::isfinite(scale) ? std::clamp(scale, kMinScale, kMaxScale) : 1.0),
      m_size(viewSize)
{}

PlanMapping PlanMapping::Fit(const QRectF &bounds, const QSizeF &viewSize, double margin)
{
    const double width = std::max(viewSize.width() - 2 * margin, 1.0);
    const double height = std::max(viewSize.height() - 2 * margin, 1.0);
    const double w = std::max(bounds.width(), kMinExtent);
    const double h = std::max(bounds.height(), kMinExtent);
    return PlanMapping(bounds.center(), std::min(width / w, height / h), viewSize);
}

QPointF PlanMapping::ToView(const QPointF &plan) const
{
    return {0.5 * m_size.width() + (plan.x() - m_centre.x()) * m_scale,
            0.5 * m_size.height() - (plan.y() - m_centre.y()) * m_scale};
}

QPointF PlanMapping::ToPlan(const QPointF &view) const
{
    return {m_centre.x() + (view.x() - 0.5 * m_size.width()) / m_scale,
            m_centre.y() - (view.y() - 0.5 * m_size.height()) / m_scale};
}

PlanMapping PlanMapping::Zoomed(double factor, const QPointF &anchor) const
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        return *this;
    const QPointF fixed = ToPlan(anchor);
    PlanMapping zoomed(m_centre, m_scale * factor, m_size);
    // Shift the centre so that the anchor shows the same plan point again.
    const QPointF drift = zoomed.ToPlan(anchor) - fixed;
    // With centre x 0, scale 1, width 200 and anchor x 150, fixed is 50; at scale 2 the anchor
    // reads 25, so drift is -25 and the centre moves to 25.
    zoomed.m_centre -= drift;
    return zoomed;
}

PlanMapping PlanMapping::Panned(const QPointF &viewOffset) const
{
    PlanMapping panned = *this;
    panned.m_centre -= QPointF(viewOffset.x() / m_scale, -viewOffset.y() / m_scale);
    return panned;
}

PlanMapping PlanMapping::Resized(const QSizeF &viewSize) const
{
    PlanMapping resized = *this;
    resized.m_size = viewSize;
    return resized;
}

} // namespace roamhost

// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace roamhost {

// Between plan metres (x east, y north, map coordinates as large as they come) and the
// pixels of a plan view, north up. The plan point at the view's centre and the scale are
// doubles, so that a point hundreds of kilometres out still maps back to within far less than
// a millimetre.
class PlanMapping
{
public:
    static constexpr double kMinScale = 1e-4; // pixels per metre: a whole country
    static constexpr double kMaxScale = 1e3;  // a millimetre a pixel

    PlanMapping() = default;
    PlanMapping(const QPointF &centre, double scale, const QSizeF &viewSize);

    // The mapping that shows bounds whole in a view of viewSize, margin pixels inside its edges.
    static PlanMapping Fit(const QRectF &bounds, const QSizeF &viewSize, double margin);

    QPointF ToView(const QPointF &plan) const;
    QPointF ToPlan(const QPointF &view) const;

    // Zoomed by factor (> 1 nearer) about a view point, which keeps showing the same plan point.
    PlanMapping Zoomed(double factor, const QPointF &anchor) const;
    // Moved with the cursor by a view offset: what was under it stays under it.
    PlanMapping Panned(const QPointF &viewOffset) const;
    // The same plan centre and scale in a view of another size.
    PlanMapping Resized(const QSizeF &viewSize) const;

    const QPointF &Centre() const { return m_centre; }
    double Scale() const { return m_scale; } // pixels per metre
    const QSizeF &ViewSize() const { return m_size; }

private:
    QPointF m_centre;
    double m_scale = 1.0;
    QSizeF m_size;
};

} // namespace roamhost

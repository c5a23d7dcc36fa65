// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QWidget>

namespace quilo {

// The two keyframe tool buttons under the Gantt chart.
class ROAMWIDGETUI_EXPORT CKeyframeToolsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CKeyframeToolsWidget(QWidget *parent);
    ~CKeyframeToolsWidget() override;

    bool Initialize();

Q_SIGNALS:
    void KeyframeClick();
    void KeyframeDeleteClick();

private Q_SLOTS:
    void OnKeyframeClick();
    void OnKeyframeDeleteClick();
};

} // namespace quilo

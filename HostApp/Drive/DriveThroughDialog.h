// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Drive/DriveThrough.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace drive {

// Roam > Generate drive-through…: the road, direction, range, eye, target,
// speed and chord tolerance of a drive. Changing the road or the direction
// resets the range, the offset (the first lane) and the speed (the design speed).
class DriveThroughDialog : public QDialog
{
    Q_OBJECT

public:
    DriveThroughDialog(const scene::RoadProject &project, QWidget *parent = nullptr);

    int RoadIndex() const;
    DriveSettings Settings() const;

private:
    void ApplyRoadDefaults();
    void FollowEyeHeight(double eyeHeight);
    void ShowMiles();

    const scene::RoadProject &m_project;
    QComboBox *m_pRoadBox = nullptr;
    QComboBox *m_pDirectionBox = nullptr;
    QDoubleSpinBox *m_pStartBox = nullptr;
    QDoubleSpinBox *m_pEndBox = nullptr;
    QDoubleSpinBox *m_pEyeHeightBox = nullptr;
    QDoubleSpinBox *m_pOffsetBox = nullptr;
    QDoubleSpinBox *m_pTargetDistanceBox = nullptr;
    QDoubleSpinBox *m_pTargetHeightBox = nullptr;
    QDoubleSpinBox *m_pSpeedBox = nullptr;
    QDoubleSpinBox *m_pToleranceBox = nullptr;
    QLabel *m_pMilesLabel = nullptr;
    double m_lastEyeHeight = 0.0;
};

} // namespace drive

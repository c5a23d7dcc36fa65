// SPDX-License-Identifier: BSD-3-Clause
#include "DriveThroughDialog.h"

#include "Input/DecimalSpinBox.h"
#include "Limits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace drive {

namespace {

constexpr double kLongestRange = limits::kLongestRoad; // m, a spin box needs a bound

// Range and decimals go in before the value, because a QDoubleSpinBox clamps and rounds whatever
// setValue gives it, and its default range ends at 99.99. The parent owns the box.
QDoubleSpinBox *NewSpinBox(QWidget *parent, const QString &objectName, double minimum,
                           double maximum, int decimals, const QString &suffix, double value)
{
    auto *pBox = new roamhost::DecimalSpinBox(parent);
    pBox->setObjectName(objectName);
    pBox->setRange(minimum, maximum);
    pBox->setDecimals(decimals);
    pBox->setSuffix(suffix);
    pBox->setValue(value);
    return pBox;
}

} // namespace

// The project is held by reference, so it must outlive the dialog and its road list must not
// change meanwhile. The boxes start with placeholder values where a field depends on the road; the
// last call here fills those in.
DriveThroughDialog::DriveThroughDialog(const scene::RoadProject &project, QWidget *parent)
    : QDialog(parent), m_project(project)
{
    setObjectName(QStringLiteral("driveThroughDialog"));
    setWindowTitle(tr("Generate Drive-Through"));
    const DriveSettings defaults;
    const QString metres = tr(" m");

    m_pRoadBox = new QComboBox(this);
    m_pRoadBox->setObjectName(QStringLiteral("driveRoadBox"));
    // Roads go in project order, so the box's index doubles as the index into project.roads that
    // RoadIndex() hands out.
    for (const scene::Road &road : project.roads)
        m_pRoadBox->addItem(road.name);
    m_pDirectionBox = new QComboBox(this);
    m_pDirectionBox->setObjectName(QStringLiteral("driveDirectionBox"));
    // The order matters: Settings() and ApplyRoadDefaults() read index 1 as reverse.
    m_pDirectionBox->addItem(tr("Forward (chainage rising)"));
    m_pDirectionBox->addItem(tr("Reverse (chainage falling)"));
    m_pStartBox = NewSpinBox(this, QStringLiteral("driveStartBox"), -kLongestRange, kLongestRange,
                             1, metres, 0.0);
    m_pEndBox = NewSpinBox(this, QStringLiteral("driveEndBox"), -kLongestRange, kLongestRange, 1,
                           metres, 0.0);
    m_pEyeHeightBox = NewSpinBox(this, QStringLiteral("driveEyeHeightBox"), limits::kEyeHeight.low,
                                 limits::kEyeHeight.high, 2, metres, defaults.eyeHeight);
    // Its range follows the road: its corridor and a kilometre beside it.
    m_pOffsetBox = NewSpinBox(this, QStringLiteral("driveOffsetBox"), limits::OffsetRange(0.0).low,
                              limits::OffsetRange(0.0).high, 3, metres, 0.0);
    m_pOffsetBox->setToolTip(tr("Left of the direction of travel; negative is right."));
    m_pTargetDistanceBox =
        NewSpinBox(this, QStringLiteral("driveTargetDistanceBox"), limits::kTargetDistance.low,
                   limits::kTargetDistance.high, 1, metres, defaults.targetDistance);
    // Starts at the eye height, so that the first gaze is level and FollowEyeHeight() sees the two
    // as linked.
    m_pTargetHeightBox =
        NewSpinBox(this, QStringLiteral("driveTargetHeightBox"), limits::kTargetHeight.low,
                   limits::kTargetHeight.high, 2, metres, defaults.eyeHeight);
    m_pSpeedBox = NewSpinBox(this, QStringLiteral("driveSpeedBox"), limits::kSpeed.low,
                             limits::kSpeed.high, 1, tr(" km/h"), kDefaultSpeed);
    m_pToleranceBox =
        NewSpinBox(this, QStringLiteral("driveToleranceBox"), limits::kChordTolerance.low,
                   limits::kChordTolerance.high, 3, metres, defaults.chordTolerance);
    m_lastEyeHeight = defaults.eyeHeight;

    auto *pForm = new QFormLayout;
    pForm->addRow(tr("Road:"), m_pRoadBox);
    pForm->addRow(tr("Direction:"), m_pDirectionBox);
    pForm->addRow(tr("From chainage:"), m_pStartBox);
    pForm->addRow(tr("To chainage:"), m_pEndBox);
    pForm->addRow(tr("Eye height above the road:"), m_pEyeHeightBox);
    pForm->addRow(tr("Lateral offset:"), m_pOffsetBox);
    pForm->addRow(tr("Target distance ahead:"), m_pTargetDistanceBox);
    pForm->addRow(tr("Target height above the road:"), m_pTargetHeightBox);
    // Miles per hour beside it on an imperial road.
    m_pMilesLabel = new QLabel(this);
    m_pMilesLabel->setObjectName(QStringLiteral("driveSpeedMilesLabel"));
    auto *pSpeedRow = new QHBoxLayout;
    pSpeedRow->addWidget(m_pSpeedBox, 1);
    pSpeedRow->addWidget(m_pMilesLabel);
    pForm->addRow(tr("Speed:"), pSpeedRow);
    pForm->addRow(tr("Chord tolerance:"), m_pToleranceBox);
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);

    // Connected after the boxes are filled: the first addItem moves the index from -1 to 0, and
    // ApplyRoadDefaults() would then use spin boxes that do not exist yet.
    connect(m_pRoadBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DriveThroughDialog::ApplyRoadDefaults);
    connect(m_pDirectionBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DriveThroughDialog::ApplyRoadDefaults);
    connect(m_pEyeHeightBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DriveThroughDialog::FollowEyeHeight);
    connect(m_pSpeedBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DriveThroughDialog::ShowMiles);
    // No signal has reached the dialog so far, so the first road's length, offset range, lane and
    // speed are set by hand.
    ApplyRoadDefaults();
}

// -1 when the project has no roads, since the box is then empty; callers must check before
// indexing.
int DriveThroughDialog::RoadIndex() const
{
    return m_pRoadBox->currentIndex();
}

DriveSettings DriveThroughDialog::Settings() const
{
    DriveSettings settings;
    settings.reverse = m_pDirectionBox->currentIndex() == 1;
    settings.startChainage = m_pStartBox->value();
    settings.endChainage = m_pEndBox->value();
    settings.eyeHeight = m_pEyeHeightBox->value();
    settings.lateralOffset = m_pOffsetBox->value();
    settings.targetDistance = m_pTargetDistanceBox->value();
    settings.targetHeight = m_pTargetHeightBox->value();
    settings.speed = m_pSpeedBox->value();
    settings.chordTolerance = m_pToleranceBox->value();
    // The boxes show the range rounded; the whole road is meant when they show its ends.
    const int road = RoadIndex();
    if (road >= 0) {
        const double length = scene::Length(m_project.roads[static_cast<size_t>(road)]);
        // The end box keeps one decimal, so a road of 1234.5678 m shows 1234.6, which lies past
        // its end. The two differ by 0.0322, under half a step, so the exact length is returned. A
        // typed 1234.5 differs by 0.0678 and stays as typed. The start needs no such care, as its
        // default of 0 survives rounding.
        if (std::abs(*settings.endChainage - length) < 0.05)
            settings.endChainage = length;
    }
    return settings;
}

// Runs on a change of road or direction and overwrites what was typed for range, offset and speed.
// Eye height, target and tolerance keep their values.
void DriveThroughDialog::ApplyRoadDefaults()
{
    const int road = RoadIndex();
    if (road < 0)
        return;
    const scene::Road &selected = m_project.roads[static_cast<size_t>(road)];
    const bool reverse = m_pDirectionBox->currentIndex() == 1;
    m_pStartBox->setValue(0.0);
    m_pEndBox->setValue(scene::Length(selected));
    // The range must change before the value, or the new offset would be clamped to the previous
    // road's limits.
    const limits::Range offsets = limits::OffsetRange(selected.width);
    m_pOffsetBox->setRange(offsets.low, offsets.high);
    // The box counts left of the direction of travel, and driving in reverse swaps left and right,
    // hence the changed sign: a first lane offset of 1.9 on the reverse side is entered as -1.9.
    m_pOffsetBox->setValue(reverse ? -scene::FirstLaneOffset(selected, true)
                                   : scene::FirstLaneOffset(selected, false));
    m_pSpeedBox->setValue(DefaultSpeed(selected));
    // Called directly because valueChanged stays silent when the speed is the same. Going from a
    // metric to an imperial road of equal speed would otherwise leave the label hidden.
    ShowMiles();
}

void DriveThroughDialog::ShowMiles()
{
    const int road = RoadIndex();
    const bool imperial =
        road >= 0 && scene::IsImperial(m_project.roads[static_cast<size_t>(road)].displayUnit);
    m_pMilesLabel->setVisible(imperial);
    // A mile is 1.609344 km, so 80 km/h shows as 49.7 mph. The label is for display; Settings()
    // returns the speed in km/h.
    m_pMilesLabel->setText(tr("%1 mph").arg(m_pSpeedBox->value() / 1.609344, 0, 'f', 1));
}

// The target height keeps the gaze level until someone sets it apart.
void DriveThroughDialog::FollowEyeHeight(double eyeHeight)
{
    // A target still equal to the previous eye height counts as untouched. With both at 1.20,
    // raising the eye to 1.50 takes the target along; a target set to 0.80 stays there. The small
    // tolerance avoids comparing doubles for equality.
    if (std::abs(m_pTargetHeightBox->value() - m_lastEyeHeight) < 1e-9)
        m_pTargetHeightBox->setValue(eyeHeight);
    // Updated even when the target did not follow, so setting the target back to the eye height
    // links the two again.
    m_lastEyeHeight = eyeHeight;
}

} // namespace drive

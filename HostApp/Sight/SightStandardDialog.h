// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Sight/SightStandard.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;

namespace sight {

// The sight distance standard to check against: a preset (JTG, AASHTO), the eye and object
// heights, and the stopping distance by design speed, from a table or from the formula.
class SightStandardDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SightStandardDialog(const SightStandard &standard, QWidget *parent = nullptr);

    // What the fields say; rows of the table without both numbers are left out.
    SightStandard Standard() const;
    void SetStandard(const SightStandard &standard);

private:
    void LoadPreset(int index);
    void AddRow(double speed, double distance);
    void UpdateFormula();

    QComboBox *m_pPreset = nullptr;
    QDoubleSpinBox *m_pEyeHeight = nullptr;
    QDoubleSpinBox *m_pObjectHeight = nullptr;
    QCheckBox *m_pFormula = nullptr;
    QTableWidget *m_pTable = nullptr;
    QPushButton *m_pAddRow = nullptr;
    QPushButton *m_pRemoveRow = nullptr;
    QDoubleSpinBox *m_pReactionTime = nullptr;
    QDoubleSpinBox *m_pDeceleration = nullptr;
};

} // namespace sight

// SPDX-License-Identifier: BSD-3-Clause
#include "SightStandardDialog.h"

#include "Input/DecimalSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sight {

namespace {

// Lets the user edit a sight standard: preset, heights, and either the braking formula or a table
// of speeds and distances. SetStandard fills the widgets from a standard and Standard reads them
// back into a new one, so the widgets themselves hold the state being edited. Choosing a preset
// overwrites the whole form through SetStandard. The formula check box stands for an empty table
// and decides which group of inputs is enabled.
constexpr char kObjectName[] = "sightStandardDialog";
// Only marks the text for translation; tr(kTitle) in the constructor looks it up, so the context
// here has to match the class.
constexpr char kTitle[] =
    QT_TRANSLATE_NOOP("sight::SightStandardDialog", "Sight Distance Standard");
// These limits, and the ranges given to the boxes for reaction time and deceleration, equal those
// ReadStandard checks. A wider limit here would let the user enter values that are dropped at the
// next read.
constexpr double kHighestHeight = 10.0; // m
constexpr double kHighestSpeed = 300.0; // km/h
constexpr double kLongestDistance = 10000.0;
constexpr int kSpeedColumn = 0;
constexpr int kDistanceColumn = 1;

QDoubleSpinBox *NumberBox(QWidget *parent, double low, double high, int decimals,
                          const QString &suffix, const char *objectName)
{
    auto *pBox = new roamhost::DecimalSpinBox(parent);
    pBox->setRange(low, high);
    pBox->setDecimals(decimals);
    pBox->setSuffix(suffix);
    pBox->setObjectName(QString::fromLatin1(objectName));
    return pBox;
}

// Reads one table cell; false for a cell without an item, for text that is no number and for a
// value out of range, with *pValue unchanged.
bool Number(const QTableWidgetItem *pItem, double low, double high, double *pValue)
{
    if (!pItem)
        return false;
    bool ok = false;
    QString text = pItem->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = text.toDouble(&ok);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!ok || !(value >= low && value <= high))
        return false;
    *pValue = value;
    return true;
}

} // namespace

SightStandardDialog::SightStandardDialog(const SightStandard &standard, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kObjectName));
    setWindowTitle(tr(kTitle));
    auto *pLayout = new QVBoxLayout(this);
    auto *pForm = new QFormLayout;
    pLayout->addLayout(pForm);
    m_pPreset = new QComboBox(this);
    m_pPreset->setObjectName(QStringLiteral("presetBox"));
    m_pPreset->addItems({QStringLiteral("JTG"), QStringLiteral("AASHTO")});
    pForm->addRow(tr("Preset:"), m_pPreset);
    m_pEyeHeight = NumberBox(this, 0.0, kHighestHeight, 2, tr(" m"), "eyeHeightBox");
    pForm->addRow(tr("Eye height:"), m_pEyeHeight);
    m_pObjectHeight = NumberBox(this, 0.0, kHighestHeight, 2, tr(" m"), "objectHeightBox");
    pForm->addRow(tr("Object height:"), m_pObjectHeight);

    m_pFormula = new QCheckBox(tr("Stopping distance from the formula d = 0.278 V t + "
                                  "0.039 V² / a"),
                               this);
    m_pFormula->setObjectName(QStringLiteral("formulaBox"));
    pLayout->addWidget(m_pFormula);
    auto *pFormulaForm = new QFormLayout;
    pLayout->addLayout(pFormulaForm);
    m_pReactionTime = NumberBox(this, 0.0, 60.0, 2, tr(" s"), "reactionTimeBox");
    pFormulaForm->addRow(tr("Reaction time t:"), m_pReactionTime);
    m_pDeceleration = NumberBox(this, 0.1, 20.0, 2, tr(" m/s²"), "decelerationBox");
    pFormulaForm->addRow(tr("Deceleration a:"), m_pDeceleration);

    m_pTable = new QTableWidget(0, 2, this);
    m_pTable->setObjectName(QStringLiteral("distanceTable"));
    m_pTable->setHorizontalHeaderLabels({tr("Design speed (km/h)"), tr("Stopping distance (m)")});
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->verticalHeader()->hide();
    pLayout->addWidget(m_pTable);
    auto *pRowButtons = new QHBoxLayout;
    pLayout->addLayout(pRowButtons);
    m_pAddRow = new QPushButton(tr("Add Row"), this);
    m_pAddRow->setObjectName(QStringLiteral("addRowButton"));
    m_pRemoveRow = new QPushButton(tr("Remove Row"), this);
    m_pRemoveRow->setObjectName(QStringLiteral("removeRowButton"));
    pRowButtons->addWidget(m_pAddRow);
    pRowButtons->addWidget(m_pRemoveRow);
    pRowButtons->addStretch();

    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pLayout->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The new row starts as 0 and 0 and its speed cell becomes the current one, ready to be
    // overwritten.
    connect(m_pAddRow, &QPushButton::clicked, this, [this] {
        AddRow(0.0, 0.0);
        m_pTable->setCurrentCell(m_pTable->rowCount() - 1, kSpeedColumn);
    });
    connect(m_pRemoveRow, &QPushButton::clicked, this, [this] {
        // currentRow is -1 while no cell is current.
        if (m_pTable->currentRow() >= 0)
            m_pTable->removeRow(m_pTable->currentRow());
    });
    connect(m_pFormula, &QCheckBox::toggled, this, &SightStandardDialog::UpdateFormula);
    SetStandard(standard);
    // Connected last: showing a standard is no choice of preset.
    connect(m_pPreset, qOverload<int>(&QComboBox::activated), this,
            &SightStandardDialog::LoadPreset);
}

// Builds the standard from what the widgets show now. The name is that of the selected preset even
// if its numbers were edited; ReadStandard later starts from that preset and lays the stored
// numbers over it.
SightStandard SightStandardDialog::Standard() const
{
    SightStandard standard;
    standard.name = m_pPreset->currentText();
    standard.eyeHeight = m_pEyeHeight->value();
    standard.objectHeight = m_pObjectHeight->value();
    standard.reactionTime = m_pReactionTime->value();
    standard.deceleration = m_pDeceleration->value();
    standard.table.clear();
    // Rows that don't parse are left out without a message, and of rows with the same speed the
    // first one wins: 80/110 followed by 80/120 keeps 110. A repeated speed would make ParseTable
    // reject the whole table once it is stored.
    if (!m_pFormula->isChecked()) {
        for (int row = 0; row < m_pTable->rowCount(); ++row) {
            double speed = 0.0;
            double distance = 0.0;
            if (Number(m_pTable->item(row, kSpeedColumn), 0.0, kHighestSpeed, &speed)
                && Number(m_pTable->item(row, kDistanceColumn), 0.0, kLongestDistance, &distance)
                && std::none_of(standard.table.begin(), standard.table.end(),
                                [&](const auto &entry) { return entry.first == speed; }))
                standard.table.emplace_back(speed, distance);
        }
        // The user may enter rows in any order, but RequiredDistance needs ascending speeds.
        std::sort(standard.table.begin(), standard.table.end());
    }
    return standard;
}

// Replaces everything the form shows. Setting the preset's index from code doesn't emit activated,
// which is kept for the user's own choice, so this doesn't lead back into LoadPreset.
void SightStandardDialog::SetStandard(const SightStandard &standard)
{
    // MatchFixedString ignores case. A name that isn't in the list gives -1, which the next line
    // turns into 0, the JTG entry.
    const int preset = m_pPreset->findText(standard.name, Qt::MatchFixedString);
    m_pPreset->setCurrentIndex(std::max(0, preset));
    m_pEyeHeight->setValue(standard.eyeHeight);
    m_pObjectHeight->setValue(standard.objectHeight);
    m_pReactionTime->setValue(standard.reactionTime);
    m_pDeceleration->setValue(standard.deceleration);
    // Drops the old rows with their items; otherwise AddRow would append to the previous
    // standard's table.
    m_pTable->setRowCount(0);
    for (const auto &[speed, distance] : standard.table)
        AddRow(speed, distance);
    m_pFormula->setChecked(standard.table.empty());
    // Called directly because toggled is emitted only when the check state changes: a box that was
    // already unchecked would leave the enabled states unset on first showing.
    UpdateFormula();
}

// Discards the user's edits in favour of the preset's values. For AASHTO, whose table is empty,
// this clears the rows and checks the formula box.
void SightStandardDialog::LoadPreset(int index)
{
    SightStandard standard;
    if (PresetStandard(m_pPreset->itemText(index), &standard))
        SetStandard(standard);
}

// Appends at the end without sorting or looking for duplicates; Standard does both when it reads
// the rows. The table widget takes ownership of the items.
void SightStandardDialog::AddRow(double speed, double distance)
{
    const int row = m_pTable->rowCount();
    m_pTable->insertRow(row);
    m_pTable->setItem(row, kSpeedColumn, new QTableWidgetItem(QString::number(speed)));
    m_pTable->setItem(row, kDistanceColumn, new QTableWidgetItem(QString::number(distance)));
}

// Enables the inputs of the chosen method only. The disabled ones keep their contents, so
// switching the formula on and off again brings the same rows back into use.
void SightStandardDialog::UpdateFormula()
{
    const bool formula = m_pFormula->isChecked();
    m_pReactionTime->setEnabled(formula);
    m_pDeceleration->setEnabled(formula);
    m_pTable->setEnabled(!formula);
    m_pAddRow->setEnabled(!formula);
    m_pRemoveRow->setEnabled(!formula);
}

} // namespace sight

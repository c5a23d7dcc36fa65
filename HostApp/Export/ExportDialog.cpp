// SPDX-License-Identifier: BSD-3-Clause
#include "ExportDialog.h"

#include "Input/DecimalSpinBox.h"
#include "Limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace roamhost {

namespace {
// Lets the user choose the folder, size, range, outputs and overlays of an export. The constructor
// fills the controls from the settings it is given, and Settings() reads them back over a copy of
// those settings. The preset list and the two size fields follow each other: choosing a preset
// writes the fields, and editing a field selects the matching preset. UpdateOk guards acceptance,
// rerun whenever an output or a time changes.
constexpr int kMinSide = static_cast<int>(limits::kExportSide.low);
constexpr int kMaxSide = static_cast<int>(limits::kExportSide.high);
constexpr int kMinFrameRate = static_cast<int>(limits::kFramesPerSecond.low);
constexpr int kMaxFrameRate = static_cast<int>(limits::kFramesPerSecond.high);
constexpr double kLatestTime = limits::kLatestKeyframeTime; // seconds
constexpr int kTimeDecimals = 2;

struct SizePreset
{
    // Marked for translation here, but translated only when the list is filled, as tr() cannot run
    // in a constant.
    const char *name;
    QSize size;
};
constexpr SizePreset kPresets[] = {
    {QT_TRANSLATE_NOOP("roamhost::ExportDialog", "720p (1280 × 720)"), QSize(1280, 720)},
    {QT_TRANSLATE_NOOP("roamhost::ExportDialog", "1080p (1920 × 1080)"), QSize(1920, 1080)},
    {QT_TRANSLATE_NOOP("roamhost::ExportDialog", "4K (3840 × 2160)"), QSize(3840, 2160)},
};
constexpr char kCustomText[] = QT_TRANSLATE_NOOP("roamhost::ExportDialog", "Custom");
// The order has to follow the values of VideoQuality, because the constructor and Settings() cast
// between the enum and the list index.
constexpr const char *kQualityNames[] = {
    QT_TRANSLATE_NOOP("roamhost::ExportDialog", "Draft (small file)"),
    QT_TRANSLATE_NOOP("roamhost::ExportDialog", "Good"),
    QT_TRANSLATE_NOOP("roamhost::ExportDialog", "High"),
    QT_TRANSLATE_NOOP("roamhost::ExportDialog", "Best (large file)"),
};
} // namespace

// A negative end stands for a storyboard, which has no single range to choose from. videoAvailable
// tells whether the video option can be offered at all.
ExportDialog::ExportDialog(const ExportSettings &settings, bool videoAvailable, double end,
                           QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(tr("Export Fly-Through"));
    auto *pForm = new QFormLayout(this);

    auto *pDirectoryRow = new QHBoxLayout;
    m_pDirectory = new QLineEdit(settings.directory, this);
    m_pDirectory->setObjectName(QStringLiteral("exportDirectory"));
    auto *pBrowse = new QPushButton(tr("Browse…"), this);
    connect(pBrowse, &QPushButton::clicked, this, &ExportDialog::Browse);
    pDirectoryRow->addWidget(m_pDirectory);
    pDirectoryRow->addWidget(pBrowse);
    pForm->addRow(tr("Folder:"), pDirectoryRow);

    auto makeSpin = [this](int minimum, int maximum, int value, const QString &suffix) {
        auto *pSpin = new QSpinBox(this);
        // The range must come before the value: a new QSpinBox stops at 99 and would cut a width
        // of 1920 down to that.
        pSpin->setRange(minimum, maximum);
        pSpin->setValue(value);
        pSpin->setSuffix(suffix);
        return pSpin;
    };
    m_pPreset = new QComboBox(this);
    m_pPreset->setObjectName(QStringLiteral("exportSizePreset"));
    for (const SizePreset &preset : kPresets)
        m_pPreset->addItem(tr(preset.name), preset.size);
    // Custom comes last and carries no size; ShowPresetOfSize and ApplyPreset both rely on this.
    m_pPreset->addItem(tr(kCustomText));
    pForm->addRow(tr("Size:"), m_pPreset);
    m_pWidth = makeSpin(kMinSide, kMaxSide, settings.size.width(), tr(" px"));
    m_pHeight = makeSpin(kMinSide, kMaxSide, settings.size.height(), tr(" px"));
    m_pFrameRate = makeSpin(kMinFrameRate, kMaxFrameRate, settings.framesPerSecond, tr(" fps"));
    m_pWidth->setObjectName(QStringLiteral("exportWidth"));
    m_pHeight->setObjectName(QStringLiteral("exportHeight"));
    m_pFrameRate->setObjectName(QStringLiteral("exportFrameRate"));
    pForm->addRow(tr("Width:"), m_pWidth);
    pForm->addRow(tr("Height:"), m_pHeight);
    pForm->addRow(tr("Frame rate:"), m_pFrameRate);
    ShowPresetOfSize();
    // activated fires only when the user picks an entry. With currentIndexChanged, the index set
    // by ShowPresetOfSize would call ApplyPreset in turn.
    connect(m_pPreset, QOverload<int>::of(&QComboBox::activated), this, &ExportDialog::ApplyPreset);
    connect(m_pWidth, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ExportDialog::ShowPresetOfSize);
    connect(m_pHeight, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ExportDialog::ShowPresetOfSize);

    auto makeTime = [this, end](double value, const QString &name) {
        auto *pSpin = new DecimalSpinBox(this);
        pSpin->setObjectName(name);
        pSpin->setDecimals(kTimeDecimals);
        // The upper bound is the scheme's end, held between 0 and the latest time allowed. An end
        // of 8 gives 0 to 8 s; an end of -1 gives 0 to 0, which pins both fields to 0.
        pSpin->setRange(0.0, std::min(kLatestTime, std::max(0.0, end)));
        pSpin->setSuffix(tr(" s"));
        pSpin->setValue(value);
        return pSpin;
    };
    m_pIn = makeTime(std::max(0.0, settings.in), QStringLiteral("exportIn"));
    // A negative out means up to the end.
    m_pOut = makeTime(settings.out < 0 ? end : settings.out, QStringLiteral("exportOut"));
    if (end >= 0) {
        pForm->addRow(tr("From:"), m_pIn);
        pForm->addRow(tr("To:"), m_pOut);
    } else {
        // A storyboard: its shots have their own ranges.
        m_pIn->hide();
        m_pOut->hide();
    }

    m_pFrames = new QCheckBox(tr("Numbered PNG frames"), this);
    m_pFrames->setObjectName(QStringLiteral("exportFrames"));
    m_pFrames->setChecked(settings.writeFrames);
    m_pVideo = new QCheckBox(tr("H.264 video (%1)").arg(settings.videoName), this);
    m_pVideo->setObjectName(QStringLiteral("exportVideo"));
    // Without ffmpeg the box is both cleared and disabled, so Settings() cannot ask for a video,
    // whatever was remembered.
    m_pVideo->setChecked(videoAvailable && settings.writeVideo);
    m_pVideo->setEnabled(videoAvailable);
    pForm->addRow(tr("Write:"), m_pFrames);
    pForm->addRow(QString(), m_pVideo);
    if (!videoAvailable) {
        auto *pMissing = new QLabel(MissingFfmpegText(), this);
        pMissing->setObjectName(QStringLiteral("exportFfmpegMissing"));
        pMissing->setWordWrap(true);
        pForm->addRow(QString(), pMissing);
    }
    m_pQuality = new QComboBox(this);
    m_pQuality->setObjectName(QStringLiteral("exportQuality"));
    for (const char *name : kQualityNames)
        m_pQuality->addItem(tr(name));
    m_pQuality->setCurrentIndex(int(settings.quality));
    // Sets the starting state; the toggled connection further down keeps it in step from then on.
    m_pQuality->setEnabled(m_pVideo->isChecked());
    pForm->addRow(tr("Video quality:"), m_pQuality);
    const auto makeOverlay = [this](const QString &text, const char *name, bool on) {
        auto *pBox = new QCheckBox(text, this);
        pBox->setObjectName(QLatin1String(name));
        pBox->setChecked(on);
        return pBox;
    };
    m_pTitle = makeOverlay(tr("Scheme title"), "exportTitle", settings.overlays.title);
    m_pChainage = makeOverlay(tr("Chainage box"), "exportChainage", settings.overlays.chainage);
    m_pNorthArrow =
        makeOverlay(tr("North arrow"), "exportNorthArrow", settings.overlays.northArrow);
    pForm->addRow(tr("Burn in:"), m_pTitle);
    pForm->addRow(QString(), m_pChainage);
    pForm->addRow(QString(), m_pNorthArrow);
    m_pCaptions = makeOverlay(tr("Captions"), "exportCaptions", settings.overlays.captions);
    pForm->addRow(QString(), m_pCaptions);

    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = pButtons->button(QDialogButtonBox::Ok);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pForm->addRow(pButtons);
    connect(m_pVideo, &QCheckBox::toggled, m_pQuality, &QWidget::setEnabled);
    for (QCheckBox *pBox : {m_pFrames, m_pVideo})
        connect(pBox, &QCheckBox::toggled, this, &ExportDialog::UpdateOk);
    for (QDoubleSpinBox *pTime : {m_pIn, m_pOut})
        connect(pTime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &ExportDialog::UpdateOk);
    // The controls were filled before the connections were made, so the first state of OK has to
    // be worked out here.
    UpdateOk();
}

ExportSettings ExportDialog::Settings() const
{
    // Starting from the original settings carries through what has no control here, such as the
    // video's name.
    ExportSettings settings = m_settings;
    settings.directory = m_pDirectory->text();
    settings.size = QSize(m_pWidth->value(), m_pHeight->value());
    settings.framesPerSecond = m_pFrameRate->value();
    // Asks whether the field was hidden on purpose, not whether it is on screen. Once the dialog
    // has been accepted it is closed, and isVisible() would be false even for a range the user
    // chose. For a storyboard the fields are hidden and the original in and out stay.
    if (m_pIn->isVisibleTo(this)) {
        settings.in = m_pIn->value();
        settings.out = m_pOut->value();
    }
    settings.writeFrames = m_pFrames->isChecked();
    settings.writeVideo = m_pVideo->isChecked();
    settings.quality = VideoQuality(m_pQuality->currentIndex());
    settings.overlays.title = m_pTitle->isChecked();
    settings.overlays.chainage = m_pChainage->isChecked();
    settings.overlays.northArrow = m_pNorthArrow->isChecked();
    settings.overlays.captions = m_pCaptions->isChecked();
    return settings;
}

void ExportDialog::Browse()
{
    const QString directory =
        QFileDialog::getExistingDirectory(this, tr("Export Folder"), m_pDirectory->text());
    // The result is empty when the user cancels, and the folder already entered is then kept.
    if (!directory.isEmpty())
        m_pDirectory->setText(directory);
}

void ExportDialog::ApplyPreset(int index)
{
    const QSize size = m_pPreset->itemData(index).toSize();
    // Custom has no size, so choosing it leaves the fields as they are.
    if (size.isEmpty())
        return;
    // Each setValue can run ShowPresetOfSize. Going from 1280 × 720 to 1920 × 1080 passes through
    // 1920 × 720, which selects Custom until the height follows; size was read beforehand, so this
    // does not disturb it.
    m_pWidth->setValue(size.width());
    m_pHeight->setValue(size.height());
}

void ExportDialog::ShowPresetOfSize()
{
    const QSize size(m_pWidth->value(), m_pHeight->value());
    // Starts at the last entry, Custom, and keeps it unless a preset matches both sides: 1920 ×
    // 1080 selects entry 1, 1920 × 1081 stays at entry 3.
    int index = m_pPreset->count() - 1;
    for (int i = 0; i < m_pPreset->count(); ++i) {
        if (m_pPreset->itemData(i).toSize() == size)
            index = i;
    }
    m_pPreset->setCurrentIndex(index);
}

// Something to write, and a range that runs forwards.
void ExportDialog::UpdateOk()
{
    // Equal times are accepted, as a range of a single moment. For a storyboard both hidden fields
    // hold 0, so this check passes and only the two outputs decide.
    m_pOk->setEnabled((m_pFrames->isChecked() || m_pVideo->isChecked())
                      && m_pIn->value() <= m_pOut->value());
}

} // namespace roamhost

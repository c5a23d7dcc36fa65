#include "ExportDialog.h"

#include "Limits.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace roamhost {

namespace {
constexpr int kMinSide = static_cast<int>(limits::kExportSide.low);
constexpr int kMaxSide = static_cast<int>(limits::kExportSide.high);
constexpr int kMinFrameRate = static_cast<int>(limits::kFramesPerSecond.low);
constexpr int kMaxFrameRate = static_cast<int>(limits::kFramesPerSecond.high);
} // namespace

ExportDialog::ExportDialog(const ExportSettings &settings, bool videoAvailable, QWidget *parent)
    : QDialog(parent)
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
        pSpin->setRange(minimum, maximum);
        pSpin->setValue(value);
        pSpin->setSuffix(suffix);
        return pSpin;
    };
    m_pWidth = makeSpin(kMinSide, kMaxSide, settings.size.width(), tr(" px"));
    m_pHeight = makeSpin(kMinSide, kMaxSide, settings.size.height(), tr(" px"));
    m_pFrameRate = makeSpin(kMinFrameRate, kMaxFrameRate, settings.framesPerSecond, tr(" fps"));
    pForm->addRow(tr("Width:"), m_pWidth);
    pForm->addRow(tr("Height:"), m_pHeight);
    pForm->addRow(tr("Frame rate:"), m_pFrameRate);
    pForm->addRow(new QLabel(videoAvailable
                                 ? tr("Numbered PNG frames and flythrough.mp4 (ffmpeg)")
                                 : tr("Numbered PNG frames (install ffmpeg for an MP4 as well)"),
                             this));

    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pForm->addRow(pButtons);
}

ExportSettings ExportDialog::Settings() const
{
    ExportSettings settings;
    settings.directory = m_pDirectory->text();
    settings.size = QSize(m_pWidth->value(), m_pHeight->value());
    settings.framesPerSecond = m_pFrameRate->value();
    return settings;
}

void ExportDialog::Browse()
{
    const QString directory =
        QFileDialog::getExistingDirectory(this, tr("Export Folder"), m_pDirectory->text());
    if (!directory.isEmpty())
        m_pDirectory->setText(directory);
}

} // namespace roamhost

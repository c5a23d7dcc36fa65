// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "FrameExport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace roamhost {

// Asks where and how to export a fly-through: folder, frame size (720p, 1080p, 4K or any),
// frame rate, the range from in to out, what to write (PNG frames, an MP4) and the video's
// quality.
class ExportDialog : public QDialog
{
    Q_OBJECT

public:
    // end: the fly-through's last time, the latest out; negative for no range (a storyboard).
    ExportDialog(const ExportSettings &settings, bool videoAvailable, double end,
                 QWidget *parent = nullptr);

    ExportSettings Settings() const;

private:
    void Browse();
    void ApplyPreset(int index);
    void ShowPresetOfSize();
    void UpdateOk();

    QLineEdit *m_pDirectory = nullptr;
    QComboBox *m_pPreset = nullptr;
    QSpinBox *m_pWidth = nullptr;
    QSpinBox *m_pHeight = nullptr;
    QSpinBox *m_pFrameRate = nullptr;
    QDoubleSpinBox *m_pIn = nullptr;
    QDoubleSpinBox *m_pOut = nullptr;
    QCheckBox *m_pFrames = nullptr;
    QCheckBox *m_pVideo = nullptr;
    QComboBox *m_pQuality = nullptr;
    QCheckBox *m_pTitle = nullptr;
    QCheckBox *m_pChainage = nullptr;
    QCheckBox *m_pNorthArrow = nullptr;
    QCheckBox *m_pCaptions = nullptr;
    QPushButton *m_pOk = nullptr;
    ExportSettings m_settings;
};

} // namespace roamhost

#pragma once

#include "FrameExport.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace roamhost {

// Asks where and how to export a fly-through: folder, frame size and frame rate.
class ExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExportDialog(const ExportSettings &settings, bool videoAvailable,
                          QWidget *parent = nullptr);

    ExportSettings Settings() const;

private:
    void Browse();

    QLineEdit *m_pDirectory = nullptr;
    QSpinBox *m_pWidth = nullptr;
    QSpinBox *m_pHeight = nullptr;
    QSpinBox *m_pFrameRate = nullptr;
};

} // namespace roamhost

#pragma once

#include "roamwidgetui_export.h"

#include <QDoubleValidator>
#include <QWidget>

class QLineEdit;
class QTimeEdit;

// Validator of the seconds field: at most the configured number of decimals,
// and a value within bottom and top, both inclusive.
class QTimeDoubleValidator : public QDoubleValidator
{
public:
    QTimeDoubleValidator(double bottom, double top, int decimals, QObject *parent);

    QValidator::State validate(QString &input, int &pos) const override;
};

namespace quilo {

// The bar at the top of the keyframe manager page: clock display, seconds
// field with Enter to jump, Play, Pause and Stop, and the zoom slider.
class ROAMWIDGETUI_EXPORT CPlayerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CPlayerWidget(QWidget *parent);
    ~CPlayerWidget() override;

    bool Initialize();
    bool SetTime(double time);
    double GetTime() const;

signals:
    void PlayClicked();
    void PauseClicked();
    void StopClicked();

private slots:
    void OnTimeEditTempTextChanged(const QString &text);
    void OnNavigateToTimeBtnClicked();
    void ZoomLevelValueChanged(int value);
    void OnPlayClicked();
    void OnPauseClicked();
    void OnStopClicked();

private:
    QTimeEdit *m_pTimeEdit = nullptr;
    QLineEdit *m_pTimeEditTemp = nullptr;
};

} // namespace quilo

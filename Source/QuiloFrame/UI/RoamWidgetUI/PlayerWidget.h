// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QDoubleValidator>
#include <QLocale>
#include <QWidget>

class QLineEdit;
class QSlider;
class QTimeEdit;

// Validator of the seconds field: a finite value within bottom and top, both
// inclusive, with at most the configured number of decimals after a point or
// the locale's decimal separator.
class QTimeDoubleValidator : public QDoubleValidator
{
public:
    QTimeDoubleValidator(double bottom, double top, int decimals, QObject *parent);

    QValidator::State validate(QString &input, int &pos) const override;
    // The seconds a text stands for, read as validate reads it; 0.0 when it is none.
    double ReadSeconds(const QString &text) const;

    // Why the last text validate refused was refused, for telling the user.
    enum class Refusal { None, OutOfRange, TooManyDecimals, NotANumber };
    Refusal LastRefusal() const { return m_lastRefusal; }

private:
    QString WithDecimalPoint(const QString &text) const;
    static QLocale CLocale();

    mutable Refusal m_lastRefusal = Refusal::None;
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
    // The zoom slider, whose steps stand for zoom levels; null before Initialize.
    Q_DECL_HIDDEN QSlider *GetZoomSlider() const;
    Q_DECL_HIDDEN static float GetZoomStepLevel(int step);

Q_SIGNALS:
    void PlayClicked();
    void PauseClicked();
    void StopClicked();

private Q_SLOTS:
    void OnTimeEditTempTextChanged(const QString &text);
    void OnNavigateToTimeBtnClicked();
    void ZoomLevelValueChanged(int value);
    void OnPlayClicked();
    void OnPauseClicked();
    void OnStopClicked();
    // A keystroke the validator refused: says why, with the field's range.
    Q_DECL_HIDDEN void OnTimeInputRejected();

private:
    QTimeEdit *m_pTimeEdit = nullptr;
    QLineEdit *m_pTimeEditTemp = nullptr;
};

} // namespace quilo

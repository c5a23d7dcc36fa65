// SPDX-License-Identifier: BSD-3-Clause
#include "PlayerWidget.h"

#include "Editing/RoamPanelHooks.h"
#include "KeyframeManagerPage.h"
#include "Navigation/FlatButton.h"
#include "Navigation/TimeScale.h"

#include "PlayStatusManager.h"
#include "RoamWidgetUtils.h"
#include "ToolBarButton.h"

#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QTimeEdit>
#include <QToolTip>

#include <cmath>

namespace {
constexpr char kObjectName[] = "PlayerWidget";
constexpr char kTimeEditName[] = "TimeEdit";
constexpr char kTimeEditTempName[] = "TimeEditTemp";
constexpr char kPlayButtonName[] = "PlayBtn";
constexpr char kPauseButtonName[] = "PauseBtn";
constexpr char kStopButtonName[] = "StopBtn";
constexpr char kClockFormat[] = "hh:mm:ss.zzz";
constexpr char kPlayIcon[] = ":/Resource/player/play.png";
constexpr char kPauseIcon[] = ":/Resource/player/pause.png";
constexpr char kStopIcon[] = ":/Resource/player/stop.png";
// With TimeScale::kLatestTime the inclusive range of the seconds field.
constexpr double kEarliestTime = 0.0;
constexpr int kTimeDecimals = 2;
constexpr int kTimeFieldWidth = 60;
constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 6;
// Steps 1 to 6 thus stand for zoom 0.125 to 4.0, see GetZoomStepLevel.
constexpr int kSliderStart = 4; // zoom 1.0
constexpr int kSliderWidth = 100;

// A flat button with a fixed size and an icon from the resources.
QPushButton *CreateButton(QWidget *parent, const char *objectName, const char *icon)
{
    // Null is passed on, so that Initialize can log which button failed and stop.
    auto *pButton = PELTA_NEW_CHILD(quilo::CFlatButton, parent);
    if (!pButton)
        return nullptr;
    quilo::SetUpToolBarButton(pButton, objectName, icon);
    return pButton;
}
} // namespace

QTimeDoubleValidator::QTimeDoubleValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
    // The user's locale gives the decimal separator typed besides the point;
    // group separators are never part of a time.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    setLocale(locale);
}

// Refuses with Invalid, not Intermediate, so that the line edit drops the keystroke at once and
// emits inputRejected. The reason stays in m_lastRefusal, which OnTimeInputRejected reads right
// afterwards; each call starts by clearing it.
QValidator::State QTimeDoubleValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    m_lastRefusal = Refusal::None;
    // Unfinished text must pass, or the field could not be emptied before a new time is typed. A
    // lone minus passes as well, but "-1" is then out of range.
    if (input.isEmpty() || input == QLatin1String("-"))
        return QValidator::Intermediate;
    const QString text = WithDecimalPoint(input);
    const int pointIndex = text.indexOf(QLatin1Char('.'));
    // Counts the characters after the point: "1.234" has size 5 and its point at 1, which leaves
    // 3, more than the 2 allowed. "1." leaves 0 and goes on to the number check.
    if (pointIndex >= 0 && text.size() - pointIndex - 1 > decimals()) {
        m_lastRefusal = Refusal::TooManyDecimals;
        return QValidator::Invalid;
    }
    bool ok = false;
    const double value = CLocale().toDouble(text, &ok);
    // "nan" and "inf" read as numbers, but no time is one.
    if (!ok || !std::isfinite(value)) {
        m_lastRefusal = Refusal::NotANumber;
        return QValidator::Invalid;
    }
    // Both bounds are themselves valid times.
    if (value < bottom() || value > top()) {
        m_lastRefusal = Refusal::OutOfRange;
        return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

// Text that is no number, the empty field included, counts as 0.0. That happens in normal use, as
// textChanged also reports unfinished text.
double QTimeDoubleValidator::ReadSeconds(const QString &text) const
{
    bool ok = false;
    const double value = CLocale().toDouble(WithDecimalPoint(text), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString QTimeDoubleValidator::WithDecimalPoint(const QString &text) const
{
    const QString localePoint = locale().decimalPoint();
    if (localePoint == QLatin1String("."))
        return text;
    QString result = text;
    // Where the separator is a comma, "12,5" becomes "12.5" and a typed "12.5" stays as it is, so
    // both are read alike.
    result.replace(localePoint, QStringLiteral("."));
    return result;
}

// Rejecting group separators matters here too: the plain C locale would read "1,000" as 1000,
// where a user may have meant one second.
QLocale QTimeDoubleValidator::CLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

namespace quilo {

CPlayerWidget::CPlayerWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
}

CPlayerWidget::~CPlayerWidget() = default;

// Builds the children, connects them and lays them out last. It stops with false at the first
// child that cannot be made. Until it has run, SetTime returns false, GetTime gives 0.0 and
// GetZoomSlider finds nothing.
bool CPlayerWidget::Initialize()
{
    m_pTimeEdit = PELTA_NEW_CHILD(QTimeEdit, this);
    if (!m_pTimeEdit) {
        PELTA_DEBUG_WARN(L"m_pTimeEdit为空");
        return false;
    }
    m_pTimeEdit->setObjectName(QLatin1String(kTimeEditName));
    m_pTimeEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pTimeEdit->setDisplayFormat(QString::fromLatin1(kClockFormat));
    m_pTimeEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The clock only displays: SetTime is what changes it, and being disabled it takes no focus.
    m_pTimeEdit->setReadOnly(true);
    m_pTimeEdit->setEnabled(false);
    m_pTimeEdit->setAccessibleName(tr("当前时间"));

    auto *pTimeValidator = PELTA_NEW_CHILD(QTimeDoubleValidator, kEarliestTime,
                                           TimeScale::kLatestTime, kTimeDecimals, this);
    if (!pTimeValidator) {
        PELTA_DEBUG_WARN(L"pTimeValidator为空");
        return false;
    }

    m_pTimeEditTemp = PELTA_NEW_CHILD(QLineEdit, this);
    if (!m_pTimeEditTemp) {
        PELTA_DEBUG_WARN(L"m_pTimeEditTemp为空");
        return false;
    }
    m_pTimeEditTemp->setObjectName(QLatin1String(kTimeEditTempName));
    m_pTimeEditTemp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pTimeEditTemp->setFixedWidth(kTimeFieldWidth);
    m_pTimeEditTemp->setValidator(pTimeValidator);
    m_pTimeEditTemp->setAccessibleName(tr("跳转到时间（秒）"));
    // Set before the connections, so it reaches no slot.
    m_pTimeEditTemp->setText(QString::number(0.0, 'f', kTimeDecimals));
    // These connections are matched by their text at run time: after renaming a slot the code
    // still compiles, and only a warning at run time tells that the connection is gone.
    connect(m_pTimeEditTemp, SIGNAL(returnPressed()), this, SLOT(OnNavigateToTimeBtnClicked()));
    // textChanged, unlike textEdited, also fires for the setText in SetTime; see there how the two
    // calls nest.
    connect(m_pTimeEditTemp, SIGNAL(textChanged(const QString &)), this,
            SLOT(OnTimeEditTempTextChanged(const QString &)));
    connect(m_pTimeEditTemp, SIGNAL(inputRejected()), this, SLOT(OnTimeInputRejected()));

    QPushButton *pBtnPlay = CreateButton(this, kPlayButtonName, kPlayIcon);
    if (!pBtnPlay) {
        PELTA_DEBUG_WARN(L"pBtnPlay为空");
        return false;
    }
    pBtnPlay->setAccessibleName(tr("播放"));
    connect(pBtnPlay, SIGNAL(clicked()), this, SLOT(OnPlayClicked()));

    QPushButton *pBtnPause = CreateButton(this, kPauseButtonName, kPauseIcon);
    if (!pBtnPause) {
        PELTA_DEBUG_WARN(L"pBtnPause为空");
        return false;
    }
    pBtnPause->setAccessibleName(tr("暂停"));
    connect(pBtnPause, SIGNAL(clicked()), this, SLOT(OnPauseClicked()));

    QPushButton *pBtnStop = CreateButton(this, kStopButtonName, kStopIcon);
    if (!pBtnStop) {
        PELTA_DEBUG_WARN(L"pBtnStop为空");
        return false;
    }
    pBtnStop->setAccessibleName(tr("停止"));
    connect(pBtnStop, SIGNAL(clicked()), this, SLOT(OnStopClicked()));

    auto *pSliderZoom = PELTA_NEW_CHILD(QSlider, this);
    if (!pSliderZoom) {
        PELTA_DEBUG_WARN(L"pSliderZoom为空");
        return false;
    }
    pSliderZoom->setOrientation(Qt::Horizontal);
    pSliderZoom->setTickPosition(QSlider::TicksAbove);
    pSliderZoom->setMinimum(kSliderMinimum);
    pSliderZoom->setMaximum(kSliderMaximum);
    // Set before the connection, so the page keeps its start-up zoom of 1.0.
    pSliderZoom->setValue(kSliderStart);
    pSliderZoom->setSingleStep(1);
    // Qt's default page step of 10 would throw the slider from one end to the other at a click
    // beside its handle.
    pSliderZoom->setPageStep(1);
    pSliderZoom->setFixedWidth(kSliderWidth);
    pSliderZoom->setAccessibleName(tr("缩放"));
    connect(pSliderZoom, SIGNAL(valueChanged(int)), this, SLOT(ZoomLevelValueChanged(int)));

    auto *pHBoxLayout = PELTA_NEW_CHILD(QHBoxLayout, this);
    if (!pHBoxLayout) {
        PELTA_DEBUG_WARN(L"pHBoxLayout为空");
        return false;
    }
    pHBoxLayout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pHBoxLayout->setContentsMargins(0, 0, 0, 0);
    pHBoxLayout->addWidget(m_pTimeEdit, 0);
    pHBoxLayout->addWidget(m_pTimeEditTemp, 0);
    pHBoxLayout->addWidget(pBtnPlay, 0);
    pHBoxLayout->addWidget(pBtnPause, 0);
    pHBoxLayout->addWidget(pBtnStop, 0);
    // Takes the spare width, so the slider stands apart at the far end.
    pHBoxLayout->addStretch(0);
    pHBoxLayout->addWidget(pSliderZoom, 0);
    setLayout(pHBoxLayout);
    return true;
}

bool CPlayerWidget::SetTime(double time)
{
    if (!m_pTimeEdit || !m_pTimeEditTemp)
        return false;
    // While the user types in the field, only the clock follows.
    if (!m_pTimeEditTemp->hasFocus())
        m_pTimeEditTemp->setText(QString::number(time, 'f', kTimeDecimals));
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
    // The setText above may come back here through textChanged with the rounded time. For 12.346
    // the field gets "12.35", the nested call sets the clock to that, and its own setText changes
    // nothing, which ends the recursion. This outer call then sets the clock from the unrounded
    // time, so the clock must stay after the field.
    TimeScale::Sections(float(time), hours, minutes, seconds, milliseconds);
    m_pTimeEdit->setTime(QTime(hours, minutes, seconds, milliseconds));
    return true;
}

double CPlayerWidget::GetTime() const
{
    if (!m_pTimeEdit)
        return 0.0;
    // Read from the clock, not from the field, so the milliseconds that the field rounds away are
    // kept. Hours are folded into the minutes: 01:02:03 is passed as 62 minutes and 3 seconds.
    const QTime clock = m_pTimeEdit->time();
    return TimeScale::Seconds(clock.hour() * 60 + clock.minute(), clock.second(), clock.msec());
}

QSlider *CPlayerWidget::GetZoomSlider() const
{
    // Found by type alone, so a second QSlider placed directly on this bar could be returned
    // instead.
    return findChild<QSlider *>(QString(), Qt::FindDirectChildrenOnly);
}

float CPlayerWidget::GetZoomStepLevel(int step)
{
    // Each step doubles the zoom: step 6 gives 2^2 = 4.0, step 1 gives 2^-3 = 0.125. Powers of two
    // are exact in a float, which lets CTimelineNavigator compare levels with ==.
    return float(std::pow(2.0, step - kSliderStart));
}

void CPlayerWidget::OnTimeEditTempTextChanged(const QString &text)
{
    // The validator reads the locale's decimal separator as well as the point.
    const auto *pValidator =
        m_pTimeEditTemp ? dynamic_cast<const QTimeDoubleValidator *>(m_pTimeEditTemp->validator())
                        : nullptr;
    // While the user types, the field has the focus, so SetTime moves the clock and leaves the
    // typed text alone. The page's current time stays until Enter is pressed.
    SetTime(pValidator ? pValidator->ReadSeconds(text) : text.toDouble());
}

void CPlayerWidget::OnTimeInputRejected()
{
    const auto *pValidator =
        m_pTimeEditTemp ? dynamic_cast<const QTimeDoubleValidator *>(m_pTimeEditTemp->validator())
                        : nullptr;
    if (!pValidator)
        return;
    // The field keeps what it had: a "90000" typed stands as "9000", so it says so at once.
    QString text;
    switch (pValidator->LastRefusal()) {
    case QTimeDoubleValidator::Refusal::OutOfRange:
        // The upper bound needs the fixed format: the default six significant digits would show
        // 86399.99 as 86400, a time the field refuses.
        text = tr("The time must be from %1 to %2 s.")
                   .arg(QString::number(pValidator->bottom()),
                        QString::number(pValidator->top(), 'f', kTimeDecimals));
        break;
    case QTimeDoubleValidator::Refusal::TooManyDecimals:
        text = tr("The time takes at most %1 decimals.").arg(pValidator->decimals());
        break;
    case QTimeDoubleValidator::Refusal::None:
    // A key that makes no number, such as a letter, is dropped without a message.
    case QTimeDoubleValidator::Refusal::NotANumber:
        return;
    }
    // Just below the field's lower left corner, so the tip does not cover the text.
    QToolTip::showText(m_pTimeEditTemp->mapToGlobal(QPoint(0, m_pTimeEditTemp->height())), text,
                       m_pTimeEditTemp);
}

void CPlayerWidget::OnNavigateToTimeBtnClicked()
{
    // On this bar's own page, and only inside a roam panel, which reports the time:
    // a page on its own has nobody to tell.
    CKeyframeManagerPage *pPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    if (!pPage || !IRoamPanelHooks::Find(pPage))
        return;
    // The clock already holds the typed time, as it follows each change of the text. The line edit
    // emits returnPressed only for acceptable text, so an empty field does not jump to 0.
    pPage->SetCurrentTime(GetTime());
    pPage->UpdateTimeIndicatorHeight();
}

void CPlayerWidget::ZoomLevelValueChanged(int value)
{
    CPlayStatusManager *pStatusMgr = CPlayStatusManager::GetInstance();
    if (!pStatusMgr) {
        PELTA_DEBUG_WARN(L"pStatusMgr为空");
        return;
    }
    // The slider itself still moves while playing, but the page keeps its zoom, so the two can
    // differ afterwards.
    if (!pStatusMgr->IsStopped())
        return;
    RoamWidgetUtils::SetZoomLevel(this, GetZoomStepLevel(value));
}

void CPlayerWidget::OnPlayClicked()
{
    CPlayStatusManager *pStatusMgr = CPlayStatusManager::GetInstance();
    if (!pStatusMgr) {
        PELTA_DEBUG_WARN(L"pStatusMgr为空");
        return;
    }
    // Only asks for playback; the status is not changed here, so it is up to whoever handles the
    // signal.
    if (pStatusMgr->IsStopped())
        Q_EMIT PlayClicked();
}

void CPlayerWidget::OnPauseClicked()
{
    // Sent whatever the status is, as is StopClicked, so receivers must expect it when nothing
    // plays.
    Q_EMIT PauseClicked();
}

void CPlayerWidget::OnStopClicked()
{
    Q_EMIT StopClicked();
}

} // namespace quilo

// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QToolTip>

namespace roamhost {

// A number box that takes both decimal separators, "100.5" and "100,5", whatever the locale,
// as the panel's time field does: under a German locale "100.5" is 100.5 m, not 1005.
class DecimalSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString &text, int &pos) const override
    {
        QString localised = Localised(text);
        const QValidator::State state = QDoubleSpinBox::validate(localised, pos);
        if (state != QValidator::Invalid)
            text = localised;
        else if (hasFocus())
            SayIfOutOfRange(localised);
        return state;
    }
    double valueFromText(const QString &text) const override
    {
        return QDoubleSpinBox::valueFromText(Localised(text));
    }

private:
    // A number typed past the range is refused with the range, not silently: "90000" in a
    // box that ends at 36 s would otherwise stand as "9000" without a word.
    void SayIfOutOfRange(QString text) const
    {
        if (text.startsWith(prefix()))
            text.remove(0, prefix().size());
        if (text.endsWith(suffix()))
            text.chop(suffix().size());
        bool ok = false;
        const double value = locale().toDouble(text.trimmed(), &ok);
        if (!ok || (value >= minimum() && value <= maximum()))
            return;
        QToolTip::showText(
            mapToGlobal(QPoint(0, height())),
            QCoreApplication::translate("roamhost::DecimalSpinBox", "Must be from %1 to %2.")
                .arg(textFromValue(minimum()) + suffix(), textFromValue(maximum()) + suffix()));
    }

    // The text with the other separator read as this locale's decimal point.
    QString Localised(QString text) const
    {
        const QString point = QString(locale().decimalPoint());
        const QString other =
            point == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
        return text.replace(other, point);
    }
};

} // namespace roamhost

// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QDoubleSpinBox>
#include <QLocale>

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
        return state;
    }
    double valueFromText(const QString &text) const override
    {
        return QDoubleSpinBox::valueFromText(Localised(text));
    }

private:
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

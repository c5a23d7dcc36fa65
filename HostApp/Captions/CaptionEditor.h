// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Caption.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace roamhost {

class CaptionStrip;
class SchemeCaptions;

// The current scheme's captions to edit: the strip along its time, a list (start, end, text,
// position, fade), and the selected caption's fields below it. Add puts a caption after the
// last one, Add Caption at Current Time at the current time; each typed change is one undo
// step once the field is left (or Enter pressed).
class CaptionEditor : public QWidget
{
    Q_OBJECT

public:
    // A new caption's length, seconds.
    static constexpr double kNewLength = 3.0;

    explicit CaptionEditor(SchemeCaptions *pCaptions, QWidget *parent = nullptr);

    // The scheme whose captions are shown, and its end (the strip's length).
    void SetScheme(const QString &scheme, double duration);
    QString Scheme() const { return m_scheme; }
    void SetCurrentTime(double time);

    QAction *AddAtCurrentTimeAction() const { return m_pAddAtTimeAction; }
    bool AddAtCurrentTime();
    bool AddAfterLast();
    bool RemoveSelected();
    int SelectedIndex() const;
    void Select(int index);

    CaptionStrip *Strip() const { return m_pStrip; }

signals:
    // The strip was clicked away from the captions: the time to go to.
    void TimeRequested(double time);

private:
    bool AddAt(double start);
    void Refresh();
    void ShowSelected();
    void CommitFields();

    SchemeCaptions *m_pCaptions = nullptr;
    QString m_scheme;
    double m_duration = 0.0;
    double m_time = 0.0;
    CaptionStrip *m_pStrip = nullptr;
    QTreeWidget *m_pList = nullptr;
    QLineEdit *m_pText = nullptr;
    QDoubleSpinBox *m_pStart = nullptr;
    QDoubleSpinBox *m_pEnd = nullptr;
    QDoubleSpinBox *m_pFade = nullptr;
    QComboBox *m_pPosition = nullptr;
    QPushButton *m_pAdd = nullptr;
    QPushButton *m_pAddAtTime = nullptr;
    QPushButton *m_pRemove = nullptr;
    QLabel *m_pProblem = nullptr;
    QAction *m_pAddAtTimeAction = nullptr;
    bool m_showing = false; // the fields are being filled, not typed in
    int m_shownIndex = -1;  // the caption the fields show
};

} // namespace roamhost

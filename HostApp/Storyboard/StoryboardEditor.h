// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace roamhost {

class StoryboardDocument;
struct Shot;

// The storyboard's list of shots with its edits: add a shot of a scheme or a title card, remove
// one, move it up or down, and set a scheme shot's scheme and range, a card's text and
// duration, and either's cross-fade into the next shot. Every edit goes to the document at once.
class StoryboardEditor : public QWidget
{
    Q_OBJECT

public:
    explicit StoryboardEditor(StoryboardDocument &document, QWidget *parent = nullptr);

    // The scheme a new shot shows: the one the view flies.
    void SetCurrentSchemeSource(std::function<QString()> source);
    // Buttons for these actions below the list (Play Storyboard, Export Storyboard…).
    void AddActionButtons(const QList<QAction *> &actions);
    // Marks the shot a playback shows.
    void ShowShot(int index);
    int CurrentShot() const;

private:
    void Refresh();
    void FillForm();
    void ApplyForm();
    void Edit(const std::function<void(std::vector<Shot> &shots, int &current)> &edit);
    void AddSchemeShot();
    void AddCard();
    void RemoveShot();
    void MoveShot(int step);
    QString RowText(int index) const;

    StoryboardDocument &m_document;
    std::function<QString()> m_currentScheme;
    QListWidget *m_pList = nullptr;
    QPushButton *m_pAddShot = nullptr;
    QPushButton *m_pAddCard = nullptr;
    QPushButton *m_pRemove = nullptr;
    QPushButton *m_pUp = nullptr;
    QPushButton *m_pDown = nullptr;
    QWidget *m_pSchemeFields = nullptr;
    QWidget *m_pCardFields = nullptr;
    QComboBox *m_pScheme = nullptr;
    QDoubleSpinBox *m_pIn = nullptr;
    QDoubleSpinBox *m_pOut = nullptr;
    QCheckBox *m_pToEnd = nullptr;
    QPlainTextEdit *m_pText = nullptr;
    QDoubleSpinBox *m_pDuration = nullptr;
    QDoubleSpinBox *m_pFade = nullptr;
    QLabel *m_pTotal = nullptr;
    QWidget *m_pActionRow = nullptr;
    bool m_filling = false; // the form is being filled from the document, not edited
    bool m_editing = false; // the document changes by an edit made here
};

} // namespace roamhost

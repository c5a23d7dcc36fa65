// SPDX-License-Identifier: BSD-3-Clause
#include "FileActions.h"

#include "Document/RecentFiles.h"
#include "Document/SchemeDocument.h"
#include "StatusLine.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>

namespace roamhost {

namespace {
// Turns the commands of a file menu into document operations, with the questions and messages
// around them. Commands that replace the document ask MaySaveChanges, emit AboutToChangeDocument,
// act, and emit DocumentReplaced on success. Saves that are carried out end in ReportSave, which
// records the file or offers another place and so may lead back to SaveFileDialog. The boolean
// results travel back along that chain: true lets a waiting New or Open go on, false stops it.
constexpr int kMessageTimeout = 5000; // ms
constexpr char kApplicationTitle[] = "RoamHost";
// Marked for translation here and translated by tr where it is used. Two semicolons part the
// filters.
constexpr char kSchemeFileFilter[] =
    QT_TRANSLATE_NOOP("roamhost::FileActions", "Roam schemes (*.json);;All files (*)");
constexpr char kSavedMessage[] = QT_TRANSLATE_NOOP("roamhost::FileActions", "Schemes saved to %1");
constexpr char kSaveFailedMessage[] =
    QT_TRANSLATE_NOOP("roamhost::FileActions", "Saving the schemes to %1 failed");
} // namespace

// A child of the window, which deletes it. The document and the settings are held by reference and
// must outlive it.
FileActions::FileActions(QMainWindow &window, SchemeDocument &document, QSettings &settings)
    : QObject(&window), m_window(window), m_document(document), m_settings(settings)
{
    setObjectName(QStringLiteral("fileActions"));
}

QKeySequence FileActions::SaveAsShortcut()
{
    // Qt knows no standard Save As keys on some platforms; the action would then have no shortcut
    // without the fallback.
    const QKeySequence platform(QKeySequence::SaveAs);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) : platform;
}

void FileActions::AddActionsTo(QMenu *pMenu)
{
    pMenu->addAction(tr("&New"), this, &FileActions::NewFile)->setShortcut(QKeySequence::New);
    pMenu->addAction(tr("&Open…"), this, &FileActions::OpenFileDialog)
        ->setShortcut(QKeySequence::Open);
    m_pRecentMenu = pMenu->addMenu(tr("Open &Recent"));
    m_pRecentMenu->setObjectName(QStringLiteral("recentMenu"));
    // OpenFile and ReportSave add to the list without touching the menu, so it is filled again
    // each time it is about to show.
    connect(m_pRecentMenu, &QMenu::aboutToShow, this, &FileActions::UpdateRecentMenu);
    UpdateRecentMenu();
    m_pSaveAction = pMenu->addAction(tr("&Save"), this, &FileActions::SaveFile);
    m_pSaveAction->setObjectName(QStringLiteral("saveSchemesAction"));
    m_pSaveAction->setShortcut(QKeySequence::Save);
    m_pSaveAsAction = pMenu->addAction(tr("Save &As…"), this, &FileActions::SaveFileDialog);
    m_pSaveAsAction->setObjectName(QStringLiteral("saveSchemesAsAction"));
    m_pSaveAsAction->setShortcut(SaveAsShortcut());
}

void FileActions::NewFile()
{
    // A cancelled question ends here, before listeners are told of a change.
    if (!MaySaveChanges())
        return;
    emit AboutToChangeDocument();
    // The road stays: new schemes are usually made over the same road.
    m_document.New();
    emit DocumentReplaced(QString());
}

void FileActions::OpenFileDialog()
{
    // Asked before a file is picked. Discard followed by a cancelled file dialog changes nothing,
    // as OpenFile is not reached.
    if (!MaySaveChanges())
        return;
    const QString path = QFileDialog::getOpenFileName(&m_window, tr("Open Schemes"),
                                                      QFileInfo(m_document.FilePath()).path(),
                                                      tr(kSchemeFileFilter));
    if (!path.isEmpty())
        OpenFile(path);
}

// Does not ask about unsaved changes itself: OpenFileDialog and the recent entries call
// MaySaveChanges first, and a new caller has to do the same.
bool FileActions::OpenFile(const QString &path)
{
    emit AboutToChangeDocument();
    if (!m_document.Open(path)) {
        QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
                        tr("The schemes could not be opened."), QMessageBox::Ok, &m_window);
        box.setObjectName(QStringLiteral("openFailedBox"));
        // Reasons and file names may hold characters that look like markup; plain text shows them
        // as written.
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(m_document.LastError());
        // The first reason stays in the status bar after the box.
        StatusLine::Show(m_window.statusBar(),
                         m_document.LastError().section(QLatin1Char('\n'), 0, 0));
        box.exec();
        // Decided after the failure: StoreEmptied goes out when the document now has no file. With
        // a file still held, nothing more is sent.
        if (!m_document.HasFile())
            emit StoreEmptied();
        return false;
    }
    // Reached after a successful open, so a path that failed is not added here.
    RecentFiles(m_settings).Add(path);
    emit DocumentReplaced(m_document.FilePath());
    StatusLine::Show(m_window.statusBar(), tr("Opened %1").arg(QDir::toNativeSeparators(path)),
                     kMessageTimeout);
    return true;
}

bool FileActions::SaveFile()
{
    // Without a file, Save becomes Save As. AboutToSave then comes from SaveFileAs, with true as
    // its second argument.
    if (!m_document.HasFile())
        return SaveFileDialog();
    const QString file = QDir::toNativeSeparators(m_document.FilePath());
    emit AboutToSave(m_document.FilePath(), false);
    SchemeDocument::SaveResult result = m_document.Save();
    if (result == SchemeDocument::SaveResult::ChangedOnDisk) {
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                        tr("%1 was changed by another program since it was opened here.").arg(file),
                        QMessageBox::NoButton, &m_window);
        box.setObjectName(QStringLiteral("changedOnDiskBox"));
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(tr("Overwrite it with the schemes shown here?"));
        QPushButton *pOverwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
        QPushButton *pSaveAs = box.addButton(tr("Save As…"), QMessageBox::ActionRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        // The added buttons have no standard code, so the clicked button itself is compared.
        // Cancel or Escape fails both tests and returns false, which also stops a New or Open
        // waiting on this save.
        if (box.clickedButton() == pSaveAs)
            return SaveFileDialog();
        if (box.clickedButton() != pOverwrite)
            return false;
        // Tried once more with the user's consent. If this gives anything but Saved, even
        // ChangedOnDisk again, it is reported as a failure and not asked about twice.
        result = m_document.Save(true);
    }
    return ReportSave(result == SchemeDocument::SaveResult::Saved, m_document.FilePath());
}

bool FileActions::SaveFileAs(const QString &path)
{
    emit AboutToSave(path, true);
    // Reports on the path that was asked for, since after a failure the document's own path need
    // not be that one.
    return ReportSave(m_document.SaveAs(path), path);
}

// Returns whether the work reached the disk, perhaps at a later attempt: Save As in the box leads
// through SaveFileDialog and SaveFileAs back here, until a save succeeds or the user cancels.
bool FileActions::ReportSave(bool saved, const QString &path)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString reason = m_document.LastFailureReason();
    QString message = tr(saved ? kSavedMessage : kSaveFailedMessage).arg(file);
    // With the reason "disk full" the line reads "Saving the schemes to /a/b.json failed: disk
    // full"; without one it ends at "failed".
    if (!saved && !reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    StatusLine::Show(m_window.statusBar(), message, kMessageTimeout);
    if (saved) {
        RecentFiles(m_settings).Add(path);
        return true;
    }
    // A status line alone goes unseen: the work is not on disk until the user says where.
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
                    tr("The schemes could not be saved to %1.").arg(file), QMessageBox::Cancel,
                    &m_window);
    box.setObjectName(QStringLiteral("saveFailedBox"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(reason.isEmpty()
                               ? tr("Save them elsewhere?")
                               : reason + QLatin1Char('\n') + tr("Save them elsewhere?"));
    QPushButton *pSaveAs = box.addButton(tr("Save As…"), QMessageBox::AcceptRole);
    // Enter picks Save As, the choice that can still keep the work.
    box.setDefaultButton(pSaveAs);
    box.exec();
    if (box.clickedButton() == pSaveAs)
        return SaveFileDialog();
    return false;
}

bool FileActions::SaveFileDialog()
{
    const QString path = QFileDialog::getSaveFileName(&m_window, tr("Save Schemes As"),
                                                      m_document.FilePath(), tr(kSchemeFileFilter));
    // A cancelled dialog gives an empty path, which counts as not saved.
    return !path.isEmpty() && SaveFileAs(path);
}

void FileActions::AddRecent(const QString &path)
{
    RecentFiles(m_settings).Add(path);
    // Fills the menu at once instead of waiting for it to be shown.
    UpdateRecentMenu();
}

void FileActions::UpdateRecentMenu()
{
    // AddRecent may come before AddActionsTo has made the submenu; the stored list is updated all
    // the same.
    if (!m_pRecentMenu)
        return;
    // QMenu::clear also deletes the actions the menu owns, so old entries do not pile up.
    m_pRecentMenu->clear();
    const QStringList files = RecentFiles(m_settings).List();
    for (const QString &file : files) {
        // The path is captured by value, as the list it comes from is gone by the time the entry
        // is clicked.
        m_pRecentMenu->addAction(QDir::toNativeSeparators(file), this, [this, file] {
            if (MaySaveChanges())
                OpenFile(file);
        });
    }
    m_pRecentMenu->setEnabled(!files.isEmpty());
}

// Tells the caller whether the document may be replaced. Save passes on the result of SaveFile, so
// a failed or cancelled save means no. Discard means yes but changes nothing itself; replacing the
// document is left to the caller.
bool FileActions::MaySaveChanges()
{
    m_document.Refresh();
    if (!m_document.IsModified())
        return true;
    QMessageBox box(
        QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
        tr("The schemes in %1 have changes that are not saved.").arg(m_document.DisplayName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_window);
    box.setObjectName(QStringLiteral("unsavedChangesBox"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(tr("Save them first?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveFile();
    case QMessageBox::Discard:
        return true;
    // Cancel, and also Escape or closing the box, which QMessageBox reports as Cancel.
    default:
        return false;
    }
}

} // namespace roamhost

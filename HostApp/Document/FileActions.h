// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QSettings;

namespace roamhost {

class SchemeDocument;

// The host's File commands on the scheme document: New, Open…, Open Recent, Save, Save As….
// A failed open or save shows a box with the store's reason (a failed save offers Save As);
// unsaved changes are asked about before they could go. The window wires it in:
// AddActionsTo(a menu), and answers the signals (stop playback, read the road, rebuild the
// panel) that a document change asks of it.
class FileActions : public QObject
{
    Q_OBJECT

public:
    FileActions(QMainWindow &window, SchemeDocument &document, QSettings &settings);

    void AddActionsTo(QMenu *pMenu);
    QAction *SaveAction() const { return m_pSaveAction; }
    QAction *SaveAsAction() const { return m_pSaveAsAction; }
    QMenu *RecentMenu() const { return m_pRecentMenu; }

    bool OpenFile(const QString &path);
    bool SaveFile();
    bool SaveFileAs(const QString &path);
    // True when the changes may go: saved, discarded, or there are none.
    bool MaySaveChanges();
    // Lists path first in Open Recent (the file the program was started on, say).
    void AddRecent(const QString &path);

    // Ctrl+Shift+S where the platform gives Save As no key (a plain X11 session).
    static QKeySequence SaveAsShortcut();

signals:
    // Before the document is replaced or written: the window stops its playback.
    void AboutToChangeDocument();
    // After New (an empty path) or a successful Open: the window reads the road and
    // rebuilds the panel.
    void DocumentReplaced(const QString &path);
    // A store that emptied itself on a failed second read: the panel shows what it holds.
    void StoreEmptied();
    // Before the schemes are written to path (savingAs: under a new name).
    void AboutToSave(const QString &path, bool savingAs);

private:
    void NewFile();
    void OpenFileDialog();
    bool SaveFileDialog();
    void UpdateRecentMenu();
    // Reports a save: the status bar, and on failure a box that offers Save As.
    bool ReportSave(bool saved, const QString &path);

    QMainWindow &m_window;
    SchemeDocument &m_document;
    QSettings &m_settings;
    QAction *m_pSaveAction = nullptr;
    QAction *m_pSaveAsAction = nullptr;
    QMenu *m_pRecentMenu = nullptr;
};

} // namespace roamhost

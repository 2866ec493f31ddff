// SPDX-License-Identifier: GPL-3.0-or-later
// A folder picker for one browse: set Caption, Flags and hwnd, call GetFolder, then read
// Folder: the chosen folder's path without a trailing separator (a root keeps its own), or
// the empty text after Cancel.
#pragma once

#include <QString>
#include <QVariant>

class FolderDialog;
class QObject;
class QWidget;

class clsGetPath
{
public:
    explicit clsGetPath(FolderDialog& dialog);

    // A value or an object reference; an empty one reads as the empty text.
    QVariant Folder() const { return m_folder; }
    void setFolder(const QVariant& vData) { m_folder = vData; }
    void setFolder(QObject* vData) { m_folder = QVariant::fromValue(vData); }

    qint16 Flags() const { return m_flags; }
    void setFlags(qint16 vData) { m_flags = vData; }

    // The owner window, over which the chooser is modal.
    QWidget* hwnd() const { return m_hwnd; }
    void sethwnd(QWidget* vData) { m_hwnd = vData; }

    // The prompt; the empty text shows "Select a Folder...".
    QString Caption() const { return m_caption; }
    void setCaption(const QString& vData) { m_caption = vData; }

    // Shows the chooser and sets Folder to its answer.
    void GetFolder();

private:
    FolderDialog& m_dialog;
    QString m_caption;
    QWidget* m_hwnd = nullptr;
    qint16 m_flags = 0;
    QVariant m_folder;
};

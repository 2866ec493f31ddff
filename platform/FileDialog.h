// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Open and Save dialogs, behind an interface so that a test can answer them.
// The Open dialog hands the chosen files back as one text, in the form the add-files
// command parses. The program's Open dialog is its own (Qt's lists no name that is not
// UTF-8); its Save dialog is Qt's (PlatformSaveFileName).
#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the dialog's file-type list: the description shown and the patterns it lets
// through, separated by ";" ("*.htm;*.html").
struct FileFilter {
    QString description;
    QString patterns;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

class FileDialog
{
public:
    virtual ~FileDialog() = default;

    // Shows the modal Open dialog, in which several existing files can be chosen at once,
    // and answers the result text (OpenResultText): the empty text when the user cancelled.
    // Throws Error when the choice cannot be handed back in that text.
    virtual QString chooseFiles(const QString& title, const QList<FileFilter>& filters) = 0;

    // Shows the modal Save dialog, suggesting the name suggested, and answers the full path
    // chosen (the user confirmed replacing a file there), or the empty text on Cancel.
    virtual QString chooseSaveFile(const QString& title, const QList<FileFilter>& filters,
                                   const QString& suggested) = 0;
};

// Qt's Save dialog, as chooseSaveFile shows it. In ombrel_platform_ui, on Qt Widgets.
QString PlatformSaveFileName(const QString& title, const QList<FileFilter>& filters, const QString& suggested);

// The longest result text the dialog hands back.
constexpr qsizetype MaxOpenResultLength = 32767;

// What OpenResultText refuses (platform/Error.h).
namespace OpenDialogError {
extern const ErrorKind SelectionTooLong;          // the Open dialog's result is length long, over limit
extern const ErrorKind SelectionInSeveralFolders; // the Open dialog's files are not in one folder
} // namespace OpenDialogError

// The result text of the full paths chosen: the empty text for none; the path for one;
// otherwise their folder, then each bare name after a NUL, in order. A root folder keeps
// its separator, so that its entries come out with two. Throws Error when the text would
// be longer than MaxOpenResultLength, or when the paths are not all in one folder.
QString OpenResultText(const QStringList& chosen);

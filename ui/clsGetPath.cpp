// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/clsGetPath.h"

#include "platform/FolderDialog.h"

// Passes prompt, owner and flags to the folder dialog and keeps its answer; an empty caption gets
// a default.
clsGetPath::clsGetPath(FolderDialog& dialog)
    : m_dialog(dialog)
{
}

void clsGetPath::GetFolder()
{
    const QString prompt = m_caption.isEmpty() ? QStringLiteral("Select a Folder...") : m_caption;
    m_folder = m_dialog.chooseFolder(m_hwnd, prompt, qint32(m_flags));
}

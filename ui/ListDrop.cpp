// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ListDrop.h"

#include "collect/GivenPaths.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// Filters the target's drag and drop events: a drag without local paths is ignored, one with them
// is accepted as a copy, and the callback runs only on the drop itself. The target owns the
// filter, so the two go together.
ListDrop::ListDrop(QWidget* target, std::function<void(const QStringList& paths)> dropped)
    : QObject(target)
    , m_dropped(std::move(dropped))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool ListDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Drag enter and move events derive from QDropEvent, so one cast serves all three.
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalPathsOf(drop->mimeData()->urls());
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        // A copy: the files stay where they are; the list only names them.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop)
            m_dropped(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

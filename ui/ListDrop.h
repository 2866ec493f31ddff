// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders dropped on a list box, from a file manager: the box takes a drag that
// carries local files and hands their paths on when they are dropped.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

class ListDrop : public QObject
{
    Q_OBJECT

public:
    // Takes drops on target (a list box's viewport), whose child it becomes; dropped gets
    // the paths of each drop, in the order the drag gives them.
    ListDrop(QWidget* target, std::function<void(const QStringList& paths)> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList& paths)> m_dropped;
};

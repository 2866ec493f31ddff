// SPDX-License-Identifier: GPL-3.0-or-later
// Calls back on each paint of a widget, before it is painted: how a test sees what a
// synchronous command showed while it ran, since only what is repainted reaches the screen.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* widget, std::function<void()> onPaint)
        : m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

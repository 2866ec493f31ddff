// Laying out a form's controls as their tables give them: measures in twips (1440 to the
// inch) turned into pixels at the form's logical DPI, and object names by which tests find
// each control.
#pragma once

#include <QSize>
#include <QWidget>

// A size in twips, in pixels at widget's logical DPI.
QSize TwipsToPixels(const QWidget* widget, int width, int height);

// Places control in its container; left and top are relative to the container.
void PlaceInTwips(QWidget* control, int left, int top, int width, int height);

template <class Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

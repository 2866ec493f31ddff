// SPDX-License-Identifier: GPL-3.0-or-later
// Building a form from its table of controls: each control made in its container, named
// (tests find controls by object name), placed by measures in twips (1440 to the inch)
// turned into pixels at the form's logical DPI, and captioned; and the helpers every form
// shares (keyboard order, the selected row of a list).
#pragma once

#include <QAbstractItemView>
#include <QList>
#include <QSize>
#include <QWidget>

#include <span>

// One control of a form, as the form's table gives it. A List shows a model; an ItemList
// holds items of its own.
struct ControlRow {
    enum Kind { Frame, List, Button, Option, CheckBox, Label, TextBox, ProgressBar, ComboBox, Table, ItemList };
    const char* name; // its object name; a member of a control array has its index after it
    Kind kind;
    const char* container;        // the object name of the form, or of a frame in an earlier row
    int left, top, width, height; // twips, relative to the container
    const char* caption;          // a frame's title or a control's text; null for none
};

// Makes the controls of rows in form, in the order of the rows (the order they are drawn).
void BuildControls(QWidget* form, std::span<const ControlRow> rows);

// A size in twips, in pixels at widget's logical DPI.
QSize TwipsToPixels(const QWidget* widget, int width, int height);

// Tab walks the controls in this order.
void SetKeyboardOrder(const QList<QWidget*>& order);

// The selected row of view, -1 for none.
int SelectedRow(const QAbstractItemView* view);

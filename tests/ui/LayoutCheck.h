// SPDX-License-Identifier: GPL-3.0-or-later
// The layout tests' one check of a form against its table of controls: every row of the
// table is a control of its kind, in its container, where the test's own figures in
// pixels (at 96 DPI) put it, with the test's caption; and the test expects no control the
// table does not build.
#pragma once

#include "ui/Layout.h"

#include <QRect>
#include <QWidget>

#include <span>

struct PlacedControl {
    const char* name;
    const char* container;
    QRect geometry;      // an empty one: sized to its text, at the top left of this one
    const char* caption; // null: not checked
};

void ExpectLaidOut(const QWidget& form, std::span<const ControlRow> table, std::span<const PlacedControl> expected);

// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern list of the add-folder dialog, as a list model that its list box shows, with
// the two commands that edit it: add a pattern the user types, remove the selected one.
#pragma once

#include <QStringListModel>

class Dialogs;

class PatternList : public QStringListModel
{
    Q_OBJECT

public:
    // Starts with the default patterns.
    explicit PatternList(QObject* parent = nullptr);

    // Shown and selected, never edited in place: only the two commands change the list.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// Asks for a pattern and appends it as typed when it begins with "*.", is longer than that,
// and differs, letter case ignored, from every listed one. A "?" anywhere is refused with a
// message; every other refusal is silent.
void AddPattern(PatternList& patterns, Dialogs& dialogs);

// Removes the pattern at selected, the selected position of the list box; with none
// selected (-1) says that one must be chosen.
void RemovePattern(PatternList& patterns, int selected, Dialogs& dialogs);

// SPDX-License-Identifier: GPL-3.0-or-later
// The add-folder dialog's folder text, kept between runs: how it is read back when the
// dialog is made and written when the program ends.
#pragma once

#include <QString>

// The stored "Path"/"Path" text, or the empty text when nothing is stored. A text that does
// not list a plain file (a plain file's path, or a folder path ending in the separator of a
// folder that holds one) comes back empty, and so does one that cannot be listed at all.
QString RestoreFolderText();

// Stores text as it stands, the empty text included. A text whose names are not all UTF-8
// is stored as the user is shown it (ShownPath), with its bytes beside it under
// "Path"/"PathBytes", from which RestoreFolderText takes it back exactly.
void StoreFolderText(const QString& text);

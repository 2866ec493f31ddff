// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary configuration folder that the main of the UI test programs points the
// settings store at: a test empties it to start with nothing stored.
#pragma once

#include <QString>

// The folder ($XDG_CONFIG_HOME) and the store's file in it.
QString ConfigHome();
QString StoreFile();

// Removes everything in the folder, a file put where the store's folder goes included.
void EmptyConfigHome();

// Empties the folder, then stores the texts given for "Option"/"CodeIndex" and
// "Option"/"ChkMeta" (nullptr: nothing stored under that key).
void StoreOnlyOptions(const char* codeIndex, const char* chkMeta);

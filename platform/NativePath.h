// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as the system holds them (bytes) and as the program holds them (text). Every byte
// string has exactly one text form, and that form gives back the same bytes: a path read
// from the system names the same file when it is handed back, and two texts are equal
// exactly when their bytes are. Use PathFromNative on every name the system gives, and
// NativePath on every path handed to it; ShownPath is for the user's eyes only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text form of the system's bytes: the characters where the bytes are valid UTF-8, and
// each other byte b as the lone low surrogate U+DC00 + b, which no valid UTF-8 decodes to.
QString PathFromNative(QByteArrayView bytes);

// The bytes of a path's text form. Throws Error for a text that is the form of no bytes: a
// NUL, a surrogate that stands for no byte, or stand-ins that would read back as other
// characters; such a text would otherwise name a file other than the one it reads as.
QByteArray NativePath(const QString& path);

// The path as the user is shown it. Each name between separators that is valid UTF-8 shows
// as it is; one that is not but is valid GBK (code page 936) shows in that reading, and the
// path then ends with GbkNameMark; any other byte that is not UTF-8 shows as \xNN.
QString ShownPath(const QString& path);

// The GBK reading of a name's bytes that ShownPath shows (code page 936, strictly, with no
// private-use character); the null text when they are not valid GBK.
QString GbkNameReading(const QByteArray& bytes);

// Marks a path shown in a GBK reading: the reading is a guess, the file keeps its bytes.
inline constexpr QStringView GbkNameMark = u"（GBK文件名）";

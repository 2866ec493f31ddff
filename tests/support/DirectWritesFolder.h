// SPDX-License-Identifier: GPL-3.0-or-later
// A folder where a new file is written past the page cache (O_DIRECT, through io_uring),
// for the tests of a large file's writes: the system's temporary folder where its file
// system takes them; else, for root, an ext4 image of the test's own, mounted in a
// temporary folder for the object's lifetime (tmpfs takes no direct writes).
#pragma once

#include "tests/support/TempTree.h"

#include <QString>

#include <memory>

class DirectWritesFolder
{
public:
    DirectWritesFolder();
    ~DirectWritesFolder();
    DirectWritesFolder(const DirectWritesFolder&) = delete;
    DirectWritesFolder& operator=(const DirectWritesFolder&) = delete;

    // Where to make a TempTree whose files are written so; empty where none can be had.
    QString path() const { return m_path; }
    // Why none, for the test's skip.
    QString reason() const { return m_reason; }

private:
    void mountImage();

    std::unique_ptr<TempTree> m_image; // the image and the folder it is mounted on
    QString m_path;
    QString m_reason;
    bool m_mounted = false;
};

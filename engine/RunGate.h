// SPDX-License-Identifier: GPL-3.0-or-later
// A gate a conversion run passes before it begins each file: shut from any thread, it holds
// the run between files (the files already begun are finished) until it is opened again.
#pragma once

#include <condition_variable>
#include <mutex>

class RunGate
{
public:
    void shut();
    void open();

    // Returns at once while the gate is open; otherwise once it is opened.
    void pass() const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_opened;
    bool m_shut = false;
};

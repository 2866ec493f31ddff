// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunGate.h"

void RunGate::shut()
{
    const std::lock_guard lock(m_lock);
    m_shut = true;
}

void RunGate::open()
{
    {
        const std::lock_guard lock(m_lock);
        m_shut = false;
    }
    // Called once the lock is released, so a woken thread needn't wait for it; it wakes every run
    // waiting in pass.
    m_opened.notify_all();
}

void RunGate::pass() const
{
    std::unique_lock lock(m_lock);
    m_opened.wait(lock, [this] { return !m_shut; });
}

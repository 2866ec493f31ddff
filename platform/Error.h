// The one exception type of the program: a failure with a message the user can read.
// Thrown wherever a file-system query, a read, a decode, an encode or a write fails;
// caught only by the command that started the work (the conversion run, a driver).
#pragma once

#include <QString>
#include <exception>
#include <string>

class Error : public std::exception
{
public:
    explicit Error(QString message);

    // The message as the user sees it, in Chinese.
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

    // The message of a failed system call: what was being done, the path, and the
    // system's own reason for errno (C locale, so the reason itself is in English).
    static Error fromErrno(const QString& action, const QString& path, int errorNumber);

private:
    QString m_message;
    std::string m_utf8;
};

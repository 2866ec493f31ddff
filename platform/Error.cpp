#include "platform/Error.h"

#include <cstring>

Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toStdString())
{
}

Error Error::fromErrno(const QString& action, const QString& path, int errorNumber)
{
    return Error(QStringLiteral("%1“%2”失败：%3").arg(action, path, QString::fromLocal8Bit(std::strerror(errorNumber))));
}

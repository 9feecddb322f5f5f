#include "platform/sql/error.h"

namespace quelmo::sql {

Error::Error(int extendedCode, QString message, QString sql)
    : m_extendedCode(extendedCode)
    , m_message(std::move(message))
    , m_sql(std::move(sql))
{
    QString text = QStringLiteral("SQLite error %1: %2").arg(m_extendedCode).arg(m_message);
    if (!m_sql.isEmpty())
        text += QStringLiteral(" (in: %1)").arg(m_sql);
    m_what = text.toUtf8();
}

ValueError::ValueError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}

} // namespace quelmo::sql

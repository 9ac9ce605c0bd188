#pragma once

#include <QLibrary>
#include <QString>

namespace store {

// A shared library the program loads itself when first needed (so that a start does not load
// it), and the functions resolved from it. The first thing that fails is kept in error(),
// naming the library; nothing more is resolved after it. The library stays loaded for the
// life of the program.
class DynamicLibrary {
public:
    // `what` names the library in messages, "PostgreSQL 客户端库 libpq".
    DynamicLibrary(const QString& name, const QString& version, const QString& what)
        : m_library(name, version), m_what(what) {
        if (!m_library.load())
            m_error = QStringLiteral("无法加载%1：%2").arg(what, m_library.errorString());
    }

    template <class Function> void resolve(Function& target, const char* symbol) {
        target =
            m_error.isEmpty() ? reinterpret_cast<Function>(m_library.resolve(symbol)) : nullptr;
        if (!target && m_error.isEmpty())
            m_error = QStringLiteral("%1缺少 %2").arg(m_what, QLatin1String(symbol));
    }

    const QString& error() const { return m_error; }

private:
    QLibrary m_library;
    QString m_what;
    QString m_error;
};

} // namespace store

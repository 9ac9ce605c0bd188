#include "store/serveraddress.h"

#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace store {

QString parseServerUrl(const QString& url, ServerAddress* address) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() ||
        (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        return QStringLiteral(
                   "服务器地址 %1 无法使用：应为 postgresql://用户:密码@主机:端口/数据库")
            .arg(QUrl(url).toDisplayString(QUrl::RemovePassword));
    *address = ServerAddress();
    address->host = parsed.host();
    address->port = parsed.port(0);
    address->database = parsed.path().mid(1);
    address->user = parsed.userName();
    address->password = parsed.password();
    QStringList options;
    bool timeout = false;
    QString serverOptions;
    for (const auto& [key, value] : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            address->host = value; // a Unix socket's directory
        else if (key == QLatin1String("port"))
            address->port = value.toInt();
        else if (key == QLatin1String("options"))
            serverOptions = value + QLatin1Char(' ');
        else
            options << key + QLatin1Char('=') + value;
        timeout = timeout || key == QLatin1String("connect_timeout");
    }
    if (!timeout)
        options << QStringLiteral("connect_timeout=5");
    // Every session reads a backslash in a quoted text as itself, whatever the server's
    // default, from its first statement on (the driver, too, learns it when it connects), so
    // a search filter can never leave its quotes.
    serverOptions += QStringLiteral("-c standard_conforming_strings=on");
    serverOptions.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    options << QStringLiteral("options='%1'").arg(serverOptions);
    address->options = options.join(QLatin1Char(';'));
    if (address->database.isEmpty())
        return QStringLiteral("服务器地址 %1 无法使用：缺少数据库名")
            .arg(parsed.toDisplayString(QUrl::RemovePassword));
    address->shown = QStringLiteral("%1:%2/%3")
                         .arg(address->host.isEmpty() ? QStringLiteral("localhost") : address->host)
                         .arg(address->port > 0 ? address->port : 5432)
                         .arg(address->database);
    return {};
}

void prepareServerSession(const QSqlDatabase& db) {
    QSqlQuery(db).exec(QStringLiteral("set client_min_messages to warning"));
}

} // namespace store

#include "store/serveraddress.h"

#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <optional>

namespace store {

namespace {

// A libpq connection URI taken apart as libpq reads it (several hosts included), without
// QUrl, which refuses "host1:5432,host2:5432".
struct UriParts {
    QString user;
    QString password;
    QStringList hosts;
    QStringList ports;
    QString database;
    QList<std::pair<QString, QString>> query;
    QString withoutPassword; // the URI with its password left out
};

QString decoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

bool isPort(const QString& text) {
    if (text.isEmpty())
        return true;
    bool read = false;
    const int port = text.toInt(&read);
    return read && port > 0 && port < 65536;
}

// "host", "host:port", "[::1]:port"; false when it is none of them.
bool splitHost(const QString& item, QString* host, QString* port) {
    if (item.startsWith(QLatin1Char('['))) {
        const qsizetype close = item.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        *host = item.mid(1, close - 1);
        const QString rest = item.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return false;
        *port = rest.mid(1);
    } else {
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        *host = decoded(colon < 0 ? item : item.left(colon));
        *port = colon < 0 ? QString() : item.mid(colon + 1);
    }
    return isPort(*port);
}

std::optional<UriParts> splitUri(const QString& url) {
    QString rest;
    for (const char* scheme : {"postgresql://", "postgres://"})
        if (url.startsWith(QLatin1String(scheme)))
            rest = url.mid(qsizetype(qstrlen(scheme)));
    if (rest.isNull())
        return std::nullopt;
    UriParts parts;
    parts.withoutPassword = url;
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    QString authority = rest;
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        authority = rest.left(slash);
        parts.database = decoded(rest.mid(slash + 1));
    }
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = authority.left(at);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        parts.user = decoded(colon < 0 ? userInfo : userInfo.left(colon));
        if (colon >= 0) {
            parts.password = decoded(userInfo.mid(colon + 1));
            const qsizetype start = url.indexOf(userInfo);
            parts.withoutPassword = url.left(start + colon) + url.mid(start + userInfo.size());
        }
        authority = authority.mid(at + 1);
    }
    if (!authority.isEmpty())
        for (const QString& item : authority.split(QLatin1Char(','))) {
            QString host, port;
            if (!splitHost(item, &host, &port))
                return std::nullopt;
            parts.hosts << host;
            parts.ports << port;
        }
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return std::nullopt;
        const QString key = decoded(item.left(equals));
        const QString value = decoded(item.mid(equals + 1));
        if (key == QLatin1String("host"))
            parts.hosts = value.split(QLatin1Char(','));
        else if (key == QLatin1String("port"))
            parts.ports = value.split(QLatin1Char(','));
        else if (key == QLatin1String("password"))
            parts.password = value;
        else if (key == QLatin1String("user"))
            parts.user = value;
        else if (key == QLatin1String("dbname"))
            parts.database = value;
        else
            parts.query.append({key, value});
    }
    for (const QString& port : parts.ports)
        if (!isPort(port))
            return std::nullopt;
    // One port for several hosts serves them all, as libpq reads it.
    if (parts.ports.size() > 1 && parts.hosts.size() != parts.ports.size())
        return std::nullopt;
    return parts;
}

// A conninfo value in single quotes, as libpq reads it.
QString quoted(const QString& value) {
    return QLatin1Char('\'') +
           QString(value)
               .replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
               .replace(QLatin1Char('\''), QStringLiteral("\\'")) +
           QLatin1Char('\'');
}

} // namespace

QString parseServerUrl(const QString& url, ServerAddress* address) {
    const std::optional<UriParts> parts = splitUri(url);
    if (!parts)
        return QStringLiteral("服务器地址 %1 无法使用：应为 postgresql://用户:密码@主机:端口/数据库"
                              "（几台服务器时：主机1:端口1,主机2:端口2）")
            .arg(serverShown(url));
    *address = ServerAddress();
    address->hosts = parts->hosts;
    address->ports = parts->ports;
    address->host = parts->hosts.value(0);
    address->port = parts->ports.value(0).toInt();
    address->database = parts->database;
    address->user = parts->user;
    address->password = parts->password;
    QStringList options;
    // Several hosts reach libpq as they were given: it tries them in turn (and with
    // target_session_attrs=read-write takes the one that accepts writes).
    if (parts->hosts.size() > 1) {
        options << QStringLiteral("host=") + quoted(parts->hosts.join(QLatin1Char(',')));
        if (!parts->ports.join(QString()).isEmpty())
            options << QStringLiteral("port=") + quoted(parts->ports.join(QLatin1Char(',')));
    }
    QStringList given;
    QString serverOptions;
    for (const auto& [key, value] : parts->query) {
        if (key == QLatin1String("options"))
            serverOptions = value + QLatin1Char(' ');
        else
            options << key + QLatin1Char('=') + value;
        given << key;
    }
    // What a desk needs unless the address says otherwise: of several servers the one that
    // takes writes (a standby in recovery is passed over, so after a failover the promoted
    // one is found); a connection given up after 5 s; a statement sent to a machine that
    // went away fails after 10 s instead of the system's quarter of an hour of resends.
    const std::pair<const char*, const char*> defaults[] = {
        {"target_session_attrs", parts->hosts.size() > 1 ? "read-write" : nullptr},
        {"connect_timeout", "5"},
        {"tcp_user_timeout", "10000"},
    };
    for (const auto& [key, value] : defaults)
        if (value && !given.contains(QLatin1String(key)))
            options << QStringLiteral("%1=%2").arg(QLatin1String(key), QLatin1String(value));
    // Every session reads a backslash in a quoted text as itself, whatever the server's
    // default, from its first statement on (the driver, too, learns it when it connects), so
    // a search filter can never leave its quotes.
    serverOptions += QStringLiteral("-c standard_conforming_strings=on");
    options << QStringLiteral("options=") + quoted(serverOptions);
    address->options = options.join(QLatin1Char(';'));
    if (address->database.isEmpty())
        return QStringLiteral("服务器地址 %1 无法使用：缺少数据库名").arg(serverShown(url));
    QStringList shown;
    for (qsizetype h = 0; h < std::max<qsizetype>(1, parts->hosts.size()); ++h) {
        const QString host = parts->hosts.value(h);
        const QString port = parts->ports.value(parts->ports.size() > 1 ? h : 0);
        shown << QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host,
                                             port.isEmpty() ? QStringLiteral("5432") : port);
    }
    address->shown = shown.join(QLatin1Char(',')) + QLatin1Char('/') + address->database;
    return {};
}

void applyServerAddress(QSqlDatabase& db, const ServerAddress& address) {
    // Several hosts go to libpq in the connection's options.
    if (address.hosts.size() <= 1) {
        db.setHostName(address.host);
        if (address.port > 0)
            db.setPort(address.port);
    }
    db.setDatabaseName(address.database);
    db.setUserName(address.user);
    db.setPassword(address.password);
    db.setConnectOptions(address.options);
}

bool serverAnswers(const QString& url) {
    ServerAddress address;
    if (!parseServerUrl(url, &address).isEmpty())
        return false;
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("probe-%1").arg(++counter);
    bool answers = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        applyServerAddress(db, address);
        answers = db.open() && QSqlQuery(db).exec(QStringLiteral("select 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answers;
}

QString serverShown(const QString& url) {
    const std::optional<UriParts> parts = splitUri(url);
    return parts ? parts->withoutPassword : QUrl(url).toDisplayString(QUrl::RemovePassword);
}

void prepareServerSession(const QSqlDatabase& db) {
    QSqlQuery(db).exec(QStringLiteral("set client_min_messages to warning"));
}

} // namespace store

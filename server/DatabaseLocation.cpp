#include "DatabaseLocation.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Splits a libpq keyword string ("host=h port=5432 password='a b'") into pairs. False
// when it is not one.
bool parseKeywords(const QString &text, QList<std::pair<QString, QString>> *pairs)
{
    int i = 0;
    const int n = int(text.size());
    auto skipSpaces = [&]() { while (i < n && text.at(i).isSpace()) ++i; };
    skipSpaces();
    while (i < n) {
        const int keyStart = i;
        while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_'))
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        skipSpaces();
        if (key.isEmpty() || i >= n || text.at(i) != u'=')
            return false;
        ++i;
        skipSpaces();
        QString value;
        if (i < n && text.at(i) == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == u'\\' && i < n) {
                    value += text.at(i++);
                } else if (c == u'\'') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                return false;
        } else {
            while (i < n && !text.at(i).isSpace()) {
                if (text.at(i) == u'\\' && i + 1 < n)
                    ++i;
                value += text.at(i++);
            }
        }
        pairs->append({key, value});
        skipSpaces();
    }
    return !pairs->isEmpty();
}

bool parsePort(const QString &text, int *port)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0 || value > 65535)
        return false;
    *port = value;
    return true;
}

void addOption(QString &options, const QString &key, const QString &value)
{
    if (!options.isEmpty())
        options += u';';
    options += key + u'=' + value;
}

} // namespace

std::optional<DatabaseLocation> DatabaseLocation::parse(const QString &text, QString *error)
{
    DatabaseLocation location;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        QString path = text.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);     // sqlite:///var/db/quotes.sqlite
        if (path.isEmpty()) {
            *error = QStringLiteral("the SQLite database URL names no file (sqlite:PATH)");
            return std::nullopt;
        }
        location.path = path;
        return location;
    }

    location.kind = Kind::PostgreSQL;
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        // An empty host means the local socket, as with libpq.
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            *error = QStringLiteral("not a PostgreSQL URL (postgresql://user:password@host:port/database): %1").arg(text);
            return std::nullopt;
        }
        location.host = url.host();
        location.port = url.port(-1);
        location.user = url.userName();
        location.password = url.password();
        location.databaseName = url.path().mid(1);
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto &[key, value] : items)
            addOption(location.connectOptions, key, value);
        return location;
    }

    QList<std::pair<QString, QString>> pairs;
    if (!text.contains(u'=') || !parseKeywords(text, &pairs)) {
        *error = QStringLiteral("unknown database URL \"%1\": use sqlite:PATH, postgresql://user@host:port/database "
                                "or libpq keywords (host=... dbname=...)").arg(text);
        return std::nullopt;
    }
    for (const auto &[key, value] : pairs) {
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr")) {
            location.host = value;
        } else if (key == QLatin1String("port")) {
            if (!parsePort(value, &location.port)) {
                *error = QStringLiteral("bad port in database URL: %1").arg(value);
                return std::nullopt;
            }
        } else if (key == QLatin1String("dbname")) {
            location.databaseName = value;
        } else if (key == QLatin1String("user")) {
            location.user = value;
        } else if (key == QLatin1String("password")) {
            location.password = value;
        } else {
            addOption(location.connectOptions, key, value);
        }
    }
    return location;
}

DatabaseLocation DatabaseLocation::defaultLocation()
{
    DatabaseLocation location;
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    location.path = QDir(directory).filePath(QStringLiteral("quotes.sqlite"));
    return location;
}

QString DatabaseLocation::description() const
{
    if (kind == Kind::SQLite)
        return QStringLiteral("sqlite:") + path;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + u'@';
    text += host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        text += u':' + QString::number(port);
    return text + u'/' + databaseName;
}

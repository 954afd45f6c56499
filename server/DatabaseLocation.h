#pragma once

#include <QString>

#include <optional>

// Where the quote database lives, read from the --database option:
//   sqlite:PATH                                   a SQLite file (created when missing)
//   postgresql://user:pass@host:port/db?opt=val   PostgreSQL, URL form (also postgres://)
//   host=... port=... dbname=... user=...         PostgreSQL, libpq keyword form
struct DatabaseLocation
{
    enum class Kind { SQLite, PostgreSQL };

    Kind kind = Kind::SQLite;
    QString path;               // SQLite
    QString host;               // PostgreSQL
    int port = -1;
    QString user;
    QString password;
    QString databaseName;
    QString connectOptions;     // further libpq keywords, "key=value;key=value"

    // Nullopt, with the reason in *error, when `text` is none of the forms above.
    static std::optional<DatabaseLocation> parse(const QString &text, QString *error);
    // The default: quotes.sqlite in the application's data directory.
    static DatabaseLocation defaultLocation();

    // For messages: the location without its password.
    QString description() const;
    QString driverName() const { return kind == Kind::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"); }
};

#include "ServerOptions.h"

#include "QuoteCatalog.h"

#include <QCommandLineParser>
#include <QTimeZone>

QString ServerOptions::usage()
{
    return QStringLiteral(
        "usage: ostquote-server [options]          serve the quote API\n"
        "       ostquote-server export DIR [options]  write it as static files\n"
        "\n"
        "  --host H               address to listen on (default 127.0.0.1)\n"
        "  --port N               port to listen on, 0 for any free one (default 8080)\n"
        "  --database URL         sqlite:PATH, postgresql://user:pass@host:port/db or libpq keywords\n"
        "                         (default: quotes.sqlite in the application data directory)\n"
        "  --time-zone NAME       IANA zone in which days begin (default: the machine's)\n"
        "  --public-url URL       base of the URLs in answers (default http://HOST:PORT)\n"
        "  --dataset FILE         quotes to seed from (default: the built-in dataset)\n"
        "  --idle-timeout S       close idle keep-alive connections after S seconds (default 15)\n"
        "  --access-log FILE|-    where request lines go (default - : stdout)\n"
        "  --threads N            network threads (default: one per core)\n"
        "  --stop-timeout S       on SIGTERM or SIGINT, wait up to S seconds for the requests under\n"
        "                         way to be answered, then close the rest (default 10; a second\n"
        "                         signal stops at once; exit status 3 when answers were cut)\n"
        "  --api-only             export: only the API documents, no pictures or share pages\n");
}

std::optional<ServerOptions> ServerOptions::parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption host(QStringLiteral("host"), {}, QStringLiteral("H"));
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("N"));
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("URL"));
    const QCommandLineOption timeZone(QStringLiteral("time-zone"), {}, QStringLiteral("NAME"));
    const QCommandLineOption publicURL(QStringLiteral("public-url"), {}, QStringLiteral("URL"));
    const QCommandLineOption dataset(QStringLiteral("dataset"), {}, QStringLiteral("FILE"));
    const QCommandLineOption idleTimeout(QStringLiteral("idle-timeout"), {}, QStringLiteral("S"));
    const QCommandLineOption accessLog(QStringLiteral("access-log"), {}, QStringLiteral("FILE"));
    const QCommandLineOption threads(QStringLiteral("threads"), {}, QStringLiteral("N"));
    const QCommandLineOption stopTimeout(QStringLiteral("stop-timeout"), {}, QStringLiteral("S"));
    const QCommandLineOption apiOnly(QStringLiteral("api-only"));
    parser.addOptions(
        {help, host, port, database, timeZone, publicURL, dataset, idleTimeout, accessLog, threads, stopTimeout, apiOnly});

    if (!parser.parse(QStringList{QStringLiteral("ostquote-server")} + arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }

    ServerOptions options;
    if (parser.isSet(help)) {
        options.mode = Mode::Help;
        return options;
    }

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        if (positional.first() != QLatin1String("export")) {
            *error = QStringLiteral("unknown command \"%1\"").arg(positional.first());
            return std::nullopt;
        }
        if (positional.size() != 2 || positional.at(1).isEmpty()) {
            *error = QStringLiteral("export takes one directory: ostquote-server export DIR");
            return std::nullopt;
        }
        options.mode = Mode::Export;
        options.exportDirectory = positional.at(1);
        for (const QCommandLineOption *serveOnly : {&host, &port, &idleTimeout, &accessLog, &threads, &stopTimeout}) {
            if (parser.isSet(*serveOnly)) {
                *error = QStringLiteral("--%1 does not apply to export").arg(serveOnly->names().first());
                return std::nullopt;
            }
        }
    } else if (parser.isSet(apiOnly)) {
        *error = QStringLiteral("--api-only applies to export only");
        return std::nullopt;
    }
    options.apiOnly = parser.isSet(apiOnly);

    if (parser.isSet(host)) {
        options.host = parser.value(host);
        if (options.host.isEmpty()) {
            *error = QStringLiteral("--host needs an address");
            return std::nullopt;
        }
    }
    if (parser.isSet(port)) {
        bool ok = false;
        const int value = parser.value(port).toInt(&ok);
        if (!ok || value < 0 || value > 65535) {
            *error = QStringLiteral("--port takes a number from 0 to 65535, not \"%1\"").arg(parser.value(port));
            return std::nullopt;
        }
        options.port = quint16(value);
    }
    if (parser.isSet(database)) {
        std::optional<DatabaseLocation> location = DatabaseLocation::parse(parser.value(database), error);
        if (!location)
            return std::nullopt;
        options.database = *location;
    } else {
        options.database = DatabaseLocation::defaultLocation();
    }
    if (parser.isSet(timeZone)) {
        options.timeZone = parser.value(timeZone);
        if (options.timeZone.isEmpty() || !QTimeZone(options.timeZone.toUtf8()).isValid()) {
            *error = QStringLiteral("unknown time zone \"%1\": use an IANA name such as Asia/Shanghai").arg(options.timeZone);
            return std::nullopt;
        }
    }
    if (parser.isSet(publicURL)) {
        const std::optional<QString> base = QuoteCatalog::publicBase(parser.value(publicURL));
        if (!base) {
            *error = QStringLiteral("--public-url takes an absolute http(s) URL without query, not \"%1\"")
                         .arg(parser.value(publicURL));
            return std::nullopt;
        }
        options.publicBase = *base;
    }
    if (parser.isSet(dataset))
        options.dataset = parser.value(dataset);
    if (parser.isSet(idleTimeout)) {
        bool ok = false;
        const double seconds = parser.value(idleTimeout).toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 24 * 3600) {
            *error = QStringLiteral("--idle-timeout takes a number of seconds, not \"%1\"").arg(parser.value(idleTimeout));
            return std::nullopt;
        }
        options.idleTimeoutMsecs = std::max(1, int(seconds * 1000));
    }
    if (parser.isSet(stopTimeout)) {
        bool ok = false;
        const double seconds = parser.value(stopTimeout).toDouble(&ok);
        if (!ok || seconds < 0 || seconds > 24 * 3600) {
            *error = QStringLiteral("--stop-timeout takes a number of seconds, not \"%1\"").arg(parser.value(stopTimeout));
            return std::nullopt;
        }
        options.stopTimeoutMsecs = int(seconds * 1000);
    }
    if (parser.isSet(accessLog))
        options.accessLog = parser.value(accessLog);
    if (parser.isSet(threads)) {
        bool ok = false;
        options.threads = parser.value(threads).toInt(&ok);
        if (!ok || options.threads < 1 || options.threads > 256) {
            *error = QStringLiteral("--threads takes a number from 1 to 256, not \"%1\"").arg(parser.value(threads));
            return std::nullopt;
        }
    }
    return options;
}

#include "DatabaseLocation.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The parts of the server that are plain logic, checked without a process: reading the
// --database argument.
class TestServerUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void databaseLocations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("options");

        QTest::newRow("sqlite relative") << u"sqlite:quotes.sqlite"_s << u"QSQLITE"_s << u"quotes.sqlite"_s
                                         << QString() << -1 << QString() << QString() << QString() << QString();
        QTest::newRow("sqlite absolute, URL style") << u"sqlite:///var/lib/ostquote/q.sqlite"_s << u"QSQLITE"_s
                                                    << u"/var/lib/ostquote/q.sqlite"_s << QString() << -1 << QString()
                                                    << QString() << QString() << QString();
        QTest::newRow("postgresql URL") << u"postgresql://quoter:s%40cret@db.example:5433/quotes?sslmode=disable"_s
                                        << u"QPSQL"_s << QString() << u"db.example"_s << 5433 << u"quoter"_s
                                        << u"s@cret"_s << u"quotes"_s << u"sslmode=disable"_s;
        QTest::newRow("postgres URL, no port") << u"postgres://me@localhost/q"_s << u"QPSQL"_s << QString()
                                               << u"localhost"_s << -1 << u"me"_s << QString() << u"q"_s << QString();
        QTest::newRow("postgresql URL, local socket") << u"postgresql:///quotes"_s << u"QPSQL"_s << QString()
                                                      << QString() << -1 << QString() << QString() << u"quotes"_s
                                                      << QString();
        QTest::newRow("libpq keywords") << u"host=127.0.0.1 port=5432 dbname=quotes user=ostquote connect_timeout=3"_s
                                        << u"QPSQL"_s << QString() << u"127.0.0.1"_s << 5432 << u"ostquote"_s
                                        << QString() << u"quotes"_s << u"connect_timeout=3"_s;
        QTest::newRow("libpq quoted values") << u"host = /run/postgresql password='it\\'s a secret' dbname='my quotes'"_s
                                             << u"QPSQL"_s << QString() << u"/run/postgresql"_s << -1 << QString()
                                             << u"it's a secret"_s << u"my quotes"_s << QString();
    }

    void databaseLocations()
    {
        QFETCH(QString, text);
        QString error;
        const std::optional<DatabaseLocation> location = DatabaseLocation::parse(text, &error);
        QVERIFY2(location, qPrintable(error));
        QTEST(location->driverName(), "driver");
        QTEST(location->path, "path");
        QTEST(location->host, "host");
        QTEST(location->port, "port");
        QTEST(location->user, "user");
        QTEST(location->password, "password");
        QTEST(location->databaseName, "database");
        QTEST(location->connectOptions, "options");
        QVERIFY(!location->description().contains(u"secret"_s));
    }

    void notDatabaseLocations_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"", "sqlite:", "sqlite://", "mysql://db/quotes", "quotes.sqlite", "host",
                                 "host='unterminated", "port=99999 dbname=q", "postgresql://[::1/q"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void notDatabaseLocations()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!DatabaseLocation::parse(text, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerUnits)
#include "tst_server_units.moc"

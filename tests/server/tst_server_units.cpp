#include "DatabaseLocation.h"
#include "QuoteDatabase.h"
#include "QuoteService.h"

#include <OTClock.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

// The parts of the server checked without a process: reading the --database argument,
// dealing quotes to days, and what the store does with rows it cannot trust.
class TestServerUnits : public QObject
{
    Q_OBJECT

    static QList<qint64> ids(qint64 from, qint64 to)
    {
        QList<qint64> list;
        for (qint64 id = from; id <= to; ++id)
            list.append(id);
        return list;
    }

    // The first day in `dealt` (Julian day -> id) whose quote was already used within
    // `window` days before it (only days from `from` on are checked), or -1.
    static qint64 firstRepeat(const std::map<qint64, qint64> &dealt, int window, qint64 from = 0)
    {
        for (const auto &[day, id] : dealt) {
            if (day < from)
                continue;
            for (auto it = dealt.lower_bound(day - window); it->first < day; ++it) {
                if (it->second == id)
                    return day;
            }
        }
        return -1;
    }

    static QDate day(qint64 julianDay) { return QDate::fromJulianDay(julianDay); }

    // A table written by hand into the server's SQLite file, as an operator might.
    static bool execute(const QString &path, const QStringList &statements)
    {
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("by-hand"));
            db.setDatabaseName(path);
            ok = db.open();
            QSqlQuery query(db);
            for (const QString &statement : statements) {
                if (ok && !query.exec(statement)) {
                    qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                    ok = false;
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("by-hand"));
        return ok;
    }

private Q_SLOTS:
    void cleanup() { OTClock::reset(); }

    void aQuoteDoesNotComeBackWithinItsWindow_data()
    {
        QTest::addColumn<int>("poolSize");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("window");
        QTest::newRow("a pool of two") << 2 << 50 << 1;
        QTest::newRow("a small pool: one round apart") << 7 << 200 << 6;
        QTest::newRow("just over a year of quotes") << 366 << 2000 << 365;
        QTest::newRow("a large pool: a year apart") << 425 << 3700 << 365;
    }

    void aQuoteDoesNotComeBackWithinItsWindow()
    {
        QFETCH(int, poolSize);
        QFETCH(int, days);
        QFETCH(int, window);
        QuoteAssigner assigner(ids(1, poolSize), {});
        QCOMPARE(assigner.window(), window);
        const qint64 first = QDate(2016, 10, 1).toJulianDay();
        std::map<qint64, qint64> dealt;
        QHash<qint64, int> uses;
        for (qint64 d = first; d < first + days; ++d) {
            const qint64 id = assigner.assign(day(d));
            dealt.emplace(d, id);
            // Every quote comes round once before any comes round twice.
            QVERIFY2(++uses[id] == (d - first) / poolSize + 1, qPrintable(day(d).toString(Qt::ISODate)));
        }
        const qint64 repeat = firstRepeat(dealt, window);
        QVERIFY2(repeat < 0, qPrintable(day(repeat).toString(Qt::ISODate)));

        // The same pool and history deal the same days.
        QuoteAssigner again(ids(1, poolSize), {});
        for (const auto &[d, id] : dealt)
            QCOMPARE(again.assign(day(d)), id);
    }

    void newQuotesJoinWithoutBreakingTheWindow()
    {
        // A year and a half on 400 quotes, then 60 more come.
        const qint64 first = QDate(2016, 10, 1).toJulianDay();
        QuoteAssigner before(ids(1, 400), {});
        std::map<qint64, qint64> dealt;
        for (qint64 d = first; d < first + 550; ++d)
            dealt.emplace(d, before.assign(day(d)));
        QuoteAssigner after(ids(1, 460), dealt);
        QSet<qint64> nextSixty;
        for (qint64 d = first + 550; d < first + 1500; ++d) {
            const qint64 id = after.assign(day(d));
            if (d < first + 610)
                nextSixty.insert(id);
            dealt.emplace(d, id);
        }
        const QList<qint64> added = ids(401, 460);
        QCOMPARE(nextSixty, QSet<qint64>(added.cbegin(), added.cend()));
        const qint64 repeat = firstRepeat(dealt, 365);
        QVERIFY2(repeat < 0, qPrintable(day(repeat).toString(Qt::ISODate)));

        // A pool that shrinks (quotes dropped from the dataset) keeps the smaller window.
        QuoteAssigner fewer(ids(1, 100), dealt);
        QCOMPARE(fewer.window(), 99);
        for (qint64 d = first + 1500; d < first + 1900; ++d)
            dealt.emplace(d, fewer.assign(day(d)));
        const qint64 shrunk = firstRepeat(dealt, 99, first + 1500);
        QVERIFY2(shrunk < 0, qPrintable(day(shrunk).toString(Qt::ISODate)));
    }

    void aHoleIsFilledWithAQuoteFarFromBothSides()
    {
        // 40 quotes over 400 days; day 200 loses its quote.
        const qint64 first = QDate(2016, 10, 1).toJulianDay();
        QuoteAssigner assigner(ids(1, 40), {});
        std::map<qint64, qint64> dealt;
        for (qint64 d = first; d < first + 400; ++d)
            dealt.emplace(d, assigner.assign(day(d)));
        const qint64 hole = first + 200;
        dealt.erase(hole);
        // Only the quote that was there is far enough from both sides in a strict rotation.
        QuoteAssigner refill(ids(1, 40), dealt);
        dealt.emplace(hole, refill.assign(day(hole)));
        for (auto it = dealt.lower_bound(hole - 39); it != dealt.end() && it->first <= hole + 39; ++it) {
            if (it->first != hole)
                QVERIFY(it->second != dealt.at(hole));
        }
    }

    void aCorrectedDatasetCorrectsTheStoredQuotes()
    {
        QTemporaryDir dir;
        DatabaseLocation location;
        location.path = dir.filePath(u"quotes.sqlite"_s);
        QList<DatasetQuote> dataset;
        for (int i = 1; i <= 5; ++i)
            dataset.append({u"Author %1"_s.arg(i), u"Sentence %1."_s.arg(i), u"第%1句。"_s.arg(i)});
        OTClock::setTimeZone(QTimeZone::utc());
        OTClock::setNow(QDateTime(QDate(2016, 10, 3), QTime(12, 0), QTimeZone::utc()));
        QHash<QString, qint64> before;
        {
            QuoteDatabase database;
            QVERIFY2(database.open(location), qPrintable(database.errorString()));
            QCOMPARE(database.seed(dataset), 5);
            QVERIFY(database.assignThrough(QDate(2016, 10, 10)) > 0);
            const std::optional<QList<DayQuote>> days = database.days(QDate(2016, 10, 1), QDate(2016, 10, 10));
            QVERIFY(days);
            for (const DayQuote &quote : *days)
                before.insert(quote.key, quote.quoteId);
        }

        // The same sentence, its author and translation corrected: no new quote, the same
        // days, the corrected fields wherever it shows.
        dataset[2].author = u"Right Author"_s;
        dataset[2].translation = u"第三句。"_s;
        QuoteDatabase database;
        QVERIFY2(database.open(location), qPrintable(database.errorString()));
        QCOMPARE(database.seed(dataset), 0);
        const std::optional<QList<DayQuote>> days = database.days(QDate(2016, 10, 1), QDate(2016, 10, 10));
        QVERIFY(days);
        QCOMPARE(days->size(), before.size());
        int shown = 0;
        for (const DayQuote &quote : *days) {
            QCOMPARE(quote.quoteId, before.value(quote.key));
            if (quote.content == u"Sentence 3."_s) {
                QCOMPARE(quote.author, u"Right Author"_s);
                QCOMPARE(quote.translation, u"第三句。"_s);
                ++shown;
            } else {
                QVERIFY(quote.author.startsWith(u"Author "_s));
            }
        }
        QVERIFY(shown > 0);
    }

    void storedRowsAreNotTakenOnTrust()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"quotes.sqlite"_s);
        DatabaseLocation location;
        location.path = path;
        QList<DatasetQuote> dataset;
        for (int i = 1; i <= 30; ++i)
            dataset.append({u"Author %1"_s.arg(i), u"Sentence %1."_s.arg(i), u"第%1句。"_s.arg(i)});
        OTClock::setTimeZone(QTimeZone::utc());
        OTClock::setNow(QDateTime(QDate(2016, 12, 1), QTime(12, 0), QTimeZone::utc()));
        QString sentence20;
        QHash<QString, qint64> stored;
        {
            QuoteDatabase database;
            QVERIFY2(database.open(location), qPrintable(database.errorString()));
            QCOMPARE(database.seed(dataset), 30);
            QCOMPARE(database.assignThrough(QDate(2016, 12, 8)), 69);
            const std::optional<QList<DayQuote>> days = database.days(QDate(2016, 10, 1), QDate(2016, 12, 8));
            QVERIFY(days);
            for (const DayQuote &quote : *days)
                stored.insert(quote.key, quote.quoteId);
            sentence20 = database.days(QDate(2016, 10, 20), QDate(2016, 10, 20))->value(0).content;
        }
        QCOMPARE(stored.size(), 69);

        // Rows no server wrote: days that do not exist or are not day keys, and a day whose
        // quote was deleted behind the foreign key's back.
        QVERIFY(execute(path, {u"INSERT INTO quote_days (day, quote_id) VALUES ('2017-02-30', 1), ('2016-11-01x', 2),"
                               " ('2016-11-1', 3), (' 2016-11-02', 4), ('', 5), (20161103, 6)"_s,
                               u"UPDATE quote_days SET quote_id = 999 WHERE day = '2016-10-21'"_s,
                               u"DELETE FROM quote_days WHERE day = '2016-10-22'"_s,
                               u"UPDATE quotes SET content = '' WHERE content = '%1'"_s.arg(sentence20)}));

        QuoteDatabase database;
        QVERIFY2(database.open(location), qPrintable(database.errorString()));
        QCOMPARE(database.seed(dataset), 1);   // the emptied sentence comes back as a new quote
        // The bad keys are reported once, however often the days are read.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            R"(ignoring 6 stored day\(s\) that are not valid day keys: "", " 2016-11-02", "2016-11-01x", )"
            R"("2016-11-1", "20161103", "2017-02-30"$)")));
        QTest::failOnWarning(QRegularExpression(u"not valid day keys"_s));
        QString error;
        const SnapshotPtr snapshot = ostBuildSnapshot(database, u"http://quotes.test"_s, &error);
        QVERIFY2(snapshot, qPrintable(error));
        QVERIFY(ostBuildSnapshot(database, u"http://quotes.test"_s, &error));
        QCOMPARE(database.assignThrough(QDate(2016, 12, 8)), 0);

        for (const char *key : {"2017-02-30", "2016-11-01x", "2016-11-1", " 2016-11-02", "20161103"}) {
            for (const std::string &path : {"/api/v2/quote/quotes/" + std::string(key) + "/",
                                            "/media/quotes/" + std::string(key) + ".jpg",
                                            "/share/quotes/" + std::string(key) + "/"})
                QVERIFY2(!snapshot->find(path), path.c_str());
        }
        // Every day through today + 7 is served, in order. The days whose quote is there
        // keep it; the others (the sentence emptied, the quote gone, the row deleted) have
        // a new one that none of the 29 days before them has.
        QCOMPARE(qint64(snapshot->days.size()), QDate(2016, 10, 1).daysTo(QDate(2016, 12, 8)) + 1);
        std::map<qint64, qint64> dealt;
        QStringList dealtAgain;
        for (const DayQuote &quote : snapshot->days) {
            QVERIFY(!quote.content.isEmpty());
            QVERIFY(snapshot->find("/api/v2/quote/quotes/" + quote.key.toStdString() + "/"));
            QVERIFY(snapshot->find("/media/quotes/" + quote.key.toStdString() + ".jpg"));
            QVERIFY(dealt.emplace(quote.day.toJulianDay(), quote.quoteId).second);
            if (quote.content == sentence20 || quote.key == u"2016-10-21"_s || quote.key == u"2016-10-22"_s)
                dealtAgain.append(quote.key);
            else
                QCOMPARE(quote.quoteId, stored.value(quote.key));
        }
        QVERIFY2(dealtAgain.size() >= 4, qPrintable(dealtAgain.join(u' ')));   // 2016-10-20 and 11-19 had sentence 20
        for (const QString &key : std::as_const(dealtAgain)) {
            const qint64 julianDay = QDate::fromString(key, Qt::ISODate).toJulianDay();
            for (auto it = dealt.lower_bound(julianDay - 29); it->first < julianDay; ++it)
                QVERIFY2(it->second != dealt.at(julianDay), qPrintable(key));
        }
    }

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

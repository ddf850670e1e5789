#include "support/test.h"
#include "updater/appcast_updater.h"

#include "platform/simulated/memory_user_defaults.h"
#include "platform/simulated/virtual_clock.h"
#include "settings/bundle.h"
#include "updater/appcast.h"
#include "updater/feed_address.h"
#include "updater/update_user_driver.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr double day = 24 * 60 * 60;
const QString lastCheckTime = u"SULastCheckTime"_s;

QByteArray feedWith(const QByteArray &version)
{
    return "<rss xmlns:s='http://www.andymatuschak.org/xml-namespaces/sparkle'><channel><item>"
           "<title>New</title><enclosure s:version='"
        + version + "'/></item></channel></rss>";
}

// What the server sends for a path.
struct ScriptedAnswer
{
    enum class Then { closes, staysOpen, goesOn };

    QByteArray bytes;
    Then then = Then::closes;
    QByteArray more; // goesOn: sends this over and over while the client takes it
};

// A whole answer with a body.
ScriptedAnswer httpAnswer(const QByteArray &status, const QByteArray &body,
                          const QByteArray &headers = {})
{
    return {"HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n" + headers + "\r\n" + body};
}

// An HTTP server on loopback that sends scripted bytes, and remembers what it was asked.
class ScriptedServer final : public QTcpServer
{
public:
    ScriptedServer()
    {
        if (!listen(QHostAddress::LocalHost))
            qFatal("no port to listen on");
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            ++openConnections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this] { --openConnections; });
        });
    }

    QString address(const QString &path) const
    {
        return u"http://127.0.0.1:%1%2"_s.arg(serverPort()).arg(path);
    }

    QHash<QByteArray, ScriptedAnswer> answers; // by path
    QList<QByteArray> requests; // whole heads
    int openConnections = 0;

private:
    void take(QTcpSocket *socket)
    {
        requests.append(socket->readAll());
        const ScriptedAnswer answer = answers.value(requests.last().split(' ').value(1));
        socket->write(answer.bytes + answer.more);
        if (answer.then == ScriptedAnswer::Then::closes) {
            socket->disconnectFromHost();
        } else if (answer.then == ScriptedAnswer::Then::goesOn) {
            connect(socket, &QTcpSocket::bytesWritten, socket,
                    [socket, more = answer.more] { socket->write(more); });
        }
    }
};

// Everything that happens, in order.
class Recorder final : public UpdateUserDriver, public SPUStandardUserDriverDelegate
{
public:
    void showChecking(std::function<void()> cancel) override
    {
        log += u"checking"_s;
        answer = std::move(cancel);
    }
    void showUpdateFound(const ProgramVersion &current, const SUAppcastItem &item,
                         std::function<void()> closed) override
    {
        log += u"found %1 after %2"_s.arg(item.versionString, current.version);
        answer = std::move(closed);
    }
    void showUpToDate(const ProgramVersion &, std::function<void()> closed) override
    {
        log += u"up to date"_s;
        answer = std::move(closed);
    }
    void showFailure(const QString &reason, std::function<void()> closed) override
    {
        log += u"failed: "_s + reason;
        answer = std::move(closed);
    }
    void dismiss() override { log += u"dismissed"_s; }

    bool supportsGentleScheduledUpdateReminders() const override { return gentle; }
    void standardUserDriverWillHandleShowingUpdate(bool handles, const SUAppcastItem &,
                                                   const SPUUserUpdateState &state) override
    {
        log += u"will show%1%2"_s.arg(handles ? u""_s : u" elsewhere"_s,
                                      state.userInitiated ? u", asked"_s : u""_s);
    }

    QStringList take() { return std::exchange(log, {}); }

    QStringList log;
    std::function<void()> answer;
    bool gentle = true;
};

struct World
{
    ScriptedServer server;
    VirtualClock clock;
    MemoryUserDefaults defaults;
    Recorder user;
    std::unique_ptr<SPUStandardUpdaterController> controller;
    std::unique_ptr<KeyValueObservation> observation;

    explicit World(const ScriptedAnswer &answer = httpAnswer("200 OK", feedWith("11")))
    {
        server.answers.insert("/feed", answer);
    }
    ~World() { end(); }

    UpdaterConfiguration configuration() const
    {
        return {.feed = feedAddress(server.address(u"/feed"_s)), .current = {u"10"_s, u"1.0"_s}};
    }

    void start(const UpdaterConfiguration &with)
    {
        controller = appcastUpdaterFactory(with, clock, defaults, user)(true, nullptr, &user);
        observation = controller->updater().observeCanCheckForUpdates(
            [this] { user.log += canCheck() ? u"can check"_s : u"cannot check"_s; });
    }

    bool canCheck() { return controller->updater().canCheckForUpdates(); }

    void end()
    {
        observation.reset();
        controller.reset();
    }
};

} // namespace

class TestAppcastUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing listens there, and what stays on this machine does not go there.
        qputenv("http_proxy", "http://127.0.0.1:1");
    }

    void tellsOfAnUpdateUntilTheUserIsDone()
    {
        World world;
        world.start(world.configuration());
        world.controller->checkForUpdates();
        world.controller->checkForUpdates();
        QCOMPARE(world.user.take(),
                 (QStringList{u"can check"_s, u"cannot check"_s, u"checking"_s}));
        QTRY_COMPARE(world.user.log.size(), 2);
        QCOMPARE(world.user.take(), (QStringList{u"will show, asked"_s, u"found 11 after 10"_s}));
        QVERIFY(!world.canCheck());
        world.user.answer();
        QCOMPARE(world.user.take(), QStringList{u"can check"_s});
        QVERIFY(world.defaults.values().isEmpty());
        QCOMPARE(world.server.requests.size(), 1);
        const QByteArray head = world.server.requests.first().toLower();
        QVERIFY(head.contains("user-agent: tovel/"));
        QVERIFY(head.contains("accept-encoding: identity"));
        QVERIFY(!head.contains("cookie") && !head.contains("authorization"));
        QTRY_COMPARE(world.server.openConnections, 0);
    }

    void tellsEveryOutcome_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("outcome");
        const auto row
            = [](const QByteArray &name, const ScriptedAnswer &answer, const QString &outcome) {
                  QTest::newRow(name.constData()) << answer << outcome;
              };
        const auto movedTo = [](const QByteArray &target) {
            return httpAnswer("302 Found", "", "Location: " + target + "\r\n");
        };
        const auto endless = [](const QByteArray &beginning, const QByteArray &more) {
            return ScriptedAnswer{beginning, ScriptedAnswer::Then::goesOn, more};
        };
        const ScriptedAnswer good = httpAnswer("200 OK", feedWith("11"));
        row("nothing new", httpAnswer("200 OK", feedWith("10.0")), u"up to date"_s);
        row("not found", httpAnswer("404 Not Found", feedWith("11")), u"failed: *read*404*"_s);
        row("a byte too many", httpAnswer("200 OK", QByteArray(appcastSizeLimit + 1, ' ')),
            u"failed: *read*larger*"_s);
        row("closed within the body", {good.bytes.chopped(9)}, u"failed: *cannot be read*"_s);
        const QByteArray head = "HTTP/1.1 200 OK\r\n";
        const QByteArray chunks = head + "Transfer-Encoding: chunked\r\n\r\n";
        const QByteArray fields = QByteArray("A: b\r\n").repeated(1500);
        const QByteArray letters(9000, 'a');
        const QByteArray continues = QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(400);
        row("endless chunk", endless(chunks + "1;", letters), u"failed: *read*larger*"_s);
        row("endless trailer", endless(chunks + "0\r\n", fields), u"failed: *read*head*"_s);
        row("endless while", endless({}, continues), u"failed: *read*head*"_s);
        row("endless fields", endless(head, fields), u"failed: *read*head*"_s);
        row("moved on this machine", movedTo("/moved"), u"found 12 after 10"_s);
        row("moved in a circle", movedTo("/feed"), u"failed: *too often*"_s);
        for (const char *target : {"http://tovel.test/feed", "https://a:b@tovel.test", "http://:"})
            row(QByteArray("moved to ") + target, movedTo(target), u"failed: *not secure*"_s);
    }

    void tellsEveryOutcome()
    {
        QFETCH(const ScriptedAnswer, answer);
        QFETCH(const QString, outcome);
        World world(answer);
        world.server.answers.insert("/moved", httpAnswer("200 OK", feedWith("12")));
        world.start(world.configuration());
        world.controller->checkForUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(world.user.log.size() > 3, 20000);
        const auto pattern = QRegularExpression::fromWildcard(outcome);
        QVERIFY2(pattern.match(world.user.log.last()).hasMatch(),
                 qPrintable(world.user.log.last()));
        QVERIFY(!world.canCheck());
        world.user.answer();
        QVERIFY(world.canCheck());
        QCOMPARE(world.clock.timerCount(), 0);
    }

    void endsInTheMiddle()
    {
        enum class By { Limit, User, Controller };
        const struct
        {
            By by;
            QByteArray received;
        } rows[] = {{By::Limit, ""},
                    {By::User, "HTTP/1.1 2"},
                    {By::Controller, "HTTP/1.1 200 OK\r\n\r\n<"}};
        for (const auto &[by, received] : rows) {
            World world({received, ScriptedAnswer::Then::staysOpen});
            world.start(world.configuration());
            world.controller->checkForUpdates();
            QTRY_COMPARE(world.server.openConnections, 1);
            world.clock.advance(FeedReader::timeLimit - 1);
            QCOMPARE(world.user.take().last(), u"checking"_s);
            if (by == By::Limit)
                world.clock.advance(1);
            else if (by == By::User)
                world.user.answer();
            else
                world.end();
            QCOMPARE(world.user.log.size(), 1);
            const QString told[] = {u"15 seconds"_s, u"can check"_s, u"dismissed"_s};
            QVERIFY2(world.user.log[0].contains(told[int(by)]), qPrintable(world.user.log[0]));
            QTRY_COMPARE(world.server.openConnections, 0);
            QCOMPARE(world.user.take().size(), 1);
            QCOMPARE(world.clock.timerCount(), 0);
        }
    }

    void asksAProxyForWhatIsElsewhere()
    {
        World world;
        world.server.answers.insert("tovel.test:443", httpAnswer("403 Forbidden", ""));
        qputenv("https_proxy", world.server.address(u""_s).toLatin1());
        world.start({feedAddress(u"https://tovel.test/feed"_s), false, {}});
        world.controller->checkForUpdates();
        QTRY_VERIFY(world.user.log.size() > 3);
        qunsetenv("https_proxy");
        QVERIFY2(world.user.log.last().contains(u"403"), qPrintable(world.user.log.last()));
    }

    void cannotCheckWithoutAFeed()
    {
        World world;
        world.start({.feed = {}, .automaticChecks = true, .current = {}});
        world.controller->checkForUpdates();
        world.clock.advance(2 * day);
        QCOMPARE(world.user.take(), QStringList{u"cannot check"_s});
    }

    void checksOnceADayWhereThatIsWanted()
    {
        World world;
        UpdaterConfiguration configuration = world.configuration();
        configuration.automaticChecks = true;
        // The day goes on where another run of the program left it.
        world.defaults.put(lastCheckTime, world.clock.CFAbsoluteTimeGetCurrent() - day / 2);
        world.start(configuration);
        world.clock.advance(day / 2 - 1);
        QCOMPARE(world.user.take(), QStringList{u"can check"_s});
        world.clock.advance(1);
        QTRY_COMPARE(world.user.log,
                     (QStringList{u"cannot check"_s, u"will show"_s, u"found 11 after 10"_s}));
        // Left open for days, it is not checked behind it.
        world.clock.advance(3 * day);
        QCOMPARE(world.server.requests.size(), 1);
        // Never for a program that does not cope with it.
        world.end();
        world.user.gentle = false;
        world.start(configuration);
        QCOMPARE(world.clock.timerCount(), 0);
    }

    void isConfiguredByTheInformationDictionary()
    {
        const QTemporaryDir folder;
        const auto read = [&folder](const QByteArray &dictionary) {
            QFile file(folder.filePath(u"Info.json"_s));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("no dictionary");
            file.write(dictionary);
            file.close();
            return updaterConfiguration(Bundle(folder.path()));
        };
        const QByteArray good
            = R"({"SUFeedURL":"https://tovel.test/feed","SUEnableAutomaticChecks":true,)"
              R"("CFBundleVersion":"34","CFBundleShortVersionString":"1.2"})";
        const UpdaterConfiguration everything{
            QUrl(u"https://tovel.test/feed"_s), true, {u"34"_s, u"1.2"_s}};
        QCOMPARE(read(good), everything);
        for (const QByteArray &other :
             {QByteArray(R"({"SUFeedURL":["https://tovel.test/feed"],)"
                         R"("SUEnableAutomaticChecks":"true","CFBundleVersion":34})"),
              good.chopped(1), '[' + good + ']'})
            QCOMPARE(read(other), UpdaterConfiguration());
    }

    void readsFeedsFromSafeAddressesOnly()
    {
        const struct
        {
            const char *address;
            bool isFeed;
            bool isPage = false;
        } rows[] = {
            {"https://tovel.test/feed", true, true},
            {"http://tovel.test/feed", false},
            {"http://localhost:8080/feed", true},
            {"http://[::1]:8080/feed", true},
            {"http://127.0.0.1.tovel.test/feed", false},
            {"http://127.0.0.1@tovel.test/feed", false},
            {"https://me:secret@tovel.test/feed", false},
            {"https:///feed", false},
            {"javascript:alert(1)", false},
        };
        for (const auto &[address, isFeed, isPage] : rows) {
            const QUrl url(QString::fromLatin1(address));
            QVERIFY2(feedAddress(url.toString()).has_value() == isFeed, address);
            QVERIFY2(mayRedirect(QUrl(u"http://localhost"_s), url) == isFeed, address);
            QVERIFY2(mayRedirect(QUrl(u"https://tovel.test"_s), url) == isPage, address);
            QVERIFY2(isReleasePage(url) == isPage, address);
        }
    }
};

QTEST_GUILESS_MAIN(TestAppcastUpdater)
#include "tst_appcast_updater.moc"

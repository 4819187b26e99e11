/*
 * Drives the online/offline watcher with a scripted source of link kinds and a scripted resolver,
 * then checks both the published events and the flag kept in the preference store. In the fixture
 * a change goes from the fake source through a probe of the configured host to the listeners, and
 * bindOnlinePreference carries the same result into the store. The script is process-wide state
 * shared by the tests, so the fixture clears it before each one. Later tests swap the fakes for
 * the system resolver and the platform's network information, and the last one goes through the
 * environment variable that names the probed host.
 */
#include "core/connectivity/network_connectivity.h"

#include "core/connectivity/qt_connectivity_source.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preference_store.h"
#include "support/scoped_preferences.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Stands in for the platform: checkConnectivity() finishes without suspending and change() emits
// on the caller's stack, so the test alone decides when a kind changes.
class FakeConnectivitySource : public ConnectivitySource {
public:
    QStringList kinds{QStringLiteral("ethernet")};
    QCoro::Task<QStringList> checkConnectivity() override { co_return kinds; }
    void change(const QStringList &now) {
        // Updated before the signal, so a listener that asks checkConnectivity() again already
        // gets the new list.
        kinds = now;
        emit connectivityChanged(now);
    }
};

// How each host answers in a test: an address, a socket error, another failure, after a delay.
struct ScriptedHost {
    enum Kind { resolves, socketError, otherFailure, emptyAddress } kind = resolves;
    std::chrono::milliseconds delay{0};
};
// A static inside a function, so scriptedLookup can reach it as a plain function without a context
// argument. It outlives the single test.
std::map<QString, ScriptedHost> &script() {
    static std::map<QString, ScriptedHost> hosts;
    return hosts;
}

QCoro::Task<HostLookupResult> scriptedLookup(const QString &host) {
    // A copy, because the coroutine may sleep while a test rewrites the script: the answer is the
    // one in force when the probe began. operator[] adds a host that was not scripted as
    // {resolves, 0ms}, so an unknown host resolves at once.
    const ScriptedHost answer = script()[host];
    if (answer.delay > 0ms)
        co_await QCoro::sleepFor(answer.delay);
    HostLookupResult result;
    switch (answer.kind) {
    case ScriptedHost::resolves:
        result.addresses = {QHostAddress(QStringLiteral("93.184.216.34"))};
        break;
    case ScriptedHost::socketError:
        result.socketError = true;
        break;
    case ScriptedHost::otherFailure:
        // Thrown inside the coroutine, so it comes out where the task is awaited and not at the
        // call itself.
        throw std::runtime_error("resolver roto");
    case ScriptedHost::emptyAddress:
        // One entry that is a null address: the list is not empty, yet it holds nothing usable,
        // and such an answer is expected to count as offline.
        result.addresses = {QHostAddress()};
        break;
    }
    co_return result;
}

// The flag as stored under the preference key isOnline (absent: nullopt).
std::optional<bool> storedOnline() {
    return PreferenceStore::instance().readBool(PreferenceKeys::isOnline, QStringLiteral("test"));
}

// Runs the event loop in slices of up to 10 ms until done() holds or the time is up, because
// timers and queued calls are delivered only while the loop runs. The condition is asked once more
// at the end, so one met in the last slice still counts.
bool waitUntil(const std::function<bool()> &done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class NetworkConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        script().clear();
        auto source = std::make_unique<FakeConnectivitySource>();
        // Taken before the move. The source belongs to m_connectivity from then on, so m_source
        // may be used only while that object lives.
        m_source = source.get();
        m_connectivity = std::make_unique<NetworkConnectivity>(std::move(source), &scriptedLookup);
        m_connectivity->setProbeHost(QStringLiteral("probe.test"));
        bindOnlinePreference(*m_connectivity);
        listen(m_events);
    }
    void listen(std::vector<ConnectivityEvent> &into) {
        // The watcher is also the context object, so the connection ends with it. The vector is
        // captured by reference and must still exist when an event arrives.
        QObject::connect(m_connectivity.get(), &NetworkConnectivity::myStream, m_connectivity.get(),
                         [&into](const ConnectivityEvent &e) { into.push_back(e); });
    }
    void setProbe(ScriptedHost::Kind kind) { script()[QStringLiteral("probe.test")] = {kind, 0ms}; }

    // Declared before m_connectivity, so it is built earlier and destroyed later than the object
    // whose events are written to the preferences.
    test::ScopedPreferences m_prefs;
    FakeConnectivitySource *m_source = nullptr;
    std::unique_ptr<NetworkConnectivity> m_connectivity;
    std::vector<ConnectivityEvent> m_events;
};

TEST_F(NetworkConnectivityTest, FirstProbeAtStartAndOneProbePerChange) {
    setProbe(ScriptedHost::resolves);
    QCoro::waitFor(m_connectivity->initialise());
    // Compared with ==, so two events delivered together for one change would let the wait run out
    // and fail the test.
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));
    EXPECT_EQ(m_events[0].kind, "ethernet"); // a wired link that reaches the internet is online
    EXPECT_TRUE(m_events[0].online);
    EXPECT_EQ(storedOnline(), std::optional<bool>(true));

    // The cable is pulled: the probe fails with a socket error.
    setProbe(ScriptedHost::socketError);
    m_source->change({"none"});
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 2; }));
    EXPECT_EQ(m_events[1].kind, "none");
    EXPECT_FALSE(m_events[1].online);
    EXPECT_EQ(storedOnline(), std::optional<bool>(false));

    // A Wi-Fi link without a name service is offline; only the first kind of the list counts.
    m_source->change({"wifi", "vpn"});
    // The script still holds the socket error set for the pulled cable, so this probe fails as
    // well.
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 3; }));
    EXPECT_EQ(m_events[2].kind, "wifi");
    EXPECT_FALSE(m_events[2].online);

    setProbe(ScriptedHost::resolves);
    m_source->change({"wifi"});
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 4; }));
    EXPECT_TRUE(m_events[3].online);
    EXPECT_EQ(storedOnline(), std::optional<bool>(true));
}

TEST_F(NetworkConnectivityTest, EachEventsOwnFlagIsStored) {
    // The expected flag alternates from row to row (true, false, true and so on), so a value left
    // over from the row before would be noticed.
    const struct {
        const char *kind;
        ScriptedHost::Kind probe;
        bool online;
    } cases[] = {
        {"ethernet", ScriptedHost::resolves, true}, {"wifi", ScriptedHost::socketError, false},
        {"mobile", ScriptedHost::resolves, true},   {"ethernet", ScriptedHost::emptyAddress, false},
        {"other", ScriptedHost::resolves, true},    {"none", ScriptedHost::socketError, false},
    };
    for (const auto &c : cases) {
        setProbe(c.probe);
        // checkStatus is awaited to its end, so its event has been published by the next line and
        // no wait loop is needed.
        QCoro::waitFor(m_connectivity->checkStatus(QString::fromLatin1(c.kind)));
        ASSERT_FALSE(m_events.empty());
        EXPECT_EQ(m_events.back().kind, c.kind);
        EXPECT_EQ(m_events.back().online, c.online) << c.kind;
        EXPECT_EQ(storedOnline(), std::optional<bool>(c.online)) << c.kind;
    }
    EXPECT_EQ(m_events.size(), std::size(cases));
}

TEST_F(NetworkConnectivityTest, OtherLookupFailurePublishesNothing) {
    setProbe(ScriptedHost::resolves);
    QCoro::waitFor(m_connectivity->checkStatus(QStringLiteral("wifi")));
    // This lookup throws instead of reporting a socket error. The second check must end without an
    // event of its own, leaving only the one from the first check.
    setProbe(ScriptedHost::otherFailure);
    QCoro::waitFor(m_connectivity->checkStatus(QStringLiteral("wifi")));
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(storedOnline(), std::optional<bool>(true)); // the last published state stands
}

TEST_F(NetworkConnectivityTest, LateListenerMissesEarlierEvents) {
    setProbe(ScriptedHost::resolves);
    QCoro::waitFor(m_connectivity->initialise());
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));

    // Joins after the first event and gets no replay of it. Only the change to "none" reaches this
    // list, while m_events, listening from the start, holds both.
    std::vector<ConnectivityEvent> late;
    listen(late);
    EXPECT_TRUE(late.empty());
    setProbe(ScriptedHost::socketError);
    m_source->change({"none"});
    ASSERT_TRUE(waitUntil([&] { return late.size() == 1; }));
    EXPECT_EQ(late[0].kind, "none");
    EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(NetworkConnectivityTest, OverlappingProbesPublishInTheOrderTheyFinish) {
    script()[QStringLiteral("slow.test")] = {ScriptedHost::resolves, 80ms};
    script()[QStringLiteral("fast.test")] = {ScriptedHost::socketError, 0ms};
    m_connectivity->setProbeHost(QStringLiteral("slow.test"));
    // The probe takes its host when checkStatus begins, so the setProbeHost call that follows does
    // not redirect it. Asked first but delayed by 80 ms, it finishes after the undelayed one, and
    // the events come as "none", then "wifi".
    auto slow = m_connectivity->checkStatus(QStringLiteral("wifi"));
    m_connectivity->setProbeHost(QStringLiteral("fast.test"));
    auto fast = m_connectivity->checkStatus(QStringLiteral("none"));
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 2; }));
    EXPECT_EQ(m_events[0].kind, "none");
    EXPECT_EQ(m_events[1].kind, "wifi");
}

TEST_F(NetworkConnectivityTest, ProbeOutlivingItsWatcherPublishesNothing) {
    script()[QStringLiteral("probe.test")] = {ScriptedHost::resolves, 30ms};
    auto probe = m_connectivity->checkStatus(QStringLiteral("wifi"));
    // The probe is still in its 30 ms sleep when its watcher is destroyed. Running the task to the
    // end afterwards shows that it neither needs the watcher any more nor publishes.
    m_connectivity.reset();
    QCoro::waitFor(std::move(probe));
    EXPECT_TRUE(m_events.empty());
}

TEST(ConnectivityPreference, EventBeforeTheStoreIsLoadedIsNotWritten) {
    // Earlier tests in the same process may have loaded the store, so it is unloaded explicitly.
    PreferenceStore::unloadForTests();
    NetworkConnectivity connectivity(std::make_unique<FakeConnectivitySource>(), &scriptedLookup);
    bindOnlinePreference(connectivity);
    int events = 0;
    QObject::connect(&connectivity, &NetworkConnectivity::myStream, &connectivity, [&events] { ++events; });
    QCoro::waitFor(connectivity.checkStatus(QStringLiteral("wifi")));
    // The event itself is still published. Only the write is dropped, and the attempt must not
    // load the store as a side effect.
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(PreferenceStore::isLoaded());
}

// The system resolver, without the internet: a name from the hosts file resolves, a name that
// cannot exist does not.
TEST(SystemHostLookup, ResolvableAndUnresolvableNames) {
    const HostLookupResult local = QCoro::waitFor(lookupHostWithSystem(QStringLiteral("localhost")));
    EXPECT_FALSE(local.socketError);
    ASSERT_FALSE(local.addresses.isEmpty());
    EXPECT_FALSE(local.addresses.constFirst().isNull());

    // The name has a space, an empty label and the reserved top-level domain "invalid", so it
    // fails with or without a network.
    const HostLookupResult bad = QCoro::waitFor(lookupHostWithSystem(QStringLiteral("no valido..invalid")));
    EXPECT_TRUE(bad.socketError);
    EXPECT_TRUE(bad.addresses.isEmpty());
}

TEST(SystemConnectivity, PlatformWatcherAndResolverTogether) {
    test::ScopedPreferences prefs;
    NetworkConnectivity connectivity; // QNetworkInformation and QHostInfo
    bindOnlinePreference(connectivity);
    std::vector<ConnectivityEvent> events;
    QObject::connect(&connectivity, &NetworkConnectivity::myStream, &connectivity,
                     [&events](const ConnectivityEvent &e) { events.push_back(e); });

    connectivity.setProbeHost(QStringLiteral("localhost"));
    QCoro::waitFor(connectivity.initialise());
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(QStringList({"wifi", "ethernet", "mobile", "bluetooth", "other", "none"}).contains(events[0].kind))
        << events[0].kind.toStdString();
    // localhost resolves without a network, so the flag is true whatever kind the machine reports,
    // even "none".
    EXPECT_TRUE(events[0].online);
    EXPECT_EQ(storedOnline(), std::optional<bool>(true));

    connectivity.setProbeHost(QStringLiteral("no valido..invalid"));
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    QCoro::waitFor(connectivity.checkStatus(QtConnectivitySource::currentKinds().value(0)));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].online);
    EXPECT_EQ(storedOnline(), std::optional<bool>(false));
}

} // namespace
} // namespace corvane

namespace corvane {

TEST(ConnectivityProbeHost, EnvironmentNamesTheProbedHost) {
    struct Case {
        // nullopt means the variable is unset, which is a different case from being set to an
        // empty text.
        std::optional<QByteArray> variable;
        QString host;
    };
    const Case cases[] = {
        {std::nullopt, QString::fromUtf8(NetworkConnectivity::defaultProbeHost)},
        {QByteArray(""), QString::fromUtf8(NetworkConnectivity::defaultProbeHost)},
        {QByteArray("   "), QString::fromUtf8(NetworkConnectivity::defaultProbeHost)},
        {QByteArray("localhost"), QStringLiteral("localhost")},
        {QByteArray(" 127.0.0.1 "), QStringLiteral("127.0.0.1")},
    };
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so whether
    // it was set is remembered separately to restore the environment exactly.
    const bool had = qEnvironmentVariableIsSet(NetworkConnectivity::probeHostVariable);
    const QByteArray previous = qgetenv(NetworkConnectivity::probeHostVariable);
    for (const Case &c : cases) {
        if (c.variable)
            qputenv(NetworkConnectivity::probeHostVariable, *c.variable);
        else
            qunsetenv(NetworkConnectivity::probeHostVariable);
        EXPECT_EQ(NetworkConnectivity::configuredProbeHost(), c.host) << c.variable.value_or("(unset)").constData();
        // Made inside the loop, after the variable has its value for this row, to show that a new
        // object starts with the configured host.
        NetworkConnectivity made(std::make_unique<FakeConnectivitySource>(), HostLookup(&lookupHostWithSystem));
        EXPECT_EQ(made.probeHost(), c.host);
    }
    if (had)
        qputenv(NetworkConnectivity::probeHostVariable, previous);
    else
        qunsetenv(NetworkConnectivity::probeHostVariable);
}

} // namespace corvane

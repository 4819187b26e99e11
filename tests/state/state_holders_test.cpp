/*
 * Tests the small state objects on their own, without an application context: the message service,
 * the asynchronous value holder and the interface state. The holder tests use a gate, a coroutine
 * that suspends until the test opens it or makes it fail, so overlapping runs can be finished in a
 * chosen order. The interface tests count change signals to show that setting an equal value is
 * silent.
 */
#include "state_fixture.h"

#include "core/preferences/configuration.h"
#include "state/async_value.h"
#include "state/ui_state.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>

namespace corvane::test {
namespace {

TEST(SnackbarServiceTest, MessagesReachTheMessengerInOrderExceptTheSuppressedOne) {
    SnackbarService service;
    // Before the window gives its messenger, messages are dropped without error.
    service.showCustomSnackBar(QStringLiteral("antes"), true);
    // Messages start to arrive once the sink is built on the service, so "antes" must not appear
    // in the expected list.
    RecordingMessageSink sink(service);
    service.showCustomSnackBar(QStringLiteral("uno"), true);
    service.showCustomSnackBar(QStringLiteral("dos"), true, 4, SnackBarType::alert);
    service.showCustomSnackBar(SnackbarService::kSuppressedText, true, 2, SnackBarType::danger);
    service.showCustomSnackBar(QStringLiteral("tres"), false, 0, SnackBarType::success);
    service.danger(QStringLiteral("cuatro"));
    // "uno" shows the defaults, 2 and info. "tres" was sent with 0 and arrives with 1, so the
    // number has a lower limit. The suppressed text leaves no entry, although it was sent as
    // danger.
    const QList<UserMessage> expected = {
        {QStringLiteral("uno"), true, 2, SnackBarType::info},
        {QStringLiteral("dos"), true, 4, SnackBarType::alert},
        {QStringLiteral("tres"), false, 1, SnackBarType::success},
        {QStringLiteral("cuatro"), true, 2, SnackBarType::danger},
    };
    EXPECT_EQ(sink.messages, expected);
}

// A computation that ends when the test says so.
class Gate : public QObject {
    Q_OBJECT
public:
    // Each lets the awaiting computation resume before it returns.
    void open(int value) {
        emit opened(value);
        settle();
    }
    void fail() {
        emit failed();
        settle();
    }
    // A coroutine woken by a signal may go on through queued events, and one that ends may wake
    // the next. Several passes let such a chain run out before the test looks at the holder.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The task starts at once, so it already listens when it is handed to load(). An open() before
    // wait() would be lost, because a signal is not remembered.
    QCoro::Task<int> wait() {
        bool failure = false;
        int value = 0;
        // A failure is turned into the same signal with a flag set, so the coroutine has just one
        // signal to await. The flag lives in the coroutine's frame, and the connection is cut
        // before that frame ends.
        QMetaObject::Connection onFail = connect(this, &Gate::failed, this, [&failure, this] {
            failure = true;
            emit opened(0);
        });
        value = co_await qCoro(this, &Gate::opened);
        disconnect(onFail);
        // Leaves the coroutine as an exception, whose text the holder is expected to give back as
        // its error.
        if (failure)
            throw std::runtime_error("sin conexión");
        co_return value;
    }
signals:
    void opened(int value);
    void failed();
};

TEST(AsyncValueTest, LateAnswerOfAnOlderRunNeverOverwritesANewerOne) {
    AsyncValue<int> holder;
    EXPECT_EQ(holder.status(), AsyncValueBase::Status::idle);
    Gate first;
    Gate second;
    auto firstRun = holder.load(first.wait());
    EXPECT_TRUE(holder.isLoading());
    auto secondRun = holder.load(second.wait());
    // Each load raises the generation by one, and this number tells an older run from the current
    // one. The first run now belongs to generation 1 and may no longer write its answer.
    EXPECT_EQ(holder.generation(), 2u);

    second.open(2);
    EXPECT_TRUE(holder.hasValue());
    EXPECT_EQ(holder.value(), 2);
    first.open(1); // the older run answers last
    EXPECT_EQ(holder.value(), 2);
    EXPECT_TRUE(holder.hasValue());
    EXPECT_EQ(await(std::move(firstRun)), std::optional<int>(1)); // its own caller still gets it

    // A failure keeps the last value readable and carries its text; a later success clears it.
    Gate third;
    auto thirdRun = holder.load(third.wait());
    third.fail();
    EXPECT_TRUE(holder.hasError());
    EXPECT_EQ(holder.error(), QStringLiteral("sin conexión"));
    // The 2 from the second run survives the failure, so a reader can keep showing it beside the
    // error.
    EXPECT_EQ(holder.value(), 2);
    EXPECT_EQ(await(std::move(thirdRun)), std::nullopt);

    // An older run's failure after a newer success changes nothing.
    Gate fourth;
    Gate fifth;
    auto fourthRun = holder.load(fourth.wait());
    // A direct set counts as newer than the run still pending, so the failure that follows is
    // dropped.
    holder.set(5);
    fourth.fail();
    EXPECT_TRUE(holder.hasValue());
    EXPECT_EQ(holder.value(), 5);
    (void)secondRun;
    (void)fifth;
}

// The load is still suspended when its holder is destroyed. It must notice this on waking, skip
// the write and still give its caller the 3.
TEST(AsyncValueTest, AnswerAfterTheHolderIsGoneIsDropped) {
    auto holder = std::make_unique<AsyncValue<int>>();
    Gate gate;
    auto run = holder->load(gate.wait());
    holder.reset();
    gate.open(3); // must not touch the destroyed holder
    EXPECT_EQ(await(std::move(run)), std::optional<int>(3));
}

TEST(UiStateTest, ModeRailAndBlock) {
    // There is no fixture here, so the test scopes the preferences itself, and the mode must be
    // written before the state object is built.
    ScopedPreferences prefs;
    Configuration::setUseSyncService(true);
    UiState state;
    EXPECT_TRUE(state.useSyncService());
    QSignalSpy modeSpy(&state, &UiState::useSyncServiceChanged);
    state.setUseSyncService(false);
    state.setUseSyncService(false);
    // Two calls with the same value give one signal, as only the first changes anything. The new
    // mode must also reach the preferences.
    EXPECT_EQ(modeSpy.count(), 1);
    EXPECT_FALSE(Configuration::useSyncService());

    // The rail: three entries, the settings page selected and the rail extended at first.
    ASSERT_EQ(state.sidebarItems().size(), 3);
    const QStringList routes = {QStringLiteral("/articulos"), QStringLiteral("/ventas"),
                                QStringLiteral("/configuracion")};
    const QStringList labels = {QStringLiteral("Artículos"), QStringLiteral("Ventas"), QStringLiteral("Configuración")};
    // An entry's index equals its position, which lets selectedIndex() be used to look up the
    // page.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state.sidebarItems().at(i).route, routes.at(i));
        EXPECT_EQ(state.sidebarItems().at(i).label, labels.at(i));
        EXPECT_EQ(state.sidebarItems().at(i).index, i);
    }
    EXPECT_EQ(state.selectedIndex(), 2);
    EXPECT_EQ(state.selectedPage().route, QStringLiteral("/configuracion"));
    EXPECT_TRUE(state.railExtended());

    QSignalSpy pageSpy(&state, &UiState::selectedPageChanged);
    // Called without a route it goes to the first entry, from 2 to 0, and gives the only page
    // signal counted below.
    state.navigateToRoute();
    EXPECT_EQ(state.selectedIndex(), 0);
    EXPECT_EQ(state.selectedPage().route, QStringLiteral("/articulos"));
    // Valid indexes are 0 to 2, so 7 is ignored: the selection stays at 0 and no signal is sent.
    state.selectPage(7); // outside the rail
    EXPECT_EQ(state.selectedIndex(), 0);
    EXPECT_EQ(pageSpy.count(), 1);

    QSignalSpy blockSpy(&state, &UiState::blockAppChanged);
    EXPECT_EQ(state.blockApp(), std::make_pair(false, false));
    state.setBlockApp({true, false});
    state.setBlockApp({true, false});
    state.setBlockApp({false, false});
    // Three calls, two changes: the first sets the flag, the second repeats it in silence and the
    // third clears it.
    EXPECT_EQ(blockSpy.count(), 2);
}

} // namespace
} // namespace corvane::test

#include "state_holders_test.moc"

// Faults the store must survive: a file locked by another connection, a folder that
// cannot be made, and the worker's promises (one statement at a time, in order, without
// blocking the event loop).
#include "sqlite_fixture.h"

#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/daos/ventas_dao.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace corvane::test {
namespace {

// Puts the store into trouble on purpose and checks the kind and text of the error, what stays in
// the file, and whether work can go on afterwards. A second plain connection takes the locks, and
// files or permissions in the test folder spoil the opening. The last tests look at the worker
// thread itself, through jobs queued with run and an object destroyed while a save is pending. The
// builder gives a complete settings row, so the failures come from the file and not from the write
// checks.
Configuracion setting(const QString &nombre, const QString &valor) {
    Configuracion c;
    c.empresaApiId = 1;
    c.sucursalApiId = 2;
    c.nombre = nombre;
    c.valor = valor;
    return c;
}

using FaultsTest = SqliteTest;

TEST_F(FaultsTest, LockedFileFailsTheWriteAndLosesNothingCommitted) {
    // The argument is the busy timeout in milliseconds, kept short so that the test does not wait
    // long for the lock.
    auto object = makeDb(100);
    wait(object->configuracionesDao().save(setting("SYNC_VENTAS", "S")));

    RawSqlite holder(dbPath());
    // In WAL mode this keeps other writers out but not readers, which is why getList below still
    // answers. The uncommitted OTRO row must not show there.
    holder.run("BEGIN EXCLUSIVE");
    holder.run("INSERT INTO configuraciones_table (empresa_api_id, sucursal_api_id, nombre, valor) "
               "VALUES (9, 9, 'OTRO', 'X')");

    QElapsedTimer waited;
    waited.start();
    const SqliteError error = errorOf(object->configuracionesDao().masiveSave({setting("A", "1"), setting("B", "2")}));
    // The bound is a little under the timeout of 100 to allow for coarse timers.
    EXPECT_GE(waited.elapsed(), 90); // it waited for the busy timeout first
    EXPECT_EQ(error.kind(), SqliteErrorKind::busy);
    EXPECT_EQ(error.text(), "La base de datos local está bloqueada por otra conexión y no respondió a tiempo; no se "
                            "guardó este cambio, inténtalo de nuevo. (escribir: database is locked)");
    // Readers still see what was committed (WAL lets them read beside the writer).
    const auto rows = wait(object->configuracionesDao().getList());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().nombre, "SYNC_VENTAS");

    holder.run("COMMIT");
    // The same object works again once the lock is gone.
    EXPECT_EQ(wait(object->configuracionesDao().masiveSave({setting("A", "1"), setting("B", "2")})), 2);
    // SYNC_VENTAS, the holder's OTRO, and A and B from the repeated save make 4.
    EXPECT_EQ(wait(object->configuracionesDao().getList()).size(), 4u);
}

TEST_F(FaultsTest, BatchMeetingALockKeepsEarlierBatches) {
    auto object = makeDb(100);
    Venta venta;
    venta.noOrden = "O1";
    wait(object->ventasDao().syncFromApi({venta}, 1, 2));
    RawSqlite holder(dbPath());
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first
    // statement, and the sync would go through.
    holder.run("BEGIN IMMEDIATE");
    venta.noOrden = "O2";
    EXPECT_EQ(errorOf(object->ventasDao().syncFromApi({venta}, 1, 2)).kind(), SqliteErrorKind::busy);
    holder.run("ROLLBACK");
    EXPECT_TRUE(wait(object->ventasDao().getByNoOrden("O1")));
    EXPECT_FALSE(wait(object->ventasDao().getByNoOrden("O2")));
}

TEST_F(FaultsTest, FolderThatCannotBeMadeFailsEveryStatementOfThatObject) {
    // A file where the folder "CorvaneErp" should be: no folder can be made there, not even by root.
    QFile blocker(m_dir.path() + "/CorvaneErp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto object = makeDb();
    const SqliteError first = errorOf(object->configuracionesDao().getList());
    EXPECT_EQ(first.kind(), SqliteErrorKind::cannotOpen);
    EXPECT_EQ(first.text(), "No se pudo crear la carpeta de la base de datos local: " + dbDir());
    const SqliteError again = errorOf(object->customSelect("SELECT 1;"));
    // The second statement gives the text of the first: the object keeps the outcome of its one
    // attempt to open.
    EXPECT_EQ(again.text(), first.text());

    ASSERT_TRUE(QFile::remove(m_dir.path() + "/CorvaneErp"));
    // The obstacle is gone, yet this object still fails, so callers need a new object to recover.
    EXPECT_EQ(errorOf(object->customSelect("SELECT 1;")).kind(), SqliteErrorKind::cannotOpen);
    // A new object tries again.
    auto fresh = makeDb();
    EXPECT_EQ(wait(fresh->customSelect("SELECT 1;")).size(), 1);
}

TEST_F(FaultsTest, ReadOnlyFolderGivesAClearErrorAtTheFirstStatement) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QDir().mkpath(dbDir());
    // Read and enter without write: SQLite cannot create its file in the folder. The folder has to
    // be made first, while that is still allowed.
    QFile::setPermissions(dbDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const SqliteError error = errorOf(makeDb()->customSelect("SELECT 1;"));
    EXPECT_EQ(error.kind(), SqliteErrorKind::cannotOpen);
    EXPECT_TRUE(error.text().startsWith("No se pudo abrir la base de datos local " + dbPath()))
        << error.text().toStdString();
    // Write permission has to come back before the next object can create the file.
    QFile::setPermissions(dbDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(wait(makeDb()->customSelect("SELECT 1;")).size(), 1);
}

TEST_F(FaultsTest, FileThatIsNotADatabaseGivesAClearError) {
    QDir().mkpath(dbDir());
    QFile garbage(dbPath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // SQLite reads the header only when it first needs the file, so opening these 4096 bytes
    // succeeds and the error comes from a later step.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    const SqliteError error = errorOf(makeDb()->customSelect("SELECT 1;"));
    EXPECT_TRUE(error.text().startsWith("El archivo de la base de datos local está dañado o no es una base de datos"))
        << error.text().toStdString();
    EXPECT_TRUE(error.detail().contains("not a database")) << error.detail().toStdString();
}

TEST_F(FaultsTest, StatementsRunOneAtATimeInOrderOffTheEventLoop) {
    db();
    std::mutex mutex;
    QStringList order;
    // Each job adds one on entry and takes it off on exit. fetch_add returns the value before the
    // addition, so anything but 0 means another job is still inside.
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    auto job = [&](const QString &name, int sleepMs) {
        // The name and the sleep are copied because the parameters of job end before the worker
        // runs the lambda. The rest are references to locals, which stay alive because all three
        // jobs are awaited below.
        return [&, name, sleepMs](SqlSession &) {
            if (running.fetch_add(1) != 0)
                overlap.fetch_add(1);
            EXPECT_NE(QThread::currentThread(), qApp->thread());
            QThread::msleep(static_cast<unsigned long>(sleepMs));
            {
                std::lock_guard lock(mutex);
                order << name;
            }
            running.fetch_sub(1);
        };
    };
    // A plain int is enough, since the timer fires on the thread of the event loop that also reads
    // it.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    auto a = db().run(job("a", 150));
    auto b = db().run(job("b", 10));
    auto c = db().run(job("c", 10));
    // Awaiting in reverse shows that the order a, b, c comes from the queue and not from the
    // caller.
    await(std::move(c));
    await(std::move(b));
    await(std::move(a));
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));
    EXPECT_EQ(overlap.load(), 0);
    // The event loop kept turning while the worker slept.
    EXPECT_GE(ticks, 10);
}

TEST_F(FaultsTest, ObjectDestroyedWithStatementsQueuedRunsThemFirst) {
    auto object = makeDb();
    auto pending = object->configuracionesDao().save(setting("A", "1"));
    object.reset(); // the queued save still runs before the connection closes
    // The result can still be collected after the object is gone.
    EXPECT_TRUE(await(std::move(pending)).has_value());
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.value("SELECT count(*) FROM configuraciones_table"), "1");
}

} // namespace
} // namespace corvane::test

#include "state/articles/article_state_fixture.h"
#include "state/export/xlsx_read_back.h"

#include "core/async/clock.h"
#include "core/notifications/app_notifications_service.h"
#include "core/notifications/dbus_toast_notifier_nix.h"
#include "core/power/dbus_keep_awake_nix.h"
#include "state/erp_service.h"
#include "state/export_job.h"
#include "support/private_dbus_nix.h"

#include <QDir>

namespace corvane::test {
namespace {

constexpr int kPatientCallMs = 120000; // the stand-ins answer on this busy process's event loop

// The values are chosen to be recognised in the workbook: product(2) has the uuid "art-00002"
// (zero-padded to five digits), an available quantity of 3.0 + 2 = 5.0, and details that look like
// a formula, to show they are written as text.
Json product(int n) {
    return Json{{"uuid", QStringLiteral("art-%1").arg(n, 5, 10, QLatin1Char('0')).toStdString()},
                {"sku", QStringLiteral("SKU-%1").arg(n).toStdString()},
                {"description", QStringLiteral("Artículo %1").arg(n).toStdString()},
                {"details", "=1+1"},
                {"type", 1},
                {"available", 3.0 + n},
                {"weight", 0.25},
                {"prices", Json::object()}};
}

// A notice as "title|body".
QStringList notices(const RecordingNotificationServer &server) {
    QStringList out;
    for (const auto &n : server.notices)
        out.append(n.summary + QLatin1Char('|') + n.body);
    return out;
}

// Takes the answer by value so the coroutine frame owns it, and finishes without waiting, like a
// dialog answered at once; nullopt stands for closing it without a place.
QCoro::Task<std::optional<QString>> answerSaveAs(std::optional<QString> answer) {
    co_return answer;
}

// The export job against the loopback ERP on SQLite, its toasts and its keep-awake on a
// private session bus with recording stand-ins.
class ExportJobTest : public ArticleStateTest {
protected:
    StoreKind storeKind() const override { return StoreKind::sqlite; }

    // A fatal failure or skip in the base SetUp doesn't stop this function by itself, hence the
    // check before going on. The test notifier is set before init() so that the service starts on
    // the private bus. The log history is cleared last, which leaves only the test's own entries
    // to be searched.
    void SetUp() override {
        ArticleStateTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Skipping returns from here with no job made, which is why TearDown tests the pointer
        // before using it.
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not available";
        ASSERT_TRUE(m_bus.serve(&toasts));
        ASSERT_TRUE(m_bus.serve(&saver));
        AppNotificationsService::setNotifierForTests(
            std::make_unique<DbusToastNotifier>(m_bus.address(), kPatientCallMs));
        await(AppNotificationsService::init());
        ASSERT_TRUE(AppNotificationsService::isInitialised());
        m_keepAwake = std::make_unique<DbusKeepAwake>(m_bus.address(), kPatientCallMs);
        ASSERT_NE(context().erp().current(), nullptr);
        job = std::make_unique<ExportJob>(context().erp(), stores(), context().ui(), *m_keepAwake);
        // In the background the job writes straight to the downloads directory; the save-as case
        // turns this off to get the prompt.
        job->setInBackground(true);
        job->setDownloadsDir(m_dir.file(QStringLiteral("Descargas")));
        setProducts(4);
        AppLogger::instance().clearHistory();
    }
    // The order matters: a job still running is cancelled and awaited first, then destroyed before
    // the keep-awake it was given by reference. The clock is put back because a test may have
    // installed a lambda that refers to its own local variables, gone by now.
    void TearDown() override {
        if (job) {
            job->cancel();
            await(job->idle());
        }
        job.reset();
        m_keepAwake.reset();
        AppNotificationsService::setNotifierForTests(nullptr);
        Clock::setForTests({});
        ArticleStateTest::TearDown();
    }

    // Only art-00002 gets images, two of them; the other articles have no entry, so one catalogue
    // covers both cases.
    void setProducts(int count) {
        erp.fixture().products = Json::array();
        for (int n = 1; n <= count; ++n)
            erp.fixture().products.push_back(product(n));
        erp.fixture().images = Json::object();
        erp.fixture().images["art-00002"] = Json::array(
            {Json{{"url", "https://img.example.com/2-a.png"}}, Json{{"url", "https://img.example.com/2-b.png"}}});
    }
    // The catalogue pages by offset, through `fail` first when it is given.
    void pageCatalogue(std::function<void(qint64 offset)> fail) {
        // The handler outlives this call, so it keeps its own copy of `fail`. The offset arrives
        // as a string and the page size as a number, 25 when not given. With 250 products, offset
        // 225 gives the last 25 and offset 250 an empty page.
        erp.onField(QStringLiteral("productList"), [this, fail](const GraphCall &call) {
            const qint64 offset = QString::fromStdString(call.variables.value("offset", std::string("0"))).toLongLong();
            const qint64 items = call.variables.value("items", 25);
            // `fail` makes a page fail by throwing; when it returns normally the page is served.
            if (fail)
                fail(offset);
            Json out = Json::array();
            const Json &all = erp.fixture().products;
            for (qint64 i = offset; i < qint64(all.size()) && i < offset + items; ++i)
                out.push_back(all[size_t(i)]);
            return out;
        });
    }

    // start() comes back before the export has ended, so results may be read only after idle()
    // completes.
    void runJob() {
        job->start();
        await(job->idle());
    }
    QStringList statuses() const { return m_statuses; }
    // The state also changes without a new status text, so equal neighbours are recorded once.
    // Call it before the job starts, or the first statuses are missed.
    void recordStatuses() {
        QObject::connect(job.get(), &ExportJob::stateChanged, job.get(), [this] {
            if (m_statuses.isEmpty() || m_statuses.last() != job->state().status)
                m_statuses.append(job->state().status);
        });
    }
    // Gives an empty string when the directory is missing or holds no file, which is how the tests
    // see that nothing was written.
    QString exported() const {
        const QStringList files = QDir(m_dir.file(QStringLiteral("Descargas"))).entryList(QDir::Files);
        return files.isEmpty() ? QString() : m_dir.file(QStringLiteral("Descargas/") + files.constFirst());
    }
    // The keep-awake was held once and given back.
    void expectAwakeHeldAndReleased() {
        // Exactly one Inhibit and one UnInhibit are expected since the calls were last cleared, so
        // a test that loops must clear them for each run. The assertion also protects the indexing
        // below.
        ASSERT_EQ(saver.calls.size(), 2) << saver.calls.join(", ").toStdString();
        EXPECT_TRUE(saver.calls[0].startsWith("Inhibit:Corvane Local:Exportando artículos a Excel="));
        EXPECT_TRUE(saver.calls[1].startsWith("UnInhibit:"));
        EXPECT_TRUE(saver.held.isEmpty());
        EXPECT_FALSE(m_keepAwake->isHeld());
    }

    PrivateBus m_bus;
    RecordingNotificationServer toasts;
    RecordingScreenSaver saver;
    std::unique_ptr<DbusKeepAwake> m_keepAwake;
    std::unique_ptr<ExportJob> job;
    QStringList m_statuses;
};

// Four articles: the toasts of 35, 50, 80 and 95 per cent between the indeterminate one and
// the completion; the workbook holds the four rows with their images; the display was kept
// awake and released. A second export within 10 minutes writes the kept rows without asking
// the ERP; at 10 minutes a full export runs again.
TEST_F(ExportJobTest, FullRunThenCacheThenFullAgain) {
    const QDateTime t0(QDate(2025, 3, 7), QTime(9, 15, 2));
    QDateTime now = t0;
    // The lambda refers to `now`, so assigning to it later moves the job's clock without
    // installing a new one.
    Clock::setForTests([&now] { return now; });
    recordStatuses();
    runJob();

    const QString path = m_dir.file(QStringLiteral("Descargas/articulos_velnor_20250307_091502.xlsx"));
    const QString done = QStringLiteral("El archivo se guardó correctamente en: ") + path + QLatin1Char('.');
    EXPECT_EQ(job->state().status, "Exportación completada");
    EXPECT_FALSE(ExportJob::endIsFailure(job->state().status));
    EXPECT_DOUBLE_EQ(job->state().progress, 1.0);
    EXPECT_FALSE(job->state().isRunning);
    EXPECT_EQ(notices(toasts),
              (QStringList{"Exportando artículos a Excel|Preparando exportación...",
                           "Exportando artículos a Excel|Progreso: 35%", "Exportando artículos a Excel|Progreso: 50%",
                           "Exportando artículos a Excel|Progreso: 80%", "Exportando artículos a Excel|Progreso: 95%",
                           "Exportación completada|" + done}));
    for (const auto &n : toasts.notices)
        EXPECT_EQ(n.replacesId == 0, &n == &toasts.notices.front()); // one toast, replaced each time
    // Index 3 is the 80 per cent toast, after the indeterminate one, 35 and 50; the percentage
    // must also travel as the "value" hint, not just in the text.
    EXPECT_EQ(toasts.notices[3].hints.value("value").toInt(), 80);
    EXPECT_EQ(
        statuses(),
        (QStringList{"Iniciando exportación de artículos...", "Obteniendo artículos .",
                     "Artículos obtenidos: 4. Procesando datos...", "Obteniendo imágenes del artículo art-00001...",
                     "Obteniendo imágenes del artículo art-00002...", "Obteniendo imágenes del artículo art-00003...",
                     "Obteniendo imágenes del artículo art-00004...", "Finalizando generación del archivo...",
                     "Exportación completada"}));
    expectAwakeHeldAndReleased();
    ASSERT_TRUE(job->state().hasCache());
    EXPECT_EQ(job->state().cachedArts->size(), 4u);

    QString error;
    const std::optional<XlsxReadBack> book = XlsxReadBack::read(path, &error);
    // A workbook that can't be read fails the test here but doesn't end it, so the cache steps
    // below still run.
    EXPECT_TRUE(book.has_value()) << error.toStdString();
    if (book) {
        // Five rows are the header and four articles, so row 2 is art-00002: its quantity is 5.0,
        // column 13 holds its second image, and type "s" shows that "=1+1" was stored as a string
        // and not as a formula.
        ASSERT_EQ(book->rows.size(), 5u) << error.toStdString();
        EXPECT_EQ(book->text(2, 0), "art-00002");
        EXPECT_EQ(book->text(2, 3), "=1+1");
        EXPECT_EQ(book->type(2, 3), "s");
        EXPECT_EQ(book->value(2, 4).get<double>(), 5.0);
        EXPECT_EQ(book->text(2, 13), "https://img.example.com/2-b.png");
        EXPECT_EQ(book->text(2, 17), "N");
    }

    // 9 minutes later: the kept rows, no ERP request.
    erp.clearCalls();
    toasts.notices.clear();
    now = t0.addSecs(9 * 60);
    runJob();
    // The cached run has its own final status and shows no percentages, but it still writes a new
    // file, named after the later time: 09:15:02 plus 9 minutes gives 092402.
    EXPECT_EQ(job->state().status, "Exportación completada (caché)");
    EXPECT_TRUE(erp.graphCalls().isEmpty());
    const QString cachedPath = m_dir.file(QStringLiteral("Descargas/articulos_velnor_20250307_092402.xlsx"));
    const QString cachedDone =
        QStringLiteral("El archivo se guardó correctamente en: ") + cachedPath + QLatin1Char('.');
    EXPECT_EQ(job->state().lastFilePath, cachedDone);
    EXPECT_EQ(notices(toasts), (QStringList{"Exportando artículos a Excel|Preparando exportación...",
                                            "Exportación completada|" + cachedDone}));

    // 10 minutes after that cached export: a full run again.
    now = t0.addSecs(19 * 60);
    runJob();
    EXPECT_EQ(job->state().status, "Exportación completada");
    // The call list was cleared before the cached run, which added nothing to it, so any
    // productList call found here belongs to this third run.
    EXPECT_FALSE(erp.callsTo(QStringLiteral("productList")).isEmpty());
    // Three runs with two calls each: the cached export holds the display awake and releases it
    // too.
    EXPECT_EQ(saver.calls.size(), 6);
    EXPECT_TRUE(saver.held.isEmpty());
}

// The ERP failing from the first page: the export fails with its text; nothing is written and
// nothing is kept; the display is released.
TEST_F(ExportJobTest, FirstPageFailingIsAFailure) {
    erp.addFault(QStringLiteral("productList"), ErpFault::http(500, R"({"message":"Servidor caído"})"));
    runJob();
    const QString status = job->state().status;
    EXPECT_TRUE(status.startsWith("Falló: ")) << status.toStdString();
    EXPECT_NE(status, "Exportación completada");
    EXPECT_FALSE(job->state().hasCache());
    EXPECT_TRUE(exported().isEmpty());
    const QStringList shown = notices(toasts);
    // Just the indeterminate toast and the error: no percentage is announced when the first page
    // fails.
    ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
    // The toast and the log carry the error text without the "Falló: " prefix, which is the seven
    // characters skipped by mid(7) below.
    EXPECT_EQ(shown[1], "Error en exportación|" + status.mid(QStringLiteral("Falló: ").size()));
    EXPECT_TRUE(logMessages().contains("Error al obtener articulos: " + status.mid(7)));
    expectAwakeHeldAndReleased();
    EXPECT_TRUE(ExportJob::endIsFailure(status));
}

// A later page failing is asked again; once it answers, the export goes on to its end. While it
// keeps failing, "Detener proceso" ends the job as cancelled.
TEST_F(ExportJobTest, LaterPageFailingIsRetriedOrCancelled) {
    setProducts(250);
    // The recovering run must come first: it leaves the 250 kept rows that the cancelled run is
    // then checked not to have lost.
    for (const bool recovers : {true, false}) {
        SCOPED_TRACE(recovers ? "recovers" : "cancelled");
        toasts.notices.clear();
        saver.calls.clear();
        int failures = 0;
        // Only the page at offset 200 fails. In the recovering run it throws twice and the third
        // request is served, leaving `failures` at 2. In the other run it throws every time, and
        // the fourth failure cancels the job before throwing; a count that stays at 4 shows that
        // no further retry was made.
        pageCatalogue([&](qint64 offset) {
            if (offset != 200)
                return;
            if (recovers && failures == 2)
                return;
            if (++failures == 4)
                job->cancel();
            throw GraphFieldError(QStringLiteral("Tiempo agotado"));
        });
        runJob();
        if (recovers) {
            EXPECT_EQ(failures, 2);
            EXPECT_EQ(job->state().status, "Exportación completada");
            EXPECT_EQ(job->state().cachedArts->size(), 250u);
        } else {
            EXPECT_EQ(failures, 4);
            EXPECT_EQ(job->state().status, "Cancelado por el usuario");
            EXPECT_EQ(notices(toasts).last(),
                      "Exportación cancelada|Cancelaste la operación de exportación de artículos.");
            EXPECT_EQ(job->state().cachedArts->size(), 250u); // the earlier export's rows stay
        }
        expectAwakeHeldAndReleased();
        job.get()->setDownloadsDir(m_dir.file(QStringLiteral("Descargas2")));
        // Without the jump of a day, the second pass would finish from the rows just kept and
        // never ask for the failing page.
        Clock::setForTests([] { return QDateTime::currentDateTime().addDays(1); }); // no cache reuse
    }
}

// Cancelling at once (before the job has made its token), while images are read, and closing the
// save-as dialog without a place all end as cancellations: no file, no cache, the display
// released.
TEST_F(ExportJobTest, CancelDuringImagesAndInTheSaveAsDialog) {
    struct Case {
        const char *name;
        bool dialog;
        bool atOnce = false;
    };
    for (const Case &c : {Case{"at once", false, true}, Case{"images", false}, Case{"save-as dialog", true}}) {
        SCOPED_TRACE(c.name);
        toasts.notices.clear();
        saver.calls.clear();
        erp.clearCalls();
        // In the "images" case the first image request cancels the job from inside the ERP's
        // answer, so the cancellation arrives while that request is still open. The other cases
        // just get no images.
        erp.onField(QStringLiteral("listImages"), [this, c](const GraphCall &) {
            if (!c.dialog && !c.atOnce)
                job->cancel();
            return Json::array();
        });
        job->setInBackground(c.dialog ? false : true);
        job->setSaveAsPrompt([](QString) { return answerSaveAs(std::nullopt); });
        // Nothing is awaited between start() and cancel(), so the cancellation must hold although
        // the job has hardly begun; the absence of any productList call proves it stopped before
        // reaching the ERP.
        if (c.atOnce) {
            job->start();
            job->cancel();
            await(job->idle());
            EXPECT_TRUE(erp.callsTo(QStringLiteral("productList")).isEmpty());
        } else {
            runJob();
        }
        EXPECT_EQ(job->state().status, "Cancelado por el usuario");
        EXPECT_EQ(notices(toasts).last(), "Exportación cancelada|Cancelaste la operación de exportación de artículos.");
        // No case in this loop completes an export, so the same job object must stay without kept
        // rows throughout.
        EXPECT_FALSE(job->state().hasCache());
        EXPECT_TRUE(exported().isEmpty());
        EXPECT_EQ(context().ui().blockApp(), std::make_pair(false, false));
        // A cancellation counts as a failed end here, just like a status that begins with "Falló:
        // ".
        EXPECT_TRUE(ExportJob::endIsFailure(job->state().status));
        expectAwakeHeldAndReleased();
    }
}

// A second start while a job is held changes nothing.
TEST_F(ExportJobTest, StartWhileRunningIsIgnored) {
    job->start();
    job->start();
    await(job->idle());
    EXPECT_EQ(job->state().status, "Exportación completada");
    EXPECT_TRUE(logMessages().contains("Export ya está corriendo, se ignora start()"));
    // One image request for each of the four articles, and a single inhibit pair below, show that
    // only one export ran.
    EXPECT_EQ(erp.callsTo(QStringLiteral("listImages")).size(), 4);
    expectAwakeHeldAndReleased();
}

} // namespace
} // namespace corvane::test

#include "state/export/xlsx_read_back.h"

#include "core/async/clock.h"
#include "core/log/app_logger.h"
#include "state/export_workbook.h"
#include "state/ui_state.h"
#include "support/await_task.h"
#include "support/scoped_preferences.h"
#include "support/temp_dir.h"
#include "sync/job/cancellation_token.h"
#include "sync/job/cancelled_sync_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Everything that must differ between rows is derived from clave: "A-1" with 3 images gives the
// SKU "SKU-A-1" and image names ending in A-1-1.png to A-1-3.png. Images count from 1, and 0
// leaves the list empty. The three numbers are exact in binary, so they survive a round trip
// unchanged.
ExportRow makeRow(const QString &clave, int images) {
    ExportRow r;
    r.clave = clave;
    r.sku = QStringLiteral("SKU-") + clave;
    r.nombre = QStringLiteral("Café de olla ") + clave;
    r.descripcion = QStringLiteral("Molido, tueste medio");
    r.existencia = 12.5;
    r.precio = 92.5;
    r.peso = 0.5;
    std::vector<Imagen> list;
    for (int i = 1; i <= images; ++i) {
        Imagen img;
        img.urlImagen = QStringLiteral("https://img.example.com/%1-%2.png").arg(clave).arg(i);
        list.push_back(img);
    }
    r.setImagenes(list);
    return r;
}

// Stands in for the dialog: it notes the suggested name and whether the window is blocked at that
// moment, then returns the prepared answer. The answer and the name are taken by value so they
// live in the coroutine's frame; the objects behind the pointers must outlive the task.
QCoro::Task<std::optional<QString>> answerSaveAs(std::optional<QString> answer, QString name, QStringList *asked,
                                                 UiState *ui, QList<bool> *blockedWhileAsked) {
    asked->append(name);
    blockedWhileAsked->append(ui->blockApp().first);
    co_return answer;
}

class ExportWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLogger::instance().setConsoleEnabled(false);
        AppLogger::instance().clearHistory();
        // File names carry this time as a stamp, 9:15:02 becoming 091502, so the tests can spell
        // out whole paths.
        Clock::setForTests([] { return QDateTime(QDate(2025, 3, 7), QTime(9, 15, 2)); });
        // A fresh token for each test, since one of them cancels it. Its text comes back as the
        // reason of the cancellation exception.
        m_token = std::make_shared<CancellationToken>(QStringLiteral("Tarea cancelada"));
    }
    // Replaces the fixed clock with an empty function, so the lambda from SetUp is not left in
    // place for later tests.
    void TearDown() override { Clock::setForTests({}); }

    // The callbacks write into the fixture, so progress gathers the reports of all exports in one
    // test until it is cleared. saveAs is not set here: a test that passes background as false
    // must add it.
    ExportWorkbook::Request request(std::vector<ExportRow> rows, bool background) {
        ExportWorkbook::Request r;
        r.rows = std::make_shared<const std::vector<ExportRow>>(std::move(rows));
        r.token = m_token;
        r.inBackground = [background] { return background; };
        r.progress = [this](double share, const QString &status) { progress.append({share, status}); };
        r.ui = &ui;
        r.downloadsDir = m_dir.file(QStringLiteral("Descargas"));
        return r;
    }

    // A failed read is recorded with its reason and yields a book without rows. Callers therefore
    // check the row count before they index into cells.
    XlsxReadBack readBack(const QString &path) {
        QString error;
        const std::optional<XlsxReadBack> book = XlsxReadBack::read(path, &error);
        EXPECT_TRUE(book.has_value()) << error.toStdString();
        return book.value_or(XlsxReadBack{});
    }

    ScopedPreferences m_prefs;
    TempDir m_dir;
    UiState ui;
    std::shared_ptr<CancellationToken> m_token;
    QList<std::pair<double, QString>> progress;
};

// The workbook as an independent reader sees it: one sheet "Hoja1", the 18 headers, texts as
// texts (a formula-like name too), stock, price and weight as numbers, the image columns.
TEST_F(ExportWorkbookTest, BackgroundExportWritesTheSheetIntoDownloads) {
    ExportRow formula = makeRow(QStringLiteral("A-1"), 3);
    formula.nombre = QStringLiteral("=1+1");
    // The literal is split because a hex escape takes every hex digit that follows: "\x01c" in one
    // piece would swallow the "c" of "control".
    formula.descripcion = QStringLiteral("@SUM(A1)\tcon\x01"
                                         "control");
    ExportRow bare; // no texts, no numbers, no images
    const std::vector<ExportRow> rows{formula, makeRow(QStringLiteral("B-2"), 7), bare,
                                      makeRow(QStringLiteral("C-3"), 5)};

    const ExportWorkbook::Result result = await(ExportWorkbook::generate(request(rows, true)));

    const QString path = m_dir.file(QStringLiteral("Descargas/articulos_velnor_20250307_091502.xlsx"));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message, QStringLiteral("El archivo se guardó correctamente en: ") + path + QLatin1Char('.'));
    // The full listing is compared, so a leftover temporary file beside the workbook would fail
    // the test too.
    EXPECT_EQ(QDir(m_dir.file(QStringLiteral("Descargas"))).entryList(QDir::Files),
              QStringList{"articulos_velnor_20250307_091502.xlsx"});
    EXPECT_EQ(progress, (QList<std::pair<double, QString>>{{0.95, "Finalizando generación del archivo..."}}));
    EXPECT_EQ(ui.blockApp(), std::make_pair(false, false));

    const XlsxReadBack book = readBack(path);
    EXPECT_EQ(book.sheets, Json::array({"Hoja1"}));
    EXPECT_EQ(book.active, "Hoja1");
    // The header plus four articles. This must stop the test on a mismatch, because the checks
    // below index rows up to 4.
    ASSERT_EQ(book.rows.size(), 5u);
    QStringList headers;
    for (size_t c = 0; c < book.rows[0].size(); ++c) {
        EXPECT_EQ(book.type(0, c), "s");
        headers.append(book.text(0, c));
    }
    EXPECT_EQ(headers, ExportWorkbook::kHeaders);

    // The formula-like texts stay texts; the control character is dropped.
    EXPECT_EQ(book.type(1, 2), "s");
    EXPECT_EQ(book.text(1, 2), "=1+1");
    EXPECT_EQ(book.text(1, 3), "@SUM(A1)\tconcontrol");
    EXPECT_EQ(book.text(1, 0), "A-1");
    EXPECT_EQ(book.text(1, 1), "SKU-A-1");
    for (const auto &[col, number] : {std::pair<size_t, double>{4, 12.5}, {5, 92.5}, {7, 0.5}}) {
        EXPECT_EQ(book.type(1, col), "n");
        EXPECT_DOUBLE_EQ(book.value(1, col).get<double>(), number);
    }
    // Columns for which makeRow supplies nothing: they must be truly empty cells, not zeros or
    // empty strings.
    for (size_t col : {6u, 8u, 9u, 10u, 11u})
        EXPECT_TRUE(book.value(1, col).is_null()) << col;

    // Images: three of five and "N"; the first five of seven and "S"; none and "N"; five and "S".
    const auto images = [&](size_t row) {
        // Columns 12 to 16 hold up to five image addresses and column 17 the flag. text() turns an
        // empty cell into an empty string, so unused places show up as "".
        QStringList out;
        for (size_t c = 12; c <= 17; ++c)
            out.append(book.text(row, c));
        return out;
    };
    EXPECT_EQ(images(1), (QStringList{"https://img.example.com/A-1-1.png", "https://img.example.com/A-1-2.png",
                                      "https://img.example.com/A-1-3.png", "", "", "N"}));
    EXPECT_EQ(images(2), (QStringList{"https://img.example.com/B-2-1.png", "https://img.example.com/B-2-2.png",
                                      "https://img.example.com/B-2-3.png", "https://img.example.com/B-2-4.png",
                                      "https://img.example.com/B-2-5.png", "S"}));
    EXPECT_EQ(images(3), (QStringList{"", "", "", "", "", "N"}));
    // The boundary of the flag: exactly five images already give "S", while three give "N".
    EXPECT_EQ(images(4).last(), "S");

    // The bare article: empty texts, zeros.
    for (size_t col : {0u, 1u, 2u, 3u})
        EXPECT_TRUE(book.value(3, col).is_null()) << col;
    for (size_t col : {4u, 5u, 7u}) {
        // The reader reports "n" for an empty cell as well, so the type alone proves nothing; the
        // value has to be compared with zero too.
        EXPECT_EQ(book.type(3, col), "n");
        EXPECT_EQ(book.value(3, col).get<double>(), 0.0);
    }
}

// An empty list gives the header row only; a second export in the same second replaces the file.
TEST_F(ExportWorkbookTest, EmptyListAndSameSecondReplaces) {
    ASSERT_TRUE(await(ExportWorkbook::generate(request({makeRow(QStringLiteral("X"), 0)}, true))).ok);
    // Same clock, hence the same path as the export before. The single row read back below can
    // only come from this second export, as the first one had a header and an article.
    const ExportWorkbook::Result result = await(ExportWorkbook::generate(request({}, true)));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(QDir(m_dir.file(QStringLiteral("Descargas"))).entryList(QDir::Files).size(), 1);
    const XlsxReadBack book = readBack(m_dir.file(QStringLiteral("Descargas/articulos_velnor_20250307_091502.xlsx")));
    EXPECT_EQ(book.rows.size(), 1u);
}

// The save-as dialog: the window is blocked while it is open; a chosen path gets the file and
// is the message; closing it without a place is a cancellation and writes nothing.
TEST_F(ExportWorkbookTest, SaveAsDialog) {
    QStringList asked;
    QList<bool> blocked;
    const QString chosen = m_dir.file(QStringLiteral("elegido/mi libro.xlsx"));
    struct Case {
        std::optional<QString> answer;
        bool cancelled;
    };
    // A missing answer and an empty path must both count as closing the dialog without a choice.
    for (const Case &c : {Case{chosen, false}, Case{std::nullopt, true}, Case{QString(), true}}) {
        ExportWorkbook::Request r = request({makeRow(QStringLiteral("A"), 1)}, false);
        // A plain lambda that calls a separate coroutine: the coroutine copies its arguments, so
        // it does not depend on the lambda's captures staying alive.
        r.saveAs = [&asked, &blocked, this, answer = c.answer](QString name) {
            return answerSaveAs(answer, std::move(name), &asked, &ui, &blocked);
        };
        bool threw = false;
        ExportWorkbook::Result result;
        try {
            result = await(ExportWorkbook::generate(r));
        } catch (const CancelledSyncException &e) {
            threw = true;
            // The token was never cancelled here, yet the exception carries the token's text.
            EXPECT_EQ(e.reason(), "Tarea cancelada");
        }
        EXPECT_EQ(threw, c.cancelled);
        if (!c.cancelled) {
            EXPECT_TRUE(result.ok);
            EXPECT_EQ(result.message, chosen);
            EXPECT_TRUE(QFileInfo(chosen).size() > 0);
        }
        // Checked after the exception as well: the block must be lifted on both ways out.
        EXPECT_EQ(ui.blockApp(), std::make_pair(false, false));
    }
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("articulos_velnor_20250307_091502.xlsx")));
    EXPECT_EQ(blocked, (QList<bool>{true, true, true}));
    // With a dialog, the downloads folder must not even be created.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("Descargas"))));
}

// A place that cannot be written is a failure with its text, logged; a cancelled token is
// passed on before anything is written.
TEST_F(ExportWorkbookTest, FailureAndCancellation) {
    QFile blocker(m_dir.file(QStringLiteral("Descargas")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const ExportWorkbook::Result failed = await(ExportWorkbook::generate(request({makeRow("A", 0)}, true)));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QStringLiteral("Exception: No se pudo crear la carpeta: ") + blocker.fileName());
    QStringList errors;
    // SetUp cleared the history, so the errors found here belong to this test.
    for (const LogEntry &e : AppLogger::instance().history())
        if (e.level == LogLevel::error)
            errors.append(e.message);
    EXPECT_EQ(errors, QStringList{"Error al generar archivo excel: " + failed.message});

    // Drops whatever the failed export reported, so the final check speaks only of the cancelled
    // one.
    progress.clear();
    m_token->cancel();
    // The blocking file is still there. An export that got as far as creating the folder would
    // return a failed result, as above, instead of throwing.
    EXPECT_THROW(await(ExportWorkbook::generate(request({makeRow("A", 0)}, true))), CancelledSyncException);
    EXPECT_TRUE(progress.isEmpty());
}

} // namespace
} // namespace corvane::test

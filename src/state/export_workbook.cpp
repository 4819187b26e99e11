/*
 * Turns the article rows into an .xlsx file and puts it where it is wanted. generate drives the
 * steps: write fills a file inside a temporary folder, then placeFile copies it to the downloads
 * folder or to the path picked in the dialog. Workbook owns the libxlsxwriter handle and turns a
 * failed cell write into an exception, which generate catches and hands back as a failed Result. A
 * cancellation leaves generate as an exception instead. The temporary folder goes away when the
 * try block of generate ends, so the copy has to be made inside that block.
 */
#include "state/export_workbook.h"

#include "core/async/clock.h"
#include "core/log/app_logger.h"
#include "state/ui_state.h"
#include "sync/job/cancellation_token.h"
#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/exception_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <xlsxwriter.h>

#include <stdexcept>

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("ExportWorkbook");
// Rows written between two turns of the event loop, so the window stays live and a cancel lands.
constexpr int kRowsPerTurn = 500;
// The longest text a cell holds.
constexpr int kMaxCellText = 32767;

// The text as a cell can hold it: characters that XML cannot carry are dropped and the text is
// cut at the cell's limit.
QByteArray cellText(const QString &text) {
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Below 0x20, XML 1.0 permits only tab, line feed and carriage return; a text "a", 0x01,
        // "b" becomes "ab".
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        clean.append(c);
    }
    // The limit is applied after the dropping, so dropped characters use up no room. libxlsxwriter
    // answers a longer string with an error, which check would turn into a failed export.
    if (clean.size() > kMaxCellText)
        clean.truncate(kMaxCellText);
    return clean.toUtf8();
}

// Owns one libxlsxwriter workbook with its single sheet. Rows must be written from the top down:
// in constant-memory mode the library flushes a row once a later one begins, and nothing can be
// added to it afterwards. close comes once, after the last row, and nothing may be written after
// it.
class Workbook {
public:
    explicit Workbook(const QString &path, const QString &tmpDir)
        : m_tmp(tmpDir.toUtf8()) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // The option is a bare pointer, so the bytes live in a member and not in a temporary that
        // would be gone by the next statement.
        options.tmpdir = m_tmp.data();
        // Zip64 lifts the 4 GB limit of the classic zip format.
        options.use_zip64 = LXW_TRUE;
        const QByteArray file = QFile::encodeName(path);
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book)
            throw std::runtime_error("Error al generar el archivo Excel.");
        m_sheet = workbook_add_worksheet(m_book, ExportWorkbook::kSheetName.toUtf8().constData());
        // The destructor does not run for an object whose constructor throws, so the book is
        // closed by hand here.
        if (!m_sheet) {
            workbook_close(m_book);
            m_book = nullptr;
            throw std::runtime_error("Error al generar el archivo Excel.");
        }
    }
    ~Workbook() {
        if (m_book)
            workbook_close(m_book); // only after a failure: frees what was made
    }

    void text(lxw_row_t row, lxw_col_t col, const QString &value) {
        if (value.isEmpty())
            return; // an empty text cell is an absent cell
        check(worksheet_write_string(m_sheet, row, col, cellText(value).constData(), nullptr));
    }
    void number(lxw_row_t row, lxw_col_t col, double value) {
        check(worksheet_write_number(m_sheet, row, col, value, nullptr));
    }
    // Finishes the file; the error's text, or none.
    std::optional<QString> close() {
        // The handle is given up before closing, because workbook_close frees the book even when
        // it reports an error; the destructor then finds null and does not close it a second time.
        lxw_workbook *book = m_book;
        m_book = nullptr;
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR) {
            logError(QStringLiteral("libxlsxwriter: ") + QString::fromUtf8(lxw_strerror(error)), kTitle, kTitle);
            return QStringLiteral("Error al generar el archivo Excel.");
        }
        return std::nullopt;
    }

private:
    // The exception passes through write, where the destructor of the Workbook frees the book, and
    // ends in generate as the failure's text.
    static void check(lxw_error error) {
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(std::string("Error al escribir la celda: ") + lxw_strerror(error));
    }

    QByteArray m_tmp;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
};

// The column numbers must follow the order of ExportWorkbook::kHeaders, counted from 0: sku is 1,
// peso is 7. Columns 6 and 8 to 11 get a header but no cell. A number is written even when it is
// 0, while an empty text leaves no cell.
void writeRow(Workbook &book, lxw_row_t r, const ExportRow &a) {
    book.text(r, 0, a.clave);
    book.text(r, 1, a.sku);
    book.text(r, 2, a.nombre);
    book.text(r, 3, a.descripcion);
    book.number(r, 4, a.existencia);
    book.number(r, 5, a.precio);
    // G codigo_barras: empty
    book.number(r, 7, a.peso);
    // I to L (marca, longitud, altura, ancho): empty
    for (int i = 0; i < ExportRow::kImageColumns; ++i)
        book.text(r, lxw_col_t(12 + i), a.imagenes[i]);
    // The images start at column 12, so a fifth one lands in 16; a sixth would collide with this
    // column.
    book.text(r, 17, a.remplazarImagenes());
}

// Copies the finished file to `target` and replaces a file of that name only once the copy is
// whole; the error's text, or none.
std::optional<QString> placeFile(const QString &from, const QString &target) {
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("No se pudo crear la carpeta: ") + info.absolutePath();
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("No se pudo leer el archivo generado: ") + in.errorString();
    // QSaveFile writes to a temporary file and renames it on commit, so each early return below
    // leaves an older target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("No se pudo guardar el archivo en ") + target + QStringLiteral(": ") + out.errorString();
    while (!in.atEnd()) {
        // Pieces of 1 MiB keep a large workbook from being held in memory whole. An empty piece
        // before the end means that the read failed; without that test the loop might not end.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return QStringLiteral("No se pudo guardar el archivo en ") + target + QStringLiteral(": ") +
                   out.errorString();
        }
    }
    if (!out.commit())
        return QStringLiteral("No se pudo guardar el archivo en ") + target + QStringLiteral(": ") + out.errorString();
    return std::nullopt;
}

} // namespace

// The parts run from year to second at a fixed width, so file names sorted as text are also sorted
// by time.
QString ExportWorkbook::timestamp(const QDateTime &local) {
    return local.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString ExportWorkbook::downloadsDir() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        return downloads;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// rows and token must not be null. The parameters are taken by value because the coroutine is
// suspended between rows, when objects of its caller could already be gone. The folder of path
// must exist, as the library's temporary files go there too.
QCoro::Task<std::optional<QString>> ExportWorkbook::write(QString path,
                                                          std::shared_ptr<const std::vector<ExportRow>> rows,
                                                          std::shared_ptr<CancellationToken> token, Progress progress) {
    Workbook book(path, QFileInfo(path).absolutePath());
    for (int c = 0; c < kHeaders.size(); ++c)
        book.text(0, lxw_col_t(c), kHeaders[c]);
    lxw_row_t r = 1;
    for (const ExportRow &row : *rows) {
        token->throwIfCancelled();
        writeRow(book, r, row);
        // Row 0 holds the headers, so r is also the number of articles written: 1200 articles give
        // a pause after the 500th and the 1000th.
        if (r % kRowsPerTurn == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        ++r;
    }
    if (progress)
        progress(0.95, QStringLiteral("Finalizando generación del archivo..."));
    // The last point where a cancel can stop the work; close runs through without a pause.
    token->throwIfCancelled();
    co_return book.close();
}

QCoro::Task<ExportWorkbook::Result> ExportWorkbook::generate(Request request) {
    std::optional<QString> failure;
    Result result;
    bool blocked = false;
    try {
        // Deleted with its content at the end of this block, whether the export worked, failed or
        // was cancelled.
        QTemporaryDir work;
        if (!work.isValid())
            throw std::runtime_error("No se pudo crear la carpeta temporal del archivo Excel.");
        const QString built = work.filePath(QStringLiteral("articulos.xlsx"));
        const std::optional<QString> writeError = co_await write(built, request.rows, request.token, request.progress);
        if (writeError)
            throw std::runtime_error(writeError->toStdString());
        const QString name = kFileStem + QLatin1Char('_') + timestamp(Clock::nowLocal()) + QStringLiteral(".xlsx");

        // Asked after the workbook is built, so a window hidden during a long export still sends
        // the file to the downloads folder. Without the callback the window counts as visible.
        if (request.inBackground && request.inBackground()) {
            const QString folder = request.downloadsDir.isEmpty() ? downloadsDir() : request.downloadsDir;
            const QString path = QDir(folder).filePath(name);
            if (const std::optional<QString> e = placeFile(built, path))
                throw std::runtime_error(e->toStdString());
            logDebug(QStringLiteral("Archivo excel generado en segundo plano: ") + path, kTitle, kTitle);
            result = {true, QStringLiteral("El archivo se guardó correctamente en: ") + path + QLatin1Char('.')};
        } else {
            if (!request.saveAs)
                throw std::runtime_error("No hay diálogo para guardar el archivo.");
            if (request.ui)
                request.ui->setBlockApp({true, false});
            // True only while the dialog is open, so the cancellation handler knows whether a
            // block is left over when saveAs itself raises the cancellation.
            blocked = true;
            const std::optional<QString> chosen = co_await request.saveAs(name);
            if (request.ui)
                request.ui->setBlockApp({false, false});
            blocked = false;
            // Closing the dialog without a place saves nothing: the export was cancelled.
            if (!chosen || chosen->isEmpty())
                throw CancelledSyncException(request.token->reason());
            if (const std::optional<QString> e = placeFile(built, *chosen))
                throw std::runtime_error(e->toStdString());
            logDebug(QStringLiteral("Archivo excel guardado (saveAs): ") + *chosen, kTitle, kTitle);
            // The message here is the bare path, while the background branch answers a whole
            // sentence.
            result = {true, *chosen};
        }
    } catch (const CancelledSyncException &) {
        if (blocked && request.ui)
            request.ui->setBlockApp({false, false});
        throw;
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    if (failure) {
        logError(QStringLiteral("Error al generar archivo excel: ") + *failure, kTitle, kTitle);
        // Lifted whether or not this call set it, which covers a saveAs that threw while the
        // dialog was open.
        if (request.ui)
            request.ui->setBlockApp({false, false});
        co_return Result{false, *failure};
    }
    co_return result;
}

} // namespace corvane

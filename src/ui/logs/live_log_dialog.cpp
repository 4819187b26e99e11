/*
 * Follows a log file and mirrors its filtered lines in a read-only text view. The follower hands
 * new lines to onLinesAdded(), which passes them to the model; the model's signals then drive
 * clearView(), removeFirstLines() and appendLines(), the methods that edit the text. They share
 * m_shownLines, the number of lines in the document, which must change with every edit. The model
 * decides whether the notice or the text is shown and supplies the copied text.
 */
#include "ui/logs/live_log_dialog.h"

#include "core/async/clock.h"
#include "core/log/debug_output.h"
#include "core/log/file_talker_observer.h"
#include "core/log/log_line.h"
#include "core/log/log_tailer.h"
#include "state/snackbar_service.h"
#include "ui/kit/outlined_box.h"
#include "ui/logs/log_line_tone.h"
#include "ui/logs/log_view_model.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvane {

namespace {

constexpr int kGapAboveFrame = 8;

QFont monospaceFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    TextStyle style;
    style.size = 12;
    font.setPixelSize(int(std::lround(style.fontSizeAt(DesignScale::textScale()))));
    return font;
}

// Today's application log, or the given file; either is created empty when missing. When it
// cannot be created the path is followed all the same, and shows once it exists.
LogTailer::FileProvider fileProvider(const std::optional<QString> &filePath) {
    // An empty path counts as no path and selects the daily log.
    std::optional<QString> given;
    if (filePath && !filePath->isEmpty())
        given = filePath;
    // Copies of the provider share this flag, so a file that keeps failing is reported once, not
    // at every call.
    auto reported = std::make_shared<bool>(false);
    return [given, reported]() -> QString {
        try {
            // The date is read at each call, which is how the path moves on to the next day's
            // file.
            return currentDailyLogFile(given, Clock::nowLocal().date());
        } catch (const std::exception &e) {
            if (!*reported) {
                *reported = true;
                DebugOutput::print(QString::fromUtf8(e.what()));
            }
            if (given)
                return *given;
            return FileTalkerObserver::baseLogDir() + QLatin1Char('/') + logDailyFileName(Clock::nowLocal().date());
        }
    };
}

CustomDialogOptions dialogOptions(const LiveLogOptions &options, QWidget *body) {
    CustomDialogOptions o;
    o.title = options.title;
    o.content = body;
    o.textConfirm = QStringLiteral("Aceptar");
    o.showCancel = true;
    // The cancel button serves as the copy button; the constructor attaches its action.
    o.textCancel = QStringLiteral("Copiar al portapapeles");
    o.maxWidth = 920;
    return o;
}

} // namespace

// The body is built before the delegated constructor runs, because the base class needs the
// finished widget in its options while this class's members do not exist yet.
LiveLogDialog::LiveLogDialog(LiveLogOptions options, SnackbarService &snackbar, QWidget *parent)
    : LiveLogDialog(std::move(options), snackbar, buildBody(), parent) {}

LiveLogDialog::LiveLogDialog(LiveLogOptions options, SnackbarService &snackbar, Body body, QWidget *parent)
    : CustomDialog(
          [&] {
              CustomDialogOptions o = dialogOptions(options, body.widget);
              // Capturing this before the base is constructed is fine as long as the callback runs
              // only on a later press.
              o.onCancel = [this] { copyVisibleLines(); };
              return o;
          }(),
          parent)
    , m_logOptions(std::move(options))
    , m_snackbar(snackbar)
    , m_model(new LogViewModel(m_logOptions.tagFilter.value_or(QString()), LogTailer::keptLines, this))
    , m_frame(body.frame)
    , m_stack(body.stack)
    , m_view(body.view)
    , m_empty(body.empty) {
    connect(m_model, &LogViewModel::cleared, this, &LiveLogDialog::clearView);
    connect(m_model, &LogViewModel::frontRemoved, this, &LiveLogDialog::removeFirstLines);
    connect(m_model, &LogViewModel::appended, this, &LiveLogDialog::appendLines);
    // The model's signals are connected and the notice is chosen before following starts, so the
    // first lines find everything in place.
    showState();
    startFollowing();
}

LiveLogDialog::~LiveLogDialog() {
    stopFollowing();
}

int LiveLogDialog::bodyWidthFor(double textScale) {
    // Scale 1.0 gives 350 and is raised to 480; 2.0 gives 700; 2.5 gives 875 and is cut to 820.
    return int(std::lround(std::clamp(350.0 * textScale, 480.0, 820.0)));
}

LiveLogDialog::Body LiveLogDialog::buildBody() {
    const ThemeData &theme = AppTheme::current();
    Body b{};
    b.widget = new QWidget;
    b.widget->setFixedSize(bodyWidthFor(DesignScale::textScale()), kBodyHeight);
    auto *column = new QVBoxLayout(b.widget);
    column->setContentsMargins(0, kGapAboveFrame, 0, 0);
    column->setSpacing(0);

    b.frame = new OutlinedBox(b.widget);
    OutlinedBox::Look look;
    look.fill = theme.cardColor;
    look.border = theme.divider;
    look.border.setAlphaF(0.4);
    look.borderWidth = 1;
    look.radius = 8;
    b.frame->setLook(look);
    column->addWidget(b.frame);
    b.stack = new QStackedLayout(b.frame);
    // One pixel on each side keeps the pages off the frame's border, which is 1 wide.
    b.stack->setContentsMargins(1, 1, 1, 1);

    b.empty = new QLabel(LiveLogDialog::kEmptyText);
    b.empty->setObjectName(QStringLiteral("emptyNotice"));
    b.empty->setWordWrap(true);
    b.empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    b.empty->setContentsMargins(16, 16, 16, 16);
    TextStyle noticeStyle;
    noticeStyle.size = 12;
    QFont noticeFont = noticeStyle.font();
    noticeFont.setItalic(true);
    b.empty->setFont(noticeFont);
    QPalette noticePalette = b.empty->palette();
    QColor faded = theme.textColor;
    // Multiplies the theme colour's own alpha: an opaque colour ends at 0.6, one at 0.5 ends at
    // 0.3.
    faded.setAlphaF(faded.alphaF() * 0.6);
    noticePalette.setColor(QPalette::WindowText, faded);
    b.empty->setPalette(noticePalette);
    b.stack->addWidget(b.empty);

    b.view = new QPlainTextEdit;
    b.view->setObjectName(QStringLiteral("logLines"));
    b.view->setReadOnly(true);
    // Without this, each appended or removed line would be kept in the undo history and memory
    // would grow with the log.
    b.view->setUndoRedoEnabled(false);
    b.view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    b.view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    b.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b.view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    b.view->setFrameShape(QFrame::NoFrame);
    b.view->setFont(monospaceFont());
    b.view->document()->setDocumentMargin(8);
    QPalette viewPalette = b.view->palette();
    // The transparent base and the unfilled viewport let the frame's card colour show through.
    viewPalette.setColor(QPalette::Base, Qt::transparent);
    viewPalette.setColor(QPalette::Text, theme.textColor);
    b.view->setPalette(viewPalette);
    b.view->viewport()->setAutoFillBackground(false);
    // The label and the editor are created without a parent; adding them to the frame's layout
    // gives them to the frame.
    b.stack->addWidget(b.view);
    return b;
}

bool LiveLogDialog::showsEmptyNotice() const {
    return m_stack->currentWidget() == m_empty;
}

void LiveLogDialog::startFollowing() {
    try {
        m_tailer = new LogTailer(fileProvider(m_logOptions.filePath), this);
        // Connected before start(), so that lines reported while starting are not missed. If
        // start() throws, m_tailer is already set and stopFollowing() still disposes of it.
        connect(m_tailer, &LogTailer::linesAdded, this, &LiveLogDialog::onLinesAdded);
        m_tailer->start(LogTailer::MissingFile::wait);
    } catch (const std::exception &e) {
        // The viewer keeps its empty notice; the failure is for the developer only.
        DebugOutput::print(QStringLiteral("No se pudo seguir el archivo de log: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Runs on closing and again from the destructor, so dispose() can be called twice on one follower.
// The pointer is null only when the follower could not be made.
void LiveLogDialog::stopFollowing() {
    if (m_tailer)
        m_tailer->dispose();
}

void LiveLogDialog::done(int result) {
    stopFollowing();
    CustomDialog::done(result);
}

// The scroll comes last because the bar's maximum depends on the new text and on the page shown.
// It also pulls a reader who had scrolled up back to the end.
void LiveLogDialog::onLinesAdded(const QStringList &added, bool startedOver) {
    m_model->apply(added, startedOver);
    showState();
    scrollToEnd();
}

void LiveLogDialog::clearView() {
    m_view->clear();
    m_shownLines = 0;
}

void LiveLogDialog::removeFirstLines(int count) {
    // Removing everything needs its own path: there is no block numbered count to select up to.
    if (count >= m_shownLines) {
        clearView();
        return;
    }
    // Selected by position inside an edit block: moving block by block would lay out every
    // block the cursor passes.
    QTextDocument *document = m_view->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Selects from the document's start to the start of block count, line breaks included. With 10
    // lines and a count of 3, blocks 0 to 2 go and the old block 3 becomes the first; 7 remain.
    cursor.setPosition(document->findBlockByNumber(count).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_shownLines -= count;
}

void LiveLogDialog::appendLines(const QStringList &lines) {
    QTextCursor cursor(m_view->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat plain;
    for (const QString &line : lines) {
        // An empty document already holds one block, which takes the first line. The counter tells
        // that case from a document whose only line is blank. The plain format keeps the previous
        // line's colour out of the new block.
        if (m_shownLines > 0)
            cursor.insertBlock(QTextBlockFormat(), plain);
        QTextCharFormat format;
        if (const auto color = logLineColor(logLineTone(line)))
            format.setForeground(*color);
        cursor.insertText(line, format);
        ++m_shownLines;
    }
    cursor.endEditBlock();
}

void LiveLogDialog::scrollToEnd() {
    QScrollBar *bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void LiveLogDialog::showState() {
    // The cast gives both branches a common type; a label pointer and an editor pointer have none
    // of their own.
    m_stack->setCurrentWidget(m_model->isEmpty() ? static_cast<QWidget *>(m_empty) : m_view);
}

void LiveLogDialog::copyVisibleLines() {
    if (m_model->isEmpty()) {
        m_snackbar.showCustomSnackBar(kNothingToCopy, true, 2, SnackBarType::info);
        return;
    }
    // The text comes from the model, so it covers all the lines kept after filtering, including
    // those scrolled out of sight.
    const QString text = m_model->joinedText();
    m_snackbar.showCustomSnackBar(kCopied, true, 2, SnackBarType::success);
    QGuiApplication::clipboard()->setText(text);
}

} // namespace corvane

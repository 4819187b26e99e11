#pragma once

#include "ui/dialogs/custom_dialog.h"

#include <QString>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

namespace corvane {

class LogTailer;
class LogViewModel;
class OutlinedBox;
class SnackbarService;

// What the viewer follows: its title, the tag its lines must carry (none: every line) and
// the file (none: today's application log, moving to the next day's at midnight).
struct LiveLogOptions {
    QString title;
    std::optional<QString> tagFilter;
    std::optional<QString> filePath;
};

// A dialog that follows a log file while it grows and shows its last lines, filtered by a tag
// and coloured by level, with a copy of the shown lines to the clipboard. New lines are
// appended to the view and lines the follower drops are removed from its top; the view is
// rebuilt only when the follower starts over. A file that is not there yet leaves the empty
// notice until it appears.
class LiveLogDialog : public CustomDialog {
    Q_OBJECT
public:
    static inline const QString kEmptyText = QStringLiteral("No hay líneas que coincidan con el filtro especificado.");
    static inline const QString kNothingToCopy = QStringLiteral("No hay líneas visibles para copiar");
    static inline const QString kCopied = QStringLiteral("Log copiado al portapapeles");
    static constexpr int kBodyHeight = 400;

    LiveLogDialog(LiveLogOptions options, SnackbarService &snackbar, QWidget *parent = nullptr);
    ~LiveLogDialog() override;

    // The body's width at a window's text scale: 350 x scale, kept within 480..820.
    static int bodyWidthFor(double textScale);

    // The follower, or null when it could not be made.
    LogTailer *follower() const { return m_tailer; }
    const LogViewModel &model() const { return *m_model; }
    QPlainTextEdit *view() const { return m_view; }
    QLabel *emptyNotice() const { return m_empty; }
    bool showsEmptyNotice() const;

    // "Copiar al portapapeles".
    void copyVisibleLines();

protected:
    void done(int result) override;

private:
    struct Body {
        QWidget *widget;
        OutlinedBox *frame;
        QStackedLayout *stack;
        QPlainTextEdit *view;
        QLabel *empty;
    };
    static Body buildBody();
    LiveLogDialog(LiveLogOptions options, SnackbarService &snackbar, Body body, QWidget *parent);

    void startFollowing();
    void onLinesAdded(const QStringList &added, bool startedOver);
    void stopFollowing();
    void clearView();
    void removeFirstLines(int count);
    void appendLines(const QStringList &lines);
    void scrollToEnd();
    void showState();

    LiveLogOptions m_logOptions;
    SnackbarService &m_snackbar;
    LogViewModel *m_model;
    LogTailer *m_tailer = nullptr;
    OutlinedBox *m_frame;
    QStackedLayout *m_stack;
    QPlainTextEdit *m_view;
    QLabel *m_empty;
    int m_shownLines = 0;
};

} // namespace corvane

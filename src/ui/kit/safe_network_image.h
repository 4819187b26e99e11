#pragma once

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane {

// A network image kept in a disk cache, drawn at the given width and scaled to cover its
// box, fading in. While it loads an empty 33 x 33 box; when the address is empty or loading
// fails, the fallback image (no network request for an empty address, nothing reported).
class SafeNetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, fallback };

    SafeNetworkImage(const QString &address, const QString &fallbackPath, int width, QWidget *parent = nullptr);
    ~SafeNetworkImage() override;

    State state() const { return m_state; }
    bool requested() const { return m_requested; }
    QSize sizeHint() const override;

    // The shared network access with its disk cache (in the user's cache folder); tests may
    // point it at a folder of their own.
    static QNetworkAccessManager *network();
    static void setCacheDirectory(const QString &directory);

signals:
    void stateChanged(State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finish(QNetworkReply *reply);
    void useFallback();

    QString m_fallbackPath;
    int m_width;
    State m_state = State::loading;
    bool m_requested = false;
    QPixmap m_pixmap;
    QPointer<QNetworkReply> m_reply;
    double m_opacity = 1.0;
};

} // namespace corvane

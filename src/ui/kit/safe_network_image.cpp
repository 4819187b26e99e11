/*
 * Loads an image over HTTP and paints it cropped to its box, or shows a local fallback. The
 * constructor either settles on the fallback at once or starts a single request, which ends in
 * finish; from there the state becomes loaded or fallback and does not change again. Instances
 * share one network manager with a disk cache, created on first use, so the application object
 * must exist by then.
 */
#include "ui/kit/safe_network_image.h"

#include "core/async/pauses.h"
#include "ui/kit/outline_icons.h"
#include "ui/theme/app_colors.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QStandardPaths>
#include <QVariantAnimation>

#include <chrono>

namespace corvane {

namespace {

// 16 MiB, the limit for the bytes received for one image.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

// Handed out by reference so that setCacheDirectory can replace the default, which is worked out
// on the first call.
QString &cacheDirectory() {
    static QString directory =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
    return directory;
}

} // namespace

QNetworkAccessManager *SafeNetworkImage::network() {
    // Built once and owned by the application object; the manager in turn owns the cache, which is
    // limited to 64 MiB.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager(qApp);
        auto *cache = new QNetworkDiskCache(m);
        cache->setCacheDirectory(cacheDirectory());
        cache->setMaximumCacheSize(64 * 1024 * 1024);
        m->setCache(cache);
        return m;
    }();
    return manager;
}

void SafeNetworkImage::setCacheDirectory(const QString &directory) {
    // The directory is stored first: if network() creates the manager on the next line, its cache
    // already starts in the new place. A cache that exists already is redirected instead.
    cacheDirectory() = directory;
    if (auto *cache = qobject_cast<QNetworkDiskCache *>(network()->cache()))
        cache->setCacheDirectory(directory);
}

SafeNetworkImage::SafeNetworkImage(const QString &address, const QString &fallbackPath, int width, QWidget *parent)
    : QWidget(parent)
    , m_fallbackPath(fallbackPath)
    , m_width(width) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QUrl url(address.trimmed());
    // A relative address has an empty scheme and ends here too, like any scheme other than http
    // and https.
    if (address.trimmed().isEmpty() || !url.isValid() ||
        (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http"))) {
        // The stateChanged emitted from here comes before a caller can connect to it, so callers
        // have to read state() after construction.
        useFallback();
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(30000);
    m_requested = true;
    m_reply = network()->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Counts what has really arrived, because the announced total can be unknown. Aborting
        // makes the reply finish with an error, which leads to the fallback.
        if (received > kMaxImageBytes && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] { finish(reply); });
}

SafeNetworkImage::~SafeNetworkImage() {
    if (m_reply) {
        // Disconnecting must come before abort, which emits finished and would otherwise call
        // finish on a widget being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void SafeNetworkImage::finish(QNetworkReply *reply) {
    // The reply is still emitting its signal, so it may only be deleted later; its data stays
    // readable until then.
    reply->deleteLater();
    m_reply = nullptr;
    QPixmap pixmap;
    // Data that cannot be decoded as an image is treated like a network error.
    if (reply->error() != QNetworkReply::NoError || !pixmap.loadFromData(reply->readAll())) {
        useFallback();
        return;
    }
    m_pixmap = pixmap;
    m_state = State::loaded;
    updateGeometry();
    // Fades in.
    auto *fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(static_cast<int>(Pauses::scaled(std::chrono::milliseconds(300)).count()));
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    emit stateChanged(m_state);
}

void SafeNetworkImage::useFallback() {
    m_pixmap = QPixmap(m_fallbackPath);
    m_state = State::fallback;
    m_opacity = 1.0;
    updateGeometry();
    update();
    emit stateChanged(m_state);
}

QSize SafeNetworkImage::sizeHint() const {
    if (m_state == State::loading)
        return {33, 33};
    if (m_pixmap.isNull() || m_pixmap.width() == 0)
        return {m_width, m_width};
    // Keeps the proportions in whole pixels: at width 200, a 400 x 300 image gives a height of
    // 150. A very flat 1000 x 2 image would give 0 and is raised to 1.
    return {m_width, std::max(1, m_width * m_pixmap.height() / m_pixmap.width())};
}

void SafeNetworkImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_pixmap.isNull()) {
        // A fallback that cannot be read still shows that an image belongs here.
        if (m_state == State::fallback)
            OutlineIcons::paint(painter, QRectF(rect()).adjusted(8, 8, -8, -8), OutlineIcon::image,
                                AppColors::grisPalido);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_opacity);
    // Cover: fill the box, cutting what overflows.
    const QSize scaled = m_pixmap.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // The overflow is cut equally on both sides: a 200 x 100 image in a 100 x 100 box starts at x
    // = -50, losing 50 px left and right.
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.setClipRect(rect());
    painter.drawPixmap(target, m_pixmap);
}

} // namespace corvane

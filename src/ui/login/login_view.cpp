/*
 * Builds the login screen and decides what stands below the logo. Changes of that area go through
 * refreshArea(), which picks a page of the stack from the migration state and m_checking. The
 * first show queues startCheck(), whose coroutine asks for the stored login, waits, and calls
 * back: a valid login leads to openApp(), another answer clears m_checking so that the card can
 * appear. A sign-in on the card emits the same openApp() signal.
 */
#include "ui/login/login_view.h"

#include "core/async/pauses.h"
#include "core/log/debug_output.h"
#include "core/preferences/configuration.h"
#include "platform/auth_service.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "ui/kit/buttons.h"
#include "ui/kit/spinner.h"
#include "ui/kit/temple_progress_indicator.h"
#include "ui/login/login_card.h"
#include "ui/theme/app_theme.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The three web addresses of the footer.
const QString kProductSite = QStringLiteral("https://corvane.example.com");
const QString kMakerSite = QStringLiteral("https://desarrollos.example.com");
const QString kPlatformApp = QStringLiteral("https://app.corvane.example.com");

// A link that cannot be opened leaves only a line in the debug output; the user sees no message.
void openLink(const QString &address, const QString &failureLine) {
    if (!QDesktopServices::openUrl(QUrl(address)))
        DebugOutput::print(failureLine);
}

// The parameters are taken by value because they must outlive the suspensions; a reference could
// dangle after the first co_await. An exception from the token search counts as an invalid login.
QCoro::Task<> checkStoredLogin(QPointer<LoginView> view, std::function<void(bool)> done) {
    bool valid = false;
    try {
        valid = co_await AuthService::searchToken();
    } catch (...) {
        valid = false;
    }
    // The wait follows a refused or failed check as well, so the card also appears only after it.
    co_await Pauses::pause(std::chrono::milliseconds(LoginView::kHandOverMs));
    // The view may have been destroyed during either wait. The callback uses its own pointer to
    // the view without a test and relies on this one.
    if (view)
        done(valid);
}

// The logo: the product's name drawn in the theme's colours.
class LogoMark : public QWidget {
public:
    explicit LogoMark(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(225, 180);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The theme is read on each paint, so a repaint is enough to follow a theme change.
        const bool dark = AppTheme::isDark();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF9AD92A));
        p.drawEllipse(kMark);
        // The word mark spans the logo's width, so that the version sits at its lower right.
        QFont f(QStringLiteral("poppins_bold"));
        f.setPixelSize(48);
        p.setFont(f);
        p.setPen(dark ? Qt::white : QColor::fromRgba(0xFF0F1F37));
        p.drawText(QRectF(0, 100, width(), 80), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Corvane"));
        QFont g(QStringLiteral("poppins_medium"));
        g.setPixelSize(24);
        p.setFont(g);
        p.setPen(dark ? Qt::white : QColor::fromRgba(0xFF0F1F37));
        p.drawText(kMark, Qt::AlignCenter, QStringLiteral("C"));
    }

private:
    // Centred in the fixed width: (225 - 80) / 2 = 72.5. The circle ends at y = 96, just above the
    // word's rectangle, which starts at 100. A new size for the widget needs these numbers worked
    // out again.
    static constexpr QRectF kMark{72.5, 16, 80, 80};
};

} // namespace

LoginView::LoginView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_area(new QStackedWidget(this))
    , m_migrating(new TempleProgressIndicator(QStringLiteral("Migrando base de datos...\nPor favor espera"), this))
    , m_nothing(new QWidget(this))
    , m_spinner(new Spinner(36, 3, this))
    , m_card(new LoginCard(context.loginForm(), this)) {
    setObjectName(QStringLiteral("loginView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the page grow with the window, while a window smaller than the page's minimum size gets
    // scroll bars.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("loginPage"));
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);

    // Theme toggle, top left.
    auto *top = new QHBoxLayout;
    FloatingButtonOptions toggle;
    toggle.toolTip = QStringLiteral("Cambiar tema");
    m_themeButton = Buttons::floatingButton(
        AppTheme::isDark() ? OutlineIcon::cloud : OutlineIcon::home, [this] { toggleTheme(); }, toggle);
    m_themeButton->setObjectName(QStringLiteral("themeToggle"));
    top->addWidget(m_themeButton);
    top->addStretch(1);
    layout->addLayout(top);

    // Logo with the version at its lower right.
    auto *logoRow = new QHBoxLayout;
    logoRow->addStretch(1);
    auto *logoBox = new QWidget(page);
    auto *logoLayout = new QVBoxLayout(logoBox);
    logoLayout->setSpacing(0);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->addWidget(new LogoMark(logoBox), 0, Qt::AlignHCenter);
    auto *version = new QLabel(kVersion, logoBox);
    version->setObjectName(QStringLiteral("version"));
    version->setContentsMargins(0, 0, 4, 0);
    logoLayout->addWidget(version, 0, Qt::AlignRight);
    logoRow->addWidget(logoBox);
    logoRow->addStretch(1);
    layout->addLayout(logoRow);

    // Below the logo: migration notice, nothing, spinner or card.
    m_migrating->setObjectName(QStringLiteral("migrationCard"));
    // A stack stretches its page over the whole area. The holder takes that stretching, so the
    // widget inside keeps its own width, centred at the top.
    auto wrap = [this](QWidget *w) {
        auto *holder = new QWidget(this);
        auto *h = new QHBoxLayout(holder);
        h->addStretch(1);
        h->addWidget(w, 0, Qt::AlignTop);
        h->addStretch(1);
        return holder;
    };
    // The order of these four calls fixes the indexes that area() and refreshArea() use: 0
    // migrating, 1 nothing, 2 checking, 3 card. Change all three places together.
    m_area->addWidget(wrap(m_migrating));
    m_area->addWidget(m_nothing);
    m_area->addWidget(wrap(m_spinner));
    m_area->addWidget(wrap(m_card));
    layout->addWidget(m_area, 1);
    layout->addWidget(buildFooter());

    connect(&m_context.stores().migration(), &AsyncValueBase::changed, this, &LoginView::refreshArea);
    connect(m_card, &LoginCard::signedIn, this, &LoginView::openApp);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this](bool dark) {
        // The icon follows the same rule as at construction: cloud for dark, home for light.
        m_themeButton->setLook(Buttons::floatingLook(dark ? OutlineIcon::cloud : OutlineIcon::home, true,
                                                     FloatingButtonOptions{}, AppTheme::current()));
        update();
    });
    // The signal reports only later changes, so the state the migration already has must be read
    // once here, after the pages exist.
    refreshArea();
}

QString LoginView::area() const {
    switch (m_area->currentIndex()) {
    case 0:
        return QStringLiteral("migrating");
    case 1:
        return QStringLiteral("nothing");
    case 2:
        return QStringLiteral("checking");
    default:
        return QStringLiteral("card");
    }
}

// An error is tested first, and a missing value means the migration is still running. The login
// check does not wait for it: if the check fails meanwhile, m_checking is already false and the
// area goes from page 0 straight to page 3.
void LoginView::refreshArea() {
    const AsyncValue<bool> &migration = m_context.stores().migration();
    if (migration.hasError())
        m_area->setCurrentIndex(1);
    else if (!migration.hasValue())
        m_area->setCurrentIndex(0);
    else
        m_area->setCurrentIndex(m_checking ? 2 : 3);
}

void LoginView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The zero timer lets the show event finish before the check begins. Several shows may queue
    // several calls; startCheck() tests the flag again and lets one through.
    if (!m_checkStarted)
        QTimer::singleShot(0, this, &LoginView::startCheck);
}

void LoginView::startCheck() {
    if (m_checkStarted)
        return;
    m_checkStarted = true;
    QPointer<LoginView> self(this);
    // A valid login leaves m_checking true, so the spinner stays up during the hand-over. The
    // signal is sent only while the view is visible.
    std::function<void(bool)> done = [self](bool valid) {
        if (valid) {
            if (self->isVisible())
                emit self->openApp();
            return;
        }
        self->m_checking = false;
        self->refreshArea();
    };
    // The returned task can be dropped: a QCoro coroutine starts at once and runs on without its
    // handle.
    checkStoredLogin(self, std::move(done));
}

void LoginView::showCardAfterSignOut() {
    // Marks the check as started, so that showing the view again does not begin one.
    m_checkStarted = true;
    m_checking = false;
    refreshArea();
}

void LoginView::toggleTheme() {
    if (m_themeLocked)
        return;
    m_themeLocked = true;
    const bool dark = !AppTheme::isDark();
    Configuration::setModeDark(dark);
    AppTheme::instance().apply(dark);
    QPointer<LoginView> self(this);
    // With the view as context object, the timer's call is dropped if the view is destroyed first.
    // At an unscaled 400 ms, a press 300 ms after the last switch is ignored.
    QTimer::singleShot(Pauses::scaled(std::chrono::milliseconds(kThemeLockMs)), this,
                       [self] { self->m_themeLocked = false; });
}

QString LoginView::supportMailUrl() {
    // Percent encoding yields pure ASCII, so fromLatin1() loses nothing. Spaces become %20, and a
    // "&" or "?" in the texts could not split the query.
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("Ayuda con Corvane Local ERP"));
    const QByteArray body = QUrl::toPercentEncoding(QStringLiteral("Hola, necesito soporte con Corvane Local ERP."));
    return QStringLiteral("mailto:") + kSupportMail + QStringLiteral("?subject=") + QString::fromLatin1(subject) +
           QStringLiteral("&body=") + QString::fromLatin1(body);
}

QWidget *LoginView::buildFooter() {
    auto *footer = new QWidget(this);
    auto *column = new QVBoxLayout(footer);
    auto *contact = new QHBoxLayout;
    contact->addStretch(1);
    contact->addWidget(new QLabel(QStringLiteral("Contacto y Soporte:"), footer));
    auto link = [footer](const QString &text, std::function<void()> open) {
        auto *b = new QPushButton(text, footer);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        QObject::connect(b, &QPushButton::clicked, footer, std::move(open));
        return b;
    };
    contact->addWidget(link(QStringLiteral("Tel. ") + kSupportPhone, [] {
        QString digits = kSupportPhone;
        // "+52 55 0000 0000" becomes "+525500000000"; the plus sign stays.
        digits.remove(QLatin1Char(' '));
        openLink(QStringLiteral("tel:") + digits, QStringLiteral("No se pudo abrir el teléfono: ") + kSupportPhone);
    }));
    contact->addWidget(
        link(kSupportMail, [] { openLink(supportMailUrl(), QStringLiteral("No se pudo abrir ") + kSupportMail); }));
    contact->addStretch(1);
    column->addLayout(contact);
    auto *webs = new QHBoxLayout;
    webs->addStretch(1);
    // The address is captured by value, because the list the loop variable refers to is gone once
    // the loop ends.
    for (const QString &address : {kProductSite, kMakerSite, kPlatformApp})
        webs->addWidget(link(address, [address] { openLink(address, QStringLiteral("No se pudo abrir ") + address); }));
    webs->addStretch(1);
    column->addLayout(webs);
    return footer;
}

} // namespace corvane

/*
 * Tests the general settings against both row stores: the rules for a period text, the form built
 * on opening, and every kind of ending a save has here. On opening, the preferences give the first
 * form and the held rows are laid over it, which also changes the preferences. On saving, a valid
 * form goes to the preferences and, when rows are loaded, to the rows. Each table case restarts
 * empty, puts its starting data in place and only then builds a new GeneralSettings, so that order
 * has to be kept when cases are added.
 */
#include "settings_store_fixture.h"

#include "core/async/clock.h"
#include "state/configuracion_service.h"
#include "state/general_settings.h"
#include "state/message_sink.h"
#include "state/snackbar_service.h"

#include <algorithm>
#include <functional>

namespace corvane::test {
namespace {

const QString kArt = GeneralSettings::kArticlesRow;
const QString kVen = GeneralSettings::kSalesRow;
const QString kPar = GeneralSettings::kPartialRow;
const QString kFecha = GeneralSettings::kStartDateRow;
const QDate kMarch{2024, 3, 1};

// Takes the texts first and the partial flag third, while GeneralForm itself begins with the flag.
// The save test checks the stored start date against kMarch, so its cases rely on this default
// date.
GeneralForm form(const QString &art, const QString &ven, bool partial = false, std::optional<QDate> date = kMarch) {
    return GeneralForm{partial, art, ven, date};
}

// Calls a check when a message arrives, before handing it to the recorder.
class CheckingSink : public MessageSink {
public:
    // Only a reference to the next sink is kept, so that sink must outlive this one.
    CheckingSink(MessageSink &next, std::function<void()> check)
        : m_next(next)
        , m_check(std::move(check)) {}
    void show(const UserMessage &message) override {
        // The check has to run before forwarding, as it looks at the state at the moment the user
        // would see the message.
        m_check();
        m_next.show(message);
    }

private:
    MessageSink &m_next;
    std::function<void()> m_check;
};

// The same text is judged in two ways: intervalError refuses what a user typed, while
// minutesFromRow always finds a usable number in a stored row.
TEST(GeneralSettingsRules, PeriodFieldsAndRowValues) {
    struct Case {
        QString text;
        // No value means the text is accepted. An empty string is still an error, one without any
        // text, which is how blank input is refused.
        std::optional<QString> error;
        int fromRow;
    };
    // Rows are pulled into 1 to 1440, so "-5" gives 1 and "1441" gives 1440. Text that yields no
    // number gives the default 15, and "99999999999" belongs there because it does not fit an int,
    // so it is not cut to 1440.
    const QList<Case> cases = {
        {QString(), QString(), 15},
        {QStringLiteral("  "), QString(), 15},
        {QStringLiteral("0"), GeneralSettings::kIntervalRange, 1},
        {QStringLiteral("-5"), GeneralSettings::kIntervalRange, 1},
        {QStringLiteral("1"), std::nullopt, 1},
        {QStringLiteral("1440"), std::nullopt, 1440},
        {QStringLiteral("1441"), GeneralSettings::kIntervalRange, 1440},
        {QStringLiteral("99999999999"), GeneralSettings::kIntervalRange, 15},
        {QStringLiteral("abc"), GeneralSettings::kIntervalRange, 15},
        {QStringLiteral("30"), std::nullopt, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(GeneralSettings::intervalError(c.text), c.error);
        EXPECT_EQ(GeneralSettings::minutesFromRow(c.text), c.fromRow);
    }
}

class GeneralSettingsTest : public SettingsStoreTest {
protected:
    GeneralSettings &general() {
        // Built on first use, so a test can arrange preferences and rows before the constructor
        // sees the context.
        if (!m_general)
            m_general = std::make_unique<GeneralSettings>(context());
        return *m_general;
    }
    void TearDown() override {
        // The object was built on context(), so it is released before the base fixture is torn
        // down.
        m_general.reset();
        SettingsStoreTest::TearDown();
    }
    std::unique_ptr<GeneralSettings> m_general;
};

// What the tab shows on opening, and which preferences the rows overwrite.
TEST_P(GeneralSettingsTest, OpeningReadsPreferencesThenRows) {
    const QDateTime april(QDate(2024, 4, 2).startOfDay());
    // The start date expected when rows are held but neither they nor the preferences give one:
    // seven days before today in local time.
    const QDate weekAgo = Clock::nowLocal().date().addDays(-7);
    struct Case {
        const char *name;
        std::function<void()> preferences;
        QList<Configuracion> rows;
        GeneralForm shown;
        // This and partialPref are the preferences after applyRows, which shows that it writes as
        // well as reads: an article row of "30" leaves the preference at 30.
        int articlesPref;
        bool partialPref;
    };
    // In the bad-values case "abc" becomes 15, "9000" is cut to 1440, and "yes" counts as false
    // and so overrides the preference that was true. With no rows at all the start date stays
    // unset instead of falling back to a week ago.
    const QList<Case> cases = {
        {"nothing stored", [] {}, {}, GeneralForm{false, "15", "15", std::nullopt}, 15, false},
        {"preferences only",
         [] {
             Configuration::setSyncArticulosInterval(20);
             Configuration::setSyncVentasInterval(25);
             Configuration::setSyncParcial(true);
             Configuration::setFechaSincronizacionInicial(QDate(2024, 3, 1).startOfDay());
         },
         {},
         GeneralForm{true, "20", "25", kMarch},
         20,
         true},
        {"rows without a start date anywhere",
         [] {},
         {row(kArt, "30"), row(kVen, "45"), row(kPar, "1")},
         GeneralForm{true, "30", "45", weekAgo},
         30,
         true},
        {"rows with bad values and the old start-date row",
         [] { Configuration::setSyncParcial(true); },
         {row(kArt, "abc"), row(kVen, "9000"), row(kPar, "yes"), row(kFecha, "1", 5, april)},
         // The Firebird table shared with the external service has no date column.
         GeneralForm{false, "15", "1440",
                     GetParam() == RowStore::sqlite ? std::optional(QDate(2024, 4, 2)) : std::nullopt},
         15,
         false},
        {"empty values leave the preferences (rows held as read, the store refuses empty values)",
         [] { Configuration::setSyncArticulosInterval(20); },
         {row(kArt, ""), row(kPar, "")},
         GeneralForm{false, "20", "15", weekAgo},
         20,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restartEmpty();
        c.preferences();
        // A single empty value sends the whole case round the store and straight into the held
        // rows. An empty row list gives false here and takes the seed path.
        const bool emptyValues =
            std::any_of(c.rows.begin(), c.rows.end(), [](const Configuracion &r) { return r.valor.isEmpty(); });
        if (emptyValues)
            rows().configuraciones().set(c.rows);
        else
            seed(c.rows);
        // Dropping the object here makes general() build the next one after the restart and with
        // this case's data already in place.
        m_general.reset();
        EXPECT_EQ(general().applyRows(GeneralSettings::fromPreferences()), c.shown);
        EXPECT_EQ(Configuration::syncArticulosInterval(), c.articlesPref);
        EXPECT_EQ(Configuration::syncParcial(), c.partialPref);
        EXPECT_EQ(messages(), QList<UserMessage>{});
    }
}

// Each way "Guardar" ends: what is stored in both places, whether the article engine restarts,
// and exactly what the user is told, the rows being saved and read again before the
// confirmation.
TEST_P(GeneralSettingsTest, SaveWritesPreferencesAndRowsThenConfirms) {
    const QDateTime old(QDate(2023, 1, 9).startOfDay());
    struct Case {
        const char *name;
        QList<Configuracion> rows;
        // Optional step that runs after the rows are seeded; an empty function is skipped.
        std::function<void()> arrange;
        GeneralForm form;
        bool saved;
        QMap<QString, QString> rowsAfter;
        bool restarted;
        QList<UserMessage> messages;
    };
    // In "same article period" the sales period moves to 40 but the articles stay at 15, so
    // nothing restarts, and the old start-date row is gone afterwards. Going from 15 to 30 does
    // restart the engine. Without loaded rows the stored "15" survives, yet the preference still
    // changes and the engine still restarts.
    const QList<Case> cases = {
        {"refused article period", {row(kArt, "15")}, {}, form("0", "15"), false, {{kArt, "15"}}, false, {}},
        {"refused sales period", {row(kArt, "15")}, {}, form("15", "1441"), false, {{kArt, "15"}}, false, {}},
        {"empty period", {row(kArt, "15")}, {}, form("15", ""), false, {{kArt, "15"}}, false, {}},
        {"same article period",
         {row(kArt, "15"), row(kFecha, "1", 5, old)},
         {},
         form("15", "40", true),
         true,
         {{kArt, "15"}, {kVen, "40"}, {kPar, "true"}},
         false,
         {success(GeneralSettings::kSaved)}},
        {"new article period",
         {row(kArt, "15"), row(kVen, "15"), row(kPar, "true")},
         {},
         form("30", "15"),
         true,
         {{kArt, "30"}, {kVen, "15"}, {kPar, "false"}},
         true,
         {success(GeneralSettings::kSaved)}},
        {"no rows loaded: preferences only",
         {row(kArt, "15")},
         [this] { rows().configuraciones().setLoading(); },
         form("30", "15"),
         true,
         {{kArt, "15"}},
         true,
         {success(GeneralSettings::kSaved)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restartEmpty();
        seed(c.rows);
        if (c.arrange)
            c.arrange();
        m_general.reset();
        // Filled only if a message arrives. The case that begins with rows loading must also find
        // its "15" here, so save has to read the rows before it confirms.
        QMap<QString, QString> heldAtConfirmation;
        CheckingSink sink(*m_sink, [&] {
            if (rows().configuraciones().hasValue()) {
                for (const Configuracion &r : *rows().configuraciones().value())
                    heldAtConfirmation.insert(r.nombre, r.valor);
            }
        });
        context().messages().setMessenger(&sink);

        EXPECT_EQ(await(general().save(c.form)), c.saved);
        // The sink lives only for this round of the loop, so the fixture's own sink is put back
        // before it goes out of scope.
        context().messages().setMessenger(m_sink.get());
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(storedValues(), c.rowsAfter);
        EXPECT_EQ(calls->log.contains(QStringLiteral("articles:restart")), c.restarted);
        // A refused form must leave the preferences alone too: the sales period is still the
        // default 15.
        if (!c.saved) {
            EXPECT_EQ(Configuration::syncVentasInterval(), 15);
            continue;
        }
        EXPECT_EQ(heldAtConfirmation, c.rowsAfter); // saved and read again before the message
        EXPECT_EQ(Configuration::syncArticulosInterval(), c.form.articlesMinutes.toInt());
        EXPECT_EQ(Configuration::syncVentasInterval(), c.form.salesMinutes.toInt());
        EXPECT_EQ(Configuration::syncParcial(), c.form.partial);
        // A missing date turns into an invalid one, so the comparison fails cleanly instead of
        // reading an empty optional.
        EXPECT_EQ(Configuration::fechaSincronizacionInicial().value_or(QDateTime()).date(), kMarch);
        // The partial row appears only when the rows were saved, so its presence tells those cases
        // from the one that wrote preferences only.
        if (c.rowsAfter.contains(kPar) && GetParam() == RowStore::sqlite) { // the start date went with the rows
            EXPECT_EQ(stored().value(kArt).fechaSincronizacionInicial.value_or(QDateTime()).date(), kMarch);
        }
    }
}

// Runs every TEST_P above once for each store; GetParam() picks the expectations that differ
// between them.
INSTANTIATE_TEST_SUITE_P(BothStores, GeneralSettingsTest, ::testing::Values(RowStore::sqlite, RowStore::firebird),
                         rowStoreName);

} // namespace
} // namespace corvane::test

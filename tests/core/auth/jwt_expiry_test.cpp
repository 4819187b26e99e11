/*
 * Feeds tokens to JwtExpiry::read and checks the outcome, which is either an expiry in UTC or an
 * error text. isUsable then compares that expiry with a given moment and a margin, so the tests do
 * not depend on the real clock. Tokens come from makeTestJwt, or are written by hand where their
 * shape is what matters.
 */
#include "core/auth/jwt_expiry.h"

#include "support/test_jwt.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {
const QDateTime now(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
}

TEST(JwtExpiry, ReadsExpFromThePayload) {
    const JwtExpiry e = JwtExpiry::read(test::makeTestJwt(now.addSecs(3600)));
    ASSERT_TRUE(e.ok()) << e.error.toStdString();
    EXPECT_EQ(*e.expiry, now.addSecs(3600));
    EXPECT_EQ(e.expiry->timeSpec(), Qt::UTC);
}

TEST(JwtExpiry, PaddedPayloadAndRealExpAreAccepted) {
    // Base64url with "=" padding, and an "exp" written as a real.
    const QByteArray payload = QByteArray(R"({"exp":1741064767.0})").toBase64(QByteArray::Base64UrlEncoding);
    // Guards the test's own premise: the payload is 20 bytes, two more than a multiple of three,
    // so its Base64 ends in one "=". Another length could drop the padding and leave it untested.
    ASSERT_TRUE(payload.endsWith('='));
    const JwtExpiry e = JwtExpiry::read(QStringLiteral("e30.") + QString::fromLatin1(payload) + QStringLiteral(".x"));
    ASSERT_TRUE(e.ok()) << e.error.toStdString();
    EXPECT_EQ(e.expiry->toSecsSinceEpoch(), 1741064767);
}

TEST(JwtExpiry, UnreadableTokensGiveAReasonWithoutTheToken) {
    const QString noExp = test::makeTestJwt(Json{{"sub", "x"}});
    const QString textExp = test::makeTestJwt(Json{{"exp", "mañana"}});
    const QString notObject = test::makeTestJwt(Json::array({1, 2}));
    // Covers a wrong number of parts (three are expected), unreadable payloads, a missing or
    // textual exp and a payload that is an array. One token contains "secreto" so that an error
    // text quoting its input would be caught.
    for (const QString &token :
         {QString(), QStringLiteral("sin-puntos-secreto"), QStringLiteral("a.b"), QStringLiteral("a.b.c.d"),
          QStringLiteral("e30.@@@.x"), QStringLiteral("e30.bm8.x"), noExp, textExp, notObject}) {
        const JwtExpiry e = JwtExpiry::read(token);
        EXPECT_FALSE(e.ok()) << token.toStdString();
        EXPECT_FALSE(e.error.isEmpty());
        EXPECT_FALSE(e.error.contains(QStringLiteral("secreto")));
        EXPECT_FALSE(JwtExpiry::isUsable(e, now, 30s));
    }
}

TEST(JwtExpiry, UsableOnlyBeforeExpiryMinusMargin) {
    struct Case {
        qint64 expiresIn;
        bool usable;
    };
    // The bound is strict: with a margin of 30 s, a token with 31 s left is usable and one with
    // exactly 30 s is not.
    for (const Case c :
         {Case{31, true}, Case{30, false}, Case{29, false}, Case{0, false}, Case{-10, false}, Case{86400, true}}) {
        const JwtExpiry e = JwtExpiry::read(test::makeTestJwt(now.addSecs(c.expiresIn)));
        EXPECT_EQ(JwtExpiry::isUsable(e, now, 30s), c.usable) << c.expiresIn;
    }
    // A local clock reading compares by the instant, not by the wall time.
    const JwtExpiry e = JwtExpiry::read(test::makeTestJwt(now.addSecs(31)));
    EXPECT_TRUE(JwtExpiry::isUsable(e, now.toLocalTime(), 30s));
}

// Tokens read in turn (two clients, then a third renewed one) each give their own expiry, and
// reading one again gives the same answer as the first time.
TEST(JwtExpiry, TokensReadInTurnKeepTheirOwnExpiry) {
    const QString platform = test::makeTestJwt(now.addSecs(60));
    const QString erp = test::makeTestJwt(now.addSecs(7200));
    const QString renewed = test::makeTestJwt(now.addSecs(86400));
    const QString broken = QStringLiteral("a.b");
    // The same token is never read twice running, and the broken one is first read between good
    // ones, so a result kept from the previous read would show up as a wrong expiry.
    const QList<std::pair<QString, std::optional<QDateTime>>> reads = {
        {platform, now.addSecs(60)},   {erp, now.addSecs(7200)},      {platform, now.addSecs(60)},
        {renewed, now.addSecs(86400)}, {broken, std::nullopt},        {erp, now.addSecs(7200)},
        {platform, now.addSecs(60)},   {renewed, now.addSecs(86400)}, {broken, std::nullopt},
    };
    for (const auto &[token, expiry] : reads) {
        const JwtExpiry e = JwtExpiry::read(token);
        EXPECT_EQ(e.expiry, expiry) << token.toStdString();
        EXPECT_EQ(e.ok(), expiry.has_value());
    }
}

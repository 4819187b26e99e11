/*
 * Shows that a BaseService takes the session from Preferences when it is built and keeps those
 * values, so a later change is seen only by objects made afterwards. With an empty session it
 * answers with fallbacks. The preferences must therefore be set before the service is constructed.
 */
#include "support/scoped_preferences.h"

#include "core/helpers/base_service.h"
#include "core/preferences/preferences.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The using declaration makes notifyListeners public, so the test can call it directly.
class ProbeService : public BaseService {
public:
    using BaseService::notifyListeners;
};

TEST(BaseService, SnapshotsTheSessionAtConstruction) {
    test::ScopedPreferences prefs;
    const QDateTime expiry(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    Preferences::setEmpresaId(7);
    Preferences::setSucursalId(9);
    Preferences::setUsername("ana@example.com");
    Preferences::setToken("c3RvcmVk");
    Preferences::setFechaExpiracionToken(expiry);

    ProbeService service;
    EXPECT_EQ(service.empresaId(), 7);
    EXPECT_EQ(service.sucursalId(), 9);
    EXPECT_EQ(service.username(), "ana@example.com");
    EXPECT_EQ(service.token(), "c3RvcmVk");
    EXPECT_EQ(service.fechaExpiracionToken(), expiry);

    // Later changes reach only a new object.
    Preferences::setEmpresaId(8);
    EXPECT_EQ(service.empresaId(), 7);
    EXPECT_EQ(ProbeService().empresaId(), 8);

    QSignalSpy spy(&service, &BaseService::changed);
    service.notifyListeners();
    EXPECT_EQ(spy.count(), 1);
}

TEST(BaseService, EmptySessionGivesTheFallbacks) {
    test::ScopedPreferences prefs;
    BaseService service;
    EXPECT_EQ(service.empresaId(), 0);
    EXPECT_EQ(service.token(), QString());
    // With no stored expiry the service falls back to the current time; 5 s of slack covers the
    // gap between building it and reading the clock.
    EXPECT_LE(qAbs(service.fechaExpiracionToken().secsTo(QDateTime::currentDateTime())), 5);
}

} // namespace

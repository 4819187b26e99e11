#pragma once

#include <QString>

#include <optional>

namespace corvane {

// Where the ERP client goes: the API base (REST paths and GraphQL endpoints are appended to
// it), the login base (only the two login steps) and the device identifier sent in both login
// steps. Built-in defaults, replaced per installation or test through the environment
// (CORVANE_ERP_API_BASE, CORVANE_ERP_LOGIN_BASE, CORVANE_ERP_DEVICE_ID) or setForTests.
struct VelnorEndpoints {
    static inline const QString kDefaultApiBase = QStringLiteral("https://api.velnor.example.com/");
    static inline const QString kDefaultLoginBase = QStringLiteral("https://auth.velnor.example.com/login/v1/");
    // 128 lowercase hexadecimal digits.
    static inline const QString kDefaultDeviceId = QStringLiteral(
        "64f696a6672b388e9e08a15d56287d8d469a0b45300c3a0881f031fcabab5e1ef7567735824e4e167313955a31d6bf22c5fa23b447a"
        "801711d8177105113b6a0");

    // Paths on the API base.
    static inline const QString kGraphPath = QStringLiteral("graph/v1/");
    static inline const QString kDocumentGraphPath = QStringLiteral("document-graph/v1/graph-v2");
    static inline const QString kAgentGraphPath = QStringLiteral("agent/v1/catalogue/graphToSpecification");
    static inline const QString kSalePath = QStringLiteral("sale/v1/sale");
    static inline const QString kSaleCancelPath = QStringLiteral("documents/v1/sale/cancel");
    static inline const QString kSelfUserPath = QStringLiteral("company/v1/user/self");
    // Paths on the login base.
    static inline const QString kAccountPath = QStringLiteral("account");
    static inline const QString kLoginPath = QStringLiteral("login");

    QString apiBase = kDefaultApiBase;     // ends with "/"
    QString loginBase = kDefaultLoginBase; // ends with "/"
    QString deviceId = kDefaultDeviceId;

    // The test override when set, else the environment over the defaults. A base without a
    // final "/" gets one; a device identifier that is not 128 lowercase hexadecimal digits is
    // ignored (with a warning in the log).
    static VelnorEndpoints current();
    static void setForTests(const std::optional<VelnorEndpoints> &endpoints);

    static bool isValidDeviceId(const QString &text);
};

} // namespace corvane

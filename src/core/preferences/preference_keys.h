#pragma once

#include <array>

namespace corvane::PreferenceKeys {

// Keys of the signed-in session.
inline constexpr const char *token = "token";
inline constexpr const char *username = "username";
inline constexpr const char *password = "password";
inline constexpr const char *rol = "rol";
inline constexpr const char *urlApi = "urlApi";
inline constexpr const char *empresaId = "empresaId";
inline constexpr const char *sucursalId = "sucursalId";
inline constexpr const char *userId = "userId";
inline constexpr const char *fechaExpiracionToken = "fechaExpiracionToken";
inline constexpr const char *lastSyncDate = "lastSyncDate";

// Keys of the local settings of this PC.
inline constexpr const char *savename = "savename";
inline constexpr const char *modeDark = "modeDark";
inline constexpr const char *syncArticulosInterval = "syncArticulosInterval";
inline constexpr const char *syncVentasInterval = "syncVentasInterval";
inline constexpr const char *syncParcial = "syncParcial";
inline constexpr const char *useSyncService = "useSyncService";
inline constexpr const char *hostFDB = "hostFDB";
inline constexpr const char *portFDB = "portFDB";
inline constexpr const char *pathFDB = "pathFDB";
inline constexpr const char *usernameFDB = "usernameFDB";
inline constexpr const char *passwordFDB = "passwordFDB";
inline constexpr const char *fechaSincronizacionInicial = "fechaSincronizacionInicial";
inline constexpr const char *isOnline = "isOnline";
inline constexpr const char *autoSyncArticulos = "autoSyncArticulos";
inline constexpr const char *applyAnimations = "applyAnimations";

// Removed by the logout, in this order. Besides the session keys above it names keys of
// earlier versions of the program that nothing writes any more.
inline constexpr std::array<const char *, 18> clearedOnLogout = {
    "token",     "username", "firstName",    "lastName",  "birthDate", "mail",
    "phoneUser", "rol",      "passwordMail", "password",  "sucursal",  "numberQuotes",
    "userIdInt", "userId",   "userImageUrl", "empresaId", "jwt",       "fechaExpiracionToken"};

} // namespace corvane::PreferenceKeys

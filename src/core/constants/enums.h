#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace corvane {

// The small enumerations shared by the article lists, the article synchronisation, the snack
// bars and the entry animations. Several users switch on a member's index, so the order of
// the members is part of their meaning and must not change.

// Data flow of an article list: all articles, or those chosen for partial synchronisation.
enum class FlujoProvider { queryArticles, querySyncParcialArticles };

// Stock filter of the article lists; the default is todas.
enum class Existencias { todas, si, no, negativa, conflicto };

// Result of a manual article synchronisation.
enum class SyncOutcome { success, cancelled };

// Entry animation of the animated views.
enum class AnimationType { fadeIn };

// Kind of a user message; the message colour is chosen by index.
enum class SnackBarType { info, alert, danger, success };

// What a one-article synchronisation pushes.
enum class TypeArticleSync { stock, prices, images };

// Name of each enumeration and of its members, in index order.
template <typename E> struct EnumInfo;

template <> struct EnumInfo<FlujoProvider> {
    static constexpr const char *typeName = "FlujoProvider";
    static constexpr std::array<const char *, 2> names = {"queryArticles", "querySyncParcialArticles"};
};

template <> struct EnumInfo<Existencias> {
    static constexpr const char *typeName = "Existencias";
    static constexpr std::array<const char *, 5> names = {"todas", "si", "no", "negativa", "conflicto"};
};

template <> struct EnumInfo<SyncOutcome> {
    static constexpr const char *typeName = "SyncOutcome";
    static constexpr std::array<const char *, 2> names = {"success", "cancelled"};
};

template <> struct EnumInfo<AnimationType> {
    static constexpr const char *typeName = "AnimationType";
    static constexpr std::array<const char *, 1> names = {"fadeIn"};
};

template <> struct EnumInfo<SnackBarType> {
    static constexpr const char *typeName = "SnackBarType";
    static constexpr std::array<const char *, 4> names = {"info", "alert", "danger", "success"};
};

template <> struct EnumInfo<TypeArticleSync> {
    static constexpr const char *typeName = "TypeArticleSync";
    static constexpr std::array<const char *, 3> names = {"stock", "prices", "images"};
};

template <typename E>
concept NamedEnum = requires {
    EnumInfo<E>::typeName;
    EnumInfo<E>::names;
};

template <NamedEnum E> constexpr std::size_t enumCount() {
    return EnumInfo<E>::names.size();
}

// Position of the member, from 0 in declaration order.
template <NamedEnum E> constexpr int enumIndex(E value) {
    return static_cast<int>(value);
}

// Every member in index order.
template <NamedEnum E> constexpr std::array<E, enumCount<E>()> enumValues() {
    std::array<E, enumCount<E>()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

template <NamedEnum E> constexpr std::optional<E> enumFromIndex(int index) {
    if (index < 0 || std::size_t(index) >= enumCount<E>())
        return std::nullopt;
    return static_cast<E>(index);
}

// The member's own name: "images".
template <NamedEnum E> QString enumName(E value) {
    return QString::fromLatin1(EnumInfo<E>::names[std::size_t(enumIndex(value))]);
}

// The enumeration's name, a point and the member's name: "TypeArticleSync.images".
template <NamedEnum E> QString enumText(E value) {
    return QString::fromLatin1(EnumInfo<E>::typeName) + QLatin1Char('.') + enumName(value);
}

// The member of that exact name, none when there is no such member.
template <NamedEnum E> std::optional<E> enumFromName(QStringView name) {
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        if (name == QLatin1String(EnumInfo<E>::names[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace corvane

#pragma once
// Names and paths of template nodes, fixed when the game is built. A scene keeps one table of
// them (its *_paths.h) that its template builder, its controller, its tutorial and its tests all
// use: each node is named once, and a path is names joined by '/', so renaming a node in the
// table renames every path through it.
//
//     inline constexpr NodePath kChild{"Child"};
//     inline constexpr auto kGrid = kChild / "list" / "scroll" / "grid";
//
// A path is a std::string_view and a std::string (root.find(kGrid), parts::text(body, kTitle,
// ...)); kGrid / std::to_string(i) / kBg joins a part known only when the game runs.
//
// Automation scripts (tests/e2e) keep their paths as text: playing each script finds a rename.

#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t N>
struct NodePath {
    char chars[N] = {};

    constexpr NodePath() = default;
    constexpr NodePath(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
    }

    constexpr std::string_view view() const { return {chars, N - 1}; }
    constexpr operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    constexpr const char* c_str() const { return chars; }

    friend constexpr bool operator==(const NodePath& path, std::string_view text) {
        return path.view() == text;
    }
};

template <std::size_t A, std::size_t B>
constexpr NodePath<A + B> operator/(const NodePath<A>& a, const NodePath<B>& b) {
    // A - 1 characters, the '/', B - 1 characters and the terminating zero.
    NodePath<A + B> out;
    for (std::size_t i = 0; i + 1 < A; ++i) out.chars[i] = a.chars[i];
    out.chars[A - 1] = '/';
    for (std::size_t i = 0; i < B; ++i) out.chars[A + i] = b.chars[i];
    return out;
}

template <std::size_t A, std::size_t B>
constexpr NodePath<A + B> operator/(const NodePath<A>& a, const char (&b)[B]) {
    return a / NodePath<B>(b);
}

// A path with a part known only when the game runs (a list entry's key, a star count).
struct JoinedPath {
    std::string text;

    operator std::string_view() const { return text; }
    operator const std::string&() const { return text; }

    friend JoinedPath operator/(JoinedPath a, std::string_view b) {
        a.text += '/';
        a.text += b;
        return a;
    }
};

template <std::size_t A>
JoinedPath operator/(const NodePath<A>& a, std::string_view b) {
    return JoinedPath{std::string(a.view())} / b;
}

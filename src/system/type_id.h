#pragma once
// 64-bit type identifiers: the FNV-1a hash of a type's name text.
//
// The name text of every value type and every toolkit class lives in one trait,
// QZTypeName<T>::value, computed at compile time; QZTypeId<T> hashes it. Name texts:
//   fundamentals by keyword ("int", "unsigned short");
//   classes as "class " or "struct " plus the qualified name ("class QZSystem::QZBase");
//   templates with their arguments between "<" and ">", separated by "," without blanks,
//   the allocator of a standard container written out, and one blank between two closing
//   brackets ("class std::vector<int,class std::allocator<int> >");
//   pointers as the pointee's text followed by "*" ("float*").
// `unsigned int` keeps its own text inside other names but shares the id of `int`, so an
// item stored as one can be read as the other.
//
// Toolkit classes name themselves with QZ_TYPE_NAME at global namespace scope, beside
// their definition.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QZSystem {

constexpr std::uint64_t QZFnv1a64(std::string_view text) noexcept {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Specialisations provide `static constexpr std::string_view value`.
template <class T>
struct QZTypeName;

namespace TypeNameDetail {

// The texts of Parts..., joined into one constant string of static storage.
template <const std::string_view&... Parts>
struct Join {
  static constexpr auto storage = [] {
    std::array<char, (Parts.size() + ... + 0) + 1> text{};
    std::size_t at = 0;
    for (std::string_view part : {Parts...})
      for (char c : part) text[at++] = c;
    return text;
  }();
  static constexpr std::string_view value{storage.data(), storage.size() - 1};
};

inline constexpr std::string_view kComma = ",";
inline constexpr std::string_view kStar = "*";
inline constexpr std::string_view kVector = "class std::vector<";
inline constexpr std::string_view kAllocator = "class std::allocator<";
inline constexpr std::string_view kPair = "struct std::pair<";
inline constexpr std::string_view kSpacedClose = " >";

// The bracket that closes a template argument list whose last argument is T.
template <class T>
inline constexpr std::string_view kCloseAfter =
    QZTypeName<T>::value.ends_with('>') ? std::string_view(" >") : std::string_view(">");

}  // namespace TypeNameDetail

#define QZ_FUNDAMENTAL_TYPE_NAME(Type, Text)                   \
  template <>                                                  \
  struct QZTypeName<Type> {                                    \
    static constexpr std::string_view value = Text;            \
  }
QZ_FUNDAMENTAL_TYPE_NAME(bool, "bool");
QZ_FUNDAMENTAL_TYPE_NAME(char, "char");
QZ_FUNDAMENTAL_TYPE_NAME(unsigned char, "unsigned char");
QZ_FUNDAMENTAL_TYPE_NAME(short, "short");
QZ_FUNDAMENTAL_TYPE_NAME(unsigned short, "unsigned short");
QZ_FUNDAMENTAL_TYPE_NAME(int, "int");
QZ_FUNDAMENTAL_TYPE_NAME(unsigned int, "unsigned int");
QZ_FUNDAMENTAL_TYPE_NAME(float, "float");
QZ_FUNDAMENTAL_TYPE_NAME(double, "double");
QZ_FUNDAMENTAL_TYPE_NAME(std::string,
                         "class std::basic_string<char,struct std::char_traits<char>,"
                         "class std::allocator<char> >");
#undef QZ_FUNDAMENTAL_TYPE_NAME

template <class T>
struct QZTypeName<T*> {
  static constexpr std::string_view value =
      TypeNameDetail::Join<QZTypeName<T>::value, TypeNameDetail::kStar>::value;
};

template <class T>
struct QZTypeName<std::vector<T>> {
  static constexpr std::string_view value =
      TypeNameDetail::Join<TypeNameDetail::kVector, QZTypeName<T>::value, TypeNameDetail::kComma,
                           TypeNameDetail::kAllocator, QZTypeName<T>::value,
                           TypeNameDetail::kCloseAfter<T>, TypeNameDetail::kSpacedClose>::value;
};

template <class A, class B>
struct QZTypeName<std::pair<A, B>> {
  static constexpr std::string_view value =
      TypeNameDetail::Join<TypeNameDetail::kPair, QZTypeName<A>::value, TypeNameDetail::kComma,
                           QZTypeName<B>::value, TypeNameDetail::kCloseAfter<B>>::value;
};

template <class T>
inline constexpr std::uint64_t QZTypeId = QZFnv1a64(QZTypeName<T>::value);

template <>
inline constexpr std::uint64_t QZTypeId<unsigned int> = QZTypeId<int>;

}  // namespace QZSystem

// Names a toolkit class for QZTypeName; use at global namespace scope:
//   QZ_TYPE_NAME(QZChem::QZMolBase, "class QZChem::QZMolBase");
#define QZ_TYPE_NAME(Type, Text)                               \
  template <>                                                  \
  struct QZSystem::QZTypeName<Type> {                          \
    static constexpr std::string_view value = Text;            \
  }

// Half floats belong to the platform layer; their name is kept here with the others.
namespace QZPlatform {
class QZHalfFloat;
}
QZ_TYPE_NAME(QZPlatform::QZHalfFloat, "struct QZPlatform::QZHalfFloat");

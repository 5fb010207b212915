// The layer grammar an InChI must pass before the library parses it. The check follows
// the main layers as the library writes them, with every atom number within its
// component; a cut formula ("InChI=1S/H2O.") or a connection layer that leaves atoms of a
// component out ("InChI=1S/C2H6/c2") never reaches the library. The fixed-H layers (from
// "/f", with "/o") are checked for their alphabet and number sizes only: their forms
// ("m" for a piece that repeats the main layer, "3h" for a hydrogen less) are the
// library's to read, and fuzzing found its reader of them sound. A reconnected layer
// ("/r") holds a whole structure again and is checked as the main one is.

#include <algorithm>
#include <string_view>
#include <vector>

#include "chem/formats/inchi.h"
#include "chem/model/elements.h"

namespace QZChem {

namespace {

// Larger values are rejected long before they could overflow anything.
constexpr unsigned kMaxValue = 100000;
constexpr unsigned kMaxComponents = 1023;
constexpr unsigned kMaxFormulaAtoms = 32767;

struct Component {
  unsigned bound = 0;      // the largest atom number of the component
  bool connected = false;  // two or more heavy atoms: the /c layer must join them
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number without leading zeros; 0 only when allowZero. Advances i.
bool ReadNumber(std::string_view s, std::size_t& i, unsigned& value, bool allowZero = false) {
  if (i >= s.size() || !IsDigit(s[i])) return false;
  if (s[i] == '0') {
    ++i;
    value = 0;
    return allowZero && (i >= s.size() || !IsDigit(s[i]));
  }
  value = 0;
  while (i < s.size() && IsDigit(s[i])) {
    value = value * 10 + static_cast<unsigned>(s[i] - '0');
    if (value > kMaxValue) return false;
    ++i;
  }
  return true;
}

// The formula layer: components joined by '.', each an optional multiplier and one or
// more element symbols with optional counts; with wildcards also the pseudo-element "Zz"
// of an InChI=1B.
bool ReadFormula(std::string_view formula, bool wildcards, std::vector<Component>& components) {
  if (formula.empty()) return false;
  unsigned atoms = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = formula.find('.', start);
    const std::string_view piece = formula.substr(start, dot == std::string_view::npos ? dot : dot - start);
    std::size_t i = 0;
    unsigned multiplier = 1;
    if (!piece.empty() && IsDigit(piece[0]) && !ReadNumber(piece, i, multiplier)) return false;
    unsigned heavy = 0;
    unsigned hydrogens = 0;
    bool any = false;
    while (i < piece.size()) {
      const char upper = piece[i++];
      char lower = 0;
      if (i < piece.size() && piece[i] >= 'a' && piece[i] <= 'z') lower = piece[i++];
      const bool pseudo = wildcards && upper == 'Z' && lower == 'z';
      const unsigned element = pseudo ? 0 : QZElementFromSymbolLetters(upper, lower);
      if (element == 0 && !pseudo) return false;
      unsigned count = 1;
      if (i < piece.size() && IsDigit(piece[i]) && !ReadNumber(piece, i, count)) return false;
      (element == 1 ? hydrogens : heavy) += count;
      if (heavy + hydrogens > kMaxFormulaAtoms) return false;
      any = true;
    }
    if (!any) return false;
    atoms += multiplier * (heavy + hydrogens);
    if (atoms > kMaxFormulaAtoms || components.size() + multiplier > kMaxComponents) return false;
    components.insert(components.end(), multiplier, Component{heavy > 0 ? heavy : hydrogens, heavy >= 2});
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

enum class Last { Start, Number, Dash, Open, Comma, Close, Letter, Count, Sign };

// A /c piece: atom numbers joined by '-', branches in parentheses separated by ','. A
// component of two or more heavy atoms must name every one of its atoms.
bool CheckConnections(std::string_view piece, const Component& component) {
  std::vector<bool> seen(component.bound + 1, false);
  Last last = Last::Start;
  unsigned depth = 0;
  for (std::size_t i = 0; i < piece.size();) {
    const char c = piece[i];
    const bool afterAtom = last == Last::Number || last == Last::Close;
    if (IsDigit(c)) {
      if (last == Last::Number) return false;
      unsigned n = 0;
      if (!ReadNumber(piece, i, n) || n > component.bound) return false;
      seen[n] = true;
      last = Last::Number;
      continue;
    }
    if (!afterAtom) return false;
    if (c == '-') {
      last = Last::Dash;
    } else if (c == '(') {
      if (++depth > kMaxComponents) return false;
      last = Last::Open;
    } else if (c == ',' && depth > 0) {
      last = Last::Comma;
    } else if (c == ')' && depth > 0) {
      --depth;
      last = Last::Close;
    } else {
      return false;
    }
    ++i;
  }
  if (!piece.empty() && (depth != 0 || (last != Last::Number && last != Last::Close))) return false;
  if (component.connected) {
    for (unsigned n = 1; n <= component.bound; ++n) {
      if (!seen[n]) return false;
    }
  }
  return true;
}

// A /h piece: atom numbers and ranges with their hydrogen counts ("1-2,4H2"), mobile
// groups ("(H2,1,2)", "(H-,1,2)"); after /i also isotopic counts ("D2", "1T").
bool CheckHydrogens(std::string_view piece, const Component& component) {
  Last last = Last::Start;
  bool inGroup = false;
  for (std::size_t i = 0; i < piece.size();) {
    const char c = piece[i];
    if (IsDigit(c)) {
      unsigned n = 0;
      if (!ReadNumber(piece, i, n)) return false;
      if (last == Last::Letter) {
        last = Last::Count;
      } else if (last == Last::Start || last == Last::Comma || last == Last::Dash) {
        if (n > component.bound) return false;
        last = Last::Number;
      } else {
        return false;
      }
      continue;
    }
    switch (c) {
      case 'H':
      case 'D':
      case 'T':
        if (last != Last::Start && last != Last::Number && last != Last::Open && last != Last::Count &&
            last != Last::Letter) {
          return false;
        }
        last = Last::Letter;
        break;
      case '-':
        if (last == Last::Number) {
          last = Last::Dash;
        } else if (inGroup && (last == Last::Letter || last == Last::Count)) {
          last = Last::Sign;
        } else {
          return false;
        }
        break;
      case ',':
        if (last == Last::Start || last == Last::Comma || last == Last::Open || last == Last::Dash) return false;
        last = Last::Comma;
        break;
      case '(':
        if (inGroup || (last != Last::Start && last != Last::Comma && last != Last::Close)) return false;
        inGroup = true;
        last = Last::Open;
        break;
      case ')':
        if (!inGroup || last != Last::Number) return false;
        inGroup = false;
        last = Last::Close;
        break;
      default:
        return false;
    }
    ++i;
  }
  return !inGroup && last != Last::Comma && last != Last::Dash && last != Last::Open;
}

// Comma-separated items of a stereo or isotope layer, each checked by the function.
template <typename Item>
bool CheckItems(std::string_view piece, Item item) {
  if (piece.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = piece.find(',', start);
    const std::string_view one = piece.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (one.empty() || !item(one)) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool IsParity(char c) { return c == '+' || c == '-' || c == '?'; }

// "n-m+" of /b, "n-" of /t.
bool CheckStereo(std::string_view piece, const Component& component, bool bond) {
  return CheckItems(piece, [&](std::string_view item) {
    std::size_t i = 0;
    unsigned n = 0;
    if (!ReadNumber(item, i, n) || n > component.bound) return false;
    if (bond) {
      if (i >= item.size() || item[i] != '-') return false;
      ++i;
      if (!ReadNumber(item, i, n) || n > component.bound) return false;
    }
    return i + 1 == item.size() && IsParity(item[i]);
  });
}

// "n+1", "n-2", "nD", "nD2", "nT" of /i.
bool CheckIsotopes(std::string_view piece, const Component& component) {
  return CheckItems(piece, [&](std::string_view item) {
    std::size_t i = 0;
    unsigned n = 0;
    if (!ReadNumber(item, i, n) || n > component.bound || i >= item.size()) return false;
    while (i < item.size()) {
      const char c = item[i++];
      if (c == '+' || c == '-') {
        if (!ReadNumber(item, i, n, true)) return false;
      } else if (c == 'D' || c == 'T' || c == 'H') {
        if (i < item.size() && IsDigit(item[i]) && !ReadNumber(item, i, n)) return false;
      } else {
        return false;
      }
    }
    return true;
  });
}

// A charge piece of /q or /p: nothing, or a sign and a number.
bool CheckCharge(std::string_view piece) {
  if (piece.empty()) return true;
  if (piece[0] != '+' && piece[0] != '-') return false;
  std::size_t i = 1;
  unsigned n = 0;
  return ReadNumber(piece, i, n) && i == piece.size();
}

// The ';'-separated pieces of a layer, one per component in formula order ("2*" before
// a piece covers two components); the check gets each piece with its component. Missing
// trailing pieces are checked as empty ones.
template <typename Check>
bool CheckPieces(std::string_view layer, const std::vector<Component>& components, Check check) {
  std::size_t index = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semicolon = layer.find(';', start);
    std::string_view piece = layer.substr(start, semicolon == std::string_view::npos ? semicolon : semicolon - start);
    unsigned repeat = 1;
    const std::size_t star = piece.find('*');
    if (star != std::string_view::npos) {
      std::size_t i = 0;
      if (!ReadNumber(piece, i, repeat) || i != star) return false;
      piece.remove_prefix(star + 1);
    }
    for (unsigned r = 0; r < repeat; ++r, ++index) {
      if (index >= components.size() || !check(piece, components[index])) return false;
    }
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  for (; index < components.size(); ++index) {
    if (!check(std::string_view(), components[index])) return false;
  }
  return true;
}

bool OnlyOf(std::string_view text, std::string_view allowed) {
  return std::all_of(text.begin(), text.end(), [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

// A fixed-H layer's body: letters, digits and the layers' punctuation, with no number
// beyond kMaxValue.
bool IsFixedHBody(std::string_view body) {
  for (std::size_t i = 0; i < body.size();) {
    const char c = body[i];
    if (IsDigit(c)) {
      unsigned value = 0;
      while (i < body.size() && IsDigit(body[i])) {
        value = value * 10 + static_cast<unsigned>(body[i++] - '0');
        if (value > kMaxValue) return false;
      }
      continue;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && std::string_view("+-?.,;*()").find(c) == std::string_view::npos) return false;
    ++i;
  }
  return true;
}

// The main layers of one structure from its formula at layers[k] (k left at the first
// layer after them: "/f", "/r" or the end).
bool CheckMainLayers(const std::vector<std::string_view>& layers, std::size_t& k, bool wildcards) {
  std::vector<Component> components;
  if (!ReadFormula(layers[k], wildcards, components)) return false;
  bool connections = false;
  for (++k; k < layers.size(); ++k) {
    const std::string_view layer = layers[k];
    if (layer.empty()) return false;
    if (layer[0] == 'f' || layer[0] == 'r') break;
    const std::string_view body = layer.substr(1);
    bool ok = false;
    switch (layer[0]) {
      case 'c':
        if (connections || body.empty()) return false;
        connections = true;
        ok = CheckPieces(body, components, CheckConnections);
        break;
      case 'h':
        ok = CheckPieces(body, components, CheckHydrogens);
        break;
      case 'b':
      case 't':
        ok = CheckPieces(body, components, [bond = layer[0] == 'b'](std::string_view piece, const Component& c) {
          return CheckStereo(piece, c, bond);
        });
        break;
      case 'i':
        ok = body.empty() || CheckPieces(body, components, CheckIsotopes);
        break;
      case 'q':
      case 'p':
        ok = CheckPieces(body, components, [](std::string_view piece, const Component&) { return CheckCharge(piece); });
        break;
      case 'm':
        ok = !body.empty() && OnlyOf(body, "0123456789.");
        break;
      case 's':
        ok = body.size() == 1 && body[0] >= '1' && body[0] <= '3';
        break;
      default:
        return false;
    }
    if (!ok) return false;
  }
  if (!connections) {
    for (const Component& c : components) {
      if (c.connected) return false;
    }
  }
  return true;
}

// The fixed-H layers from "/f" at layers[k]: an optional formula of their own, then
// hydrogens, charges, stereo, isotopes and the component order "/o" (k left at "/r" or
// the end).
bool CheckFixedHLayers(const std::vector<std::string_view>& layers, std::size_t& k, bool wildcards) {
  const std::string_view formula = layers[k].substr(1);
  std::vector<Component> components;
  if (!formula.empty() && !ReadFormula(formula, wildcards, components)) return false;
  for (++k; k < layers.size(); ++k) {
    const std::string_view layer = layers[k];
    if (layer.empty()) return false;
    if (layer[0] == 'r') break;
    if (std::string_view("hqbtmsio").find(layer[0]) == std::string_view::npos || !IsFixedHBody(layer.substr(1))) {
      return false;
    }
  }
  return true;
}

// One structure: its main layers and, when present, its fixed-H layers.
bool CheckStructure(const std::vector<std::string_view>& layers, std::size_t& k, bool wildcards) {
  if (!CheckMainLayers(layers, k, wildcards)) return false;
  return k == layers.size() || layers[k][0] != 'f' || CheckFixedHLayers(layers, k, wildcards);
}

}  // namespace

bool QZIsWellFormedInChI(std::string_view inchi) {
  std::string_view rest;
  bool wildcards = false;
  for (const std::string_view prefix : {std::string_view("InChI=1S/"), std::string_view("InChI=1/"),
                                        std::string_view("InChI=1B/")}) {
    if (inchi.substr(0, prefix.size()) == prefix) {
      rest = inchi.substr(prefix.size());
      wildcards = prefix[7] == 'B';
    }
  }
  if (rest.empty()) return false;
  std::vector<std::string_view> layers;
  for (std::size_t start = 0;;) {
    const std::size_t slash = rest.find('/', start);
    layers.push_back(rest.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::size_t k = 0;
  if (!CheckStructure(layers, k, wildcards)) return false;
  if (k == layers.size()) return true;
  // The reconnected structure: "/r" and its formula, then its own layers.
  layers[k].remove_prefix(1);
  return CheckStructure(layers, k, wildcards) && k == layers.size();
}

}  // namespace QZChem

// The V3000 body of the MDL reader: "M  V30 " lines from "BEGIN CTAB" to "M  END".

#include <climits>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/formats/internal/mdl_read_record.h"
#include "chem/formats/mdl_layout.h"
#include "chem/formats/mdl_reader.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/group.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/perceive/kekule.h"
#include "chem/perceive/mdl_stereo.h"
#include "system/error_handler.h"
#include "system/string_edit.h"
#include "system/string_split.h"

namespace QZChem::QZMDLRead {

namespace {

using QZSystem::QZGlobalErrorHandler;

// Turns the body of one V3000 record into atoms, bonds and stereo groups of the molecule.
// ReadV3000 runs a V3000Body, whose Read takes the lines in file order: header and counts, atoms,
// bonds, then what stands before "M  END". The text helpers join continued lines and cut them into
// words and keyword fields, which the line readers then interpret. Atoms must come before bonds
// and collections, because both name atoms by file index and find them through the same index map
// and atom table. A reader that returns false ends the record, while many smaller problems only
// warn and the reading goes on.
constexpr std::string_view kPrefix = "M  V30 ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// File indexes of atoms (or bonds) to positions in the block. Indexes that run 1, 2, 3,
// ... need no map; the first one out of that run starts it.
class IndexMap {
 public:
  // Expects positions 0, 1, 2, ... in call order. For the file indexes 1, 2, 5 the first two only
  // raise last_ to 2; the 5 at position 2 writes 1->0 and 2->1 into the map and then adds 5->2.
  // Indexes below 1 and repeated ones are refused and change nothing.
  bool Add(long index, unsigned position) {
    if (index <= 0 || Lookup(index)) return false;
    if (!mapped_ && index == static_cast<long>(position) + 1) {
      last_ = index;
      return true;
    }
    if (!mapped_) {
      for (long i = 1; i <= last_; ++i) map_[i] = static_cast<unsigned>(i - 1);
      mapped_ = true;
    }
    map_[index] = position;
    return true;
  }
  // Gives the position of a file index, or nothing for an index that was not added. Without a map
  // the position is simply index - 1.
  std::optional<unsigned> Lookup(long index) const {
    if (!mapped_) {
      if (index >= 1 && index <= last_) return static_cast<unsigned>(index - 1);
      return std::nullopt;
    }
    const auto found = map_.find(index);
    if (found == map_.end()) return std::nullopt;
    return found->second;
  }

 private:
  // While mapped_ is false, exactly the indexes 1 to last_ are present, at positions 0 to last_ -
  // 1. Once the map is in use this field is no longer consulted.
  long last_ = 0;
  bool mapped_ = false;
  std::map<long, unsigned> map_;
};

// Digits with at most one '-' and nothing else.
std::optional<long> StrictInt(std::string_view word) {
  if (word.empty()) return std::nullopt;
  long value = 0;
  bool negative = false;
  bool digits = false;
  for (char c : word) {
    if (c == '-' && !negative) {
      negative = true;
    } else if (IsDigit(c)) {
      digits = true;
      // Growth stops once the value has reached INT_MAX, and the cut below brings it back to that
      // limit. With a 64-bit long, 99999999999 gives 2147483647.
      if (value < INT_MAX) value = value * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  // A lone "-" has no digits and is no number.
  if (!digits) return std::nullopt;
  if (value > INT_MAX) value = INT_MAX;
  return negative ? -value : value;
}

// A decimal: optional '-', digits with at most one '.', at most seven decimals.
bool ParseDecimal(std::string_view text, std::size_t& pos, float& value) {
  std::size_t p = pos;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (p == text.size()) return false;
  bool negative = false;
  if (text[p] == '-') {
    negative = true;
    ++p;
  }
  double whole = 0.0;
  double fraction = 0.0;
  double place = 0.1;
  bool point = false;
  unsigned decimals = 0;
  for (; p < text.size() && text[p] != ' ' && text[p] != '\t'; ++p) {
    const char c = text[p];
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (!IsDigit(c)) {
      return false;
    } else if (point) {
      // The limit counts digits after the point, trailing zeros included.
      if (++decimals > 7) return false;
      fraction += (c - '0') * place;
      place /= 10.0;
    } else {
      whole = whole * 10.0 + (c - '0');
    }
  }
  const double v = whole + fraction;
  value = static_cast<float>(negative ? -v : v);
  pos = p;
  return true;
}

// The next blank-separated word from pos.
std::string_view NextWord(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  const std::size_t begin = pos;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
  return text.substr(begin, pos - begin);
}

// Whether an atom type is an atom list: "[" and its elements, or "NOT" in any case and
// then "[", with or without blanks between them (a quoted type may hold them).
bool IsAtomList(std::string_view type) {
  if (type.size() >= 2 && type[0] == '[') return true;
  // Five characters are the shortest negated list that counts: "NOT", the bracket and one more
  // character.
  if (type.size() < 5 || QZSystem::QZStringToLower(std::string(type.substr(0, 3))) != "not") return false;
  type.remove_prefix(3);
  while (!type.empty() && (type[0] == ' ' || type[0] == '\t')) type.remove_prefix(1);
  return type.size() >= 2 && type[0] == '[';
}

// The next field from pos: a blank-separated word, or a value in double quotes, which may
// hold blanks and writes a double quote inside as two; the quotes are not part of the
// value. An opening quote without its closing one is an ordinary word.
std::string NextField(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos < text.size() && text[pos] == '"') {
    std::string value;
    for (std::size_t p = pos + 1; p < text.size(); ++p) {
      if (text[p] != '"') {
        value += text[p];
      } else if (p + 1 < text.size() && text[p + 1] == '"') {
        value += '"';
        ++p;
      } else {
        // Only a closing quote moves pos. If none is found, the collected value is dropped and the
        // text is read again from the opening quote as a plain word.
        pos = p + 1;
        return value;
      }
    }
  }
  return std::string(NextWord(text, pos));
}

// One logical line: physical lines joined while they end in '-'. Each must begin with
// the prefix; the first keeps it when asked. A line that does not begin with the prefix
// fails (and is handed out when it was the first).
bool ReadLogicalLine(LineSource& lines, std::string& out, bool keepPrefix) {
  std::string line;
  out.clear();
  if (!lines.Read(line)) return false;
  if (!StartsWith(line, kPrefix)) {
    out = line;
    return false;
  }
  out.append(line, keepPrefix ? 0 : kPrefix.size());
  // The test is repeated on the joined text, so a continuation line that itself ends in '-' draws
  // in the next one.
  while (!out.empty() && out.back() == '-') {
    out.pop_back();
    if (!lines.Read(line) || !StartsWith(line, kPrefix)) return false;
    out.append(line, kPrefix.size());
  }
  return true;
}

// Puts the delimiters of keyword lists in words of their own: "=(" and ")".
std::vector<std::string> SplitTokens(const std::string& text) {
  std::vector<std::string> words;
  QZSystem::QZSplitWhitespace(words, text, false, 0, nullptr);
  std::vector<std::string> out;
  auto push = [&out](std::string word) {
    if (!word.empty()) out.push_back(std::move(word));
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    // A word that begins with a quote is kept as it is, so brackets in it are not taken for list
    // delimiters.
    if (word[0] == '"') {
      out.push_back(word);
      continue;
    }
    bool close = false;
    // The bracket is taken off first and put back as a word of its own at the end, after whatever
    // the rest of the word yields. A lone ")" already is such a word.
    if (word.size() > 1 && word.back() == ')') {
      word.pop_back();
      close = true;
    }
    if (const std::size_t open = word.find("=("); open != std::string::npos) {
      push(word.substr(0, open));
      out.push_back("=(");
      push(word.substr(open + 2));
    } else if (!close && word.size() > 1 && word.back() == '=') {
      // The list bracket may stand apart from its key, as in "ATOMS= (2 1 3)". The bracket is then
      // removed from the next word, and that word is passed over if nothing else was in it.
      if (i + 1 < words.size() && words[i + 1][0] == '(') {
        push(word.substr(0, word.size() - 1));
        out.push_back("=(");
        words[i + 1].erase(0, 1);
        if (words[i + 1].empty()) ++i;
      }
      continue;  // a key without value is dropped
    } else {
      push(word);
    }
    if (close) out.push_back(")");
  }
  return out;
}

// The keyword field that starts at words[index], with its list or its detached value;
// returns the number of further words taken.
std::size_t JoinKeyValue(const std::vector<std::string>& words, std::size_t index, std::string& text) {
  text = words[index];
  const std::size_t next = index + 1;
  if (next >= words.size()) return 0;
  if (words[next] == "=(") {
    text += "=(";
    std::size_t i = next + 1;
    bool first = true;
    for (; i < words.size(); ++i) {
      if (words[i] == ")") {
        text += ')';
        return i - index;
      }
      if (!first) text += ' ';
      text += words[i];
      first = false;
    }
    // A list without its closing bracket takes all the remaining words, and its text then has no
    // ')'.
    return i - 1 - index;
  }
  // The sign may be detached from both sides ("CHG = 1", two further words) or only from the key
  // ("CHG =1", one further word, handled below).
  if (words[next] == "=") {
    text += '=';
    if (next + 1 < words.size()) {
      text += words[next + 1];
      return 2;
    }
    return 1;
  }
  if (words[next][0] == '=') {
    text += words[next];
    return 1;
  }
  return 0;
}

// A keyword field as key and value; false unless it holds exactly one '='.
bool SplitKeyValue(const std::string& field, std::string& key, std::string& value) {
  const std::size_t eq = field.find('=');
  if (eq == std::string::npos || eq == 0 || field.find('=', eq + 1) != std::string::npos) return false;
  key = field.substr(0, eq);
  value = field.substr(eq + 1);
  return !value.empty();
}

std::optional<long> ValueInt(const std::string& value) { return StrictInt(value); }

// Calls visit(key, value) for each keyword field of the text, in order. A field that is no
// KEY=value warns ("Problem parsing atom properties at line: %s" for `what` "atom") and
// ends the walk.
template <class Visit>
void ForEachKeyword(const std::string& text, const char* what, const std::string& line, Visit visit) {
  const std::vector<std::string> words = SplitTokens(text);
  std::string field, key, value;
  for (std::size_t i = 0; i < words.size(); ++i) {
    i += JoinKeyValue(words, i, field);
    if (!SplitKeyValue(field, key, value)) {
      QZGlobalErrorHandler.Warning("Problem parsing %s properties at line: %s", what, line.c_str());
      return;
    }
    visit(key, value);
  }
}

// The numbers of a "(n a b ...)" list.
std::vector<long> ListNumbers(const std::string& value) {
  std::vector<long> out;
  std::size_t pos = 0;
  const std::string_view text(value);
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '(' || text[pos] == ')')) ++pos;
    const std::size_t begin = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '(' && text[pos] != ')') ++pos;
    if (pos == begin) break;
    const auto number = StrictInt(text.substr(begin, pos - begin));
    if (!number) return {};
    out.push_back(*number);
  }
  return out;
}

// Holds the state of one record and is used for a single Read. Atom positions count from 0 in line
// order and index both record_.atoms and grouped_, so these two must grow together.
class V3000Body {
 public:
  V3000Body(LineSource& lines, Record& record) : lines_(lines), record_(record), mol_(record.mol) {}

  bool Read();

 private:
  // A block of count logical lines between its BEGIN and END lines, each read by readLine
  // with its position.
  bool ReadBlock(unsigned long count, std::string_view begin, std::string_view end, const std::string& beginError,
                 bool (V3000Body::*readLine)(const std::string&, unsigned));
  // The line comes with its prefix, so that warnings can show it as it stands in the file.
  bool ReadAtom(const std::string& line, unsigned position);
  void ReadAtomKeywords(const std::string& text, const std::string& line, AtomRow& row);
  void ReadRGroups(const std::string& value, const std::string& line, AtomRow& row);
  bool ReadBond(const std::string& line, unsigned position);
  // CFG on a bond: by its order a wedge, hash or wavy mark, or "either" on a double bond.
  void ReadBondConfig(QZBondBase& bond, std::optional<long> config);
  bool ReadCollections();
  // False refuses the record; true means the line was used or passed over.
  bool ReadCollection(const std::string& line);
  // Skips logical lines up to one that is (exactly, or begins with) the end text.
  bool SkipBlock(std::string_view end, bool exact);

  LineSource& lines_;
  Record& record_;
  QZMolBase& mol_;
  IndexMap atomIndexes_;
  // Serves to find duplicate bond indexes; nothing here looks a bond up by its index.
  IndexMap bondIndexes_;
  // Set by the first absolute collection that makes a group; later absolute collections add their
  // atoms to it.
  QZGroupBase* absolute_ = nullptr;
  // Keyed by the number that follows the kind, as in STERAC1. Numbers below 1 are not stored, so a
  // STERAC line without a number gets a new group each time.
  std::map<long, QZGroupBase*> racemic_;
  std::map<long, QZGroupBase*> relative_;
  std::vector<bool> grouped_;  // by atom position: in a collection of the record
};

bool V3000Body::Read() {
  std::string line;
  if (!lines_.ReadFixed(line) || !StartsWith(line, "M  V30 BEGIN CTAB")) {
    QZGlobalErrorHandler.Warning("Invalid V3000 connection table format!");
    return false;
  }
  unsigned long counts[5];
  bool ok = lines_.ReadFixed(line) && StartsWith(line, "M  V30 COUNTS");
  if (ok) {
    // The length of "M  V30 COUNTS", so the first word read is the number of atoms.
    std::size_t pos = 13;
    for (unsigned long& value : counts) {
      const std::string_view word = NextWord(line, pos);
      const auto number = StrictInt(word);
      // The '-' is looked for in the word itself because "-0" parses to 0 and would pass the sign
      // test. All five counts must be numbers, though only the atom count, the bond count and the
      // fifth, the chiral flag, are used.
      if (!number || *number < 0 || word.find('-') != std::string_view::npos) {
        ok = false;
        break;
      }
      value = static_cast<unsigned long>(*number);
    }
  }
  if (!ok) {
    QZGlobalErrorHandler.Warning("Invalid V3000 connection table count line!");
    return false;
  }
  QZMDLSetChiralFlag(mol_, counts[4] != 0);

  // The counts are not bounded: the atom table and the per-bond array grow with the
  // lines actually read.
  try {
    if (counts[0] > 0 && !ReadBlock(counts[0], "M  V30 BEGIN ATOM", "M  V30 END ATOM",
                                    std::string("Invalid V3000 atom block format! ") + Title(mol_),
                                    &V3000Body::ReadAtom))
      return false;
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Unable to allocate enough memory for reading all the atoms from V3000 record: %s",
                                 Title(mol_));
    return false;
  }
  // With a count of 0 no block is read here. The BEGIN and END lines of an empty bond block then
  // fall to the loop below, which passes over lines with the prefix that it does not handle.
  try {
    if (counts[1] > 0 && !ReadBlock(counts[1], "M  V30 BEGIN BOND", "M  V30 END BOND",
                                    "Invalid V3000 bond block begin format!", &V3000Body::ReadBond))
      return false;
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Unable to allocate enough memory for reading all the bonds from V3000 record: %s",
                                 Title(mol_));
    return false;
  }
  FinishConnectionTable(record_, true);

  // These flags limit each warning to one per record, however many such blocks it has.
  bool sgroupWarned = false;
  bool rgroupWarned = false;
  for (;;) {
    // Without "M  END" the record would run into the data items and the next record.
    const int next = lines_.Peek();
    if (next < 0 || next == '$' || next == '>') {
      if (next < 0)
        lines_.RefuseAtEnd(kNoEndLine);
      else
        lines_.RefuseBeforeNextLine(kNoEndLine);
      return false;
    }
    lines_.ReadFixed(line);
    if (StartsWith(line, "M  END")) break;
    if (StartsWith(line, "M  V30 BEGIN COLLECTION")) {
      if (!ReadCollections()) return false;
      continue;
    }
    if (StartsWith(line, "M  V30 BEGIN TEMPLATE")) {
      QZGlobalErrorHandler.Warning("Unsupported SCSR Template information ignored");
      if (!SkipBlock("END TEMPLATE", true)) return false;
      continue;
    }
    if (StartsWith(line, "M  V30 BEGIN SGROUP")) {
      if (!sgroupWarned) QZGlobalErrorHandler.Warning("Unsupported Sgroup information ignored");
      sgroupWarned = true;
      if (!SkipBlock("END SGROUP", false)) return false;
      continue;
    }
    if (StartsWith(line, "M  V30 BEGIN RGROUP")) {
      if (!rgroupWarned) QZGlobalErrorHandler.Warning("Unsupported Rgroup definitions ignored");
      rgroupWarned = true;
      if (!SkipBlock("END RGROUP", false)) return false;
      continue;
    }
    // Lines with the prefix that match no case above, such as "M  V30 END CTAB", are passed over
    // without a warning.
    if (!StartsWith(line, kPrefix)) {
      lines_.RefuseAtLine("a line of the connection table does not begin with \"M  V30 \"", &line);
      return false;
    }
  }
  // Stereo atoms that no collection of the file holds form a group of their own.
  if ((record_.flavor & QZIFlavor::MDL::NoV3000StereoGroup) == 0) QZMDLCreateStereoGroup(mol_, false);
  return true;
}

// The end text is compared without the prefix, which ReadLogicalLine has cut off. A block that is
// not closed runs into a line without the prefix, such as "M  END", and fails there.
bool V3000Body::SkipBlock(std::string_view end, bool exact) {
  std::string line;
  for (;;) {
    if (!ReadLogicalLine(lines_, line, false)) return false;
    if (exact ? line == end : StartsWith(line, end)) return true;
  }
}

// The begin and end texts include the prefix, since those two lines are read as they are. Exactly
// count lines lie between them: with a count of 2 and three atom lines, the third is met where END
// is expected and the block fails.
bool V3000Body::ReadBlock(unsigned long count, std::string_view begin, std::string_view end,
                          const std::string& beginError, bool (V3000Body::*readLine)(const std::string&, unsigned)) {
  std::string line;
  if (!lines_.ReadFixed(line) || !StartsWith(line, begin)) {
    QZGlobalErrorHandler.Warning("%s", beginError.c_str());
    return false;
  }
  for (unsigned long i = 0; i < count; ++i) {
    if (!ReadLogicalLine(lines_, line, true)) return false;
    if (!(this->*readLine)(line, static_cast<unsigned>(i))) return false;
  }
  return lines_.ReadFixed(line) && StartsWith(line, end);
}

bool V3000Body::ReadAtom(const std::string& line, unsigned position) {
  // Starts at the blank that ends the prefix, so the words are read from the index on.
  const std::string_view text = std::string_view(line).substr(kPrefix.size() - 1);
  std::size_t pos = 0;
  // The first problem found is kept as a warning format with its text, and one place below reports
  // it and refuses the atom. The later steps run only while there is none.
  const char* problem = nullptr;
  std::string problemText;
  const std::string_view indexWord = NextWord(text, pos);
  const auto index = StrictInt(indexWord);
  if (!index) {
    problem = "Problem parsing atom index field: %s";
    problemText = std::string(text.substr(pos));
  }
  const std::string type = NextField(text, pos);
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  long aamap = 0;
  // Remembered so that the slower second attempt can read the same coordinates again from the
  // start.
  const std::size_t coordsAt = pos;
  if (problem == nullptr) {
    bool decimals = true;
    // Once one coordinate fails, the && keeps the others from being parsed. Values already stored
    // are overwritten by the second attempt.
    for (float& v : xyz) decimals = decimals && ParseDecimal(text, pos, v);
    if (decimals) {
      const auto map = StrictInt(NextWord(text, pos));
      if (map)
        aamap = *map;
      else {
        problem = "Problem parsing atom mapping field: %s";
        problemText = std::string(text.substr(coordsAt));
      }
    } else {
      // Numbers in any notation strtod reads, and a signed mapping field.
      pos = coordsAt;
      std::string words[4];
      for (std::string& word : words) word = std::string(NextWord(text, pos));
      problemText = std::string(text.substr(coordsAt));
      for (int k = 0; k < 3 && problem == nullptr; ++k) {
        char* end = nullptr;
        // Takes forms such as "1.5e-3" that ParseDecimal refuses. The end pointer must reach the
        // end of the word, so "1.5x" is a problem and not 1.5.
        const double v = std::strtod(words[k].c_str(), &end);
        if (words[k].empty() || end == nullptr || *end != '\0')
          problem = "Problem parsing xyz coordinates: %s";
        else
          xyz[k] = static_cast<float>(v);
      }
      if (problem == nullptr) {
        const auto map = StrictInt(words[3]);
        if (map)
          aamap = *map;
        else
          problem = "Problem parsing aamap value: %s";
      }
    }
  }
  if (problem != nullptr) {
    QZGlobalErrorHandler.Warning(problem, problemText.c_str());
    QZGlobalErrorHandler.Warning("Invalid V3000 atom block format at line: %s", line.c_str());
    return false;
  }
  if (*index < 1) {
    QZGlobalErrorHandler.Warning("Invalid V3000 atom index, %ld!", *index);
    return false;
  }
  // The index is checked before the atom is made, so a refused line leaves no atom behind.
  if (!atomIndexes_.Add(*index, position)) {
    QZGlobalErrorHandler.Warning("Invalid V3000 duplicate atom index, %ld!", *index);
    return false;
  }

  QZAtomBase* atom = mol_.NewAtom(0u);
  if (atom == nullptr) return false;
  // The new row lands at this line's position, the one just stored in atomIndexes_. The reference
  // taken below holds only until the next row is added, so it must not outlive this call.
  record_.atoms.push_back(AtomRow{QZMDLAtomEntry{atom, 0, 0, 0}});
  AtomRow& row = record_.atoms.back();
  grouped_.push_back(false);

  // A quoted type with a blank inside ("C X") is no element, however it begins.
  const std::string trimmed = QZSystem::QZTrimSpaces(type);
  unsigned element = trimmed.find_first_of(" \t") == std::string::npos ? QZGetAtomicNumFromSymbol(trimmed.c_str()) : 0;
  // D and T give hydrogen with isotope 2 or 3. A MASS keyword on the same line is applied later
  // and replaces that isotope.
  if (element == 1 && type == "D") atom->SetIsotope(2);
  if (element == 1 && type == "T") atom->SetIsotope(3);
  // A type that is no element is kept in one of three ways: "R5" as map index 5, an atom list as
  // the name "L", and other types as a name cut to seven characters. The types "R#", "*" and "X"
  // get none of these.
  if (element == 0 && type != "R#" && type != "*" && type != "X") {
    long label = 0;
    if (type.size() >= 2 && (type[0] == 'R' || type[0] == 'r')) {
      const auto number = StrictInt(std::string_view(type).substr(1));
      if (number && *number > 0 && type.find('-') == std::string::npos) label = *number;
    }
    const bool list = IsAtomList(type);
    if (label > 0)
      atom->SetMapIdx(static_cast<unsigned>(label));
    else if (list)
      atom->SetName("L");
    else
      atom->SetName(QZSystem::QZTrimSpaces(type.substr(0, 7)));
  }
  atom->SetAtomicNum(element);
  mol_.SetCoords(atom, xyz);
  // Comes after the R label, so a positive mapping field replaces it: "R5" with mapping 3 ends
  // with map index 3. Zero leaves the label, and a negative value only warns.
  if (aamap > 0)
    atom->SetMapIdx(static_cast<unsigned>(aamap));
  else if (aamap < 0)
    QZGlobalErrorHandler.Warning("Problem parsing atom-atom mapping in line: %s", line.c_str());

  // Must follow SetAtomicNum, because MASS depends on the atomic number and RGROUPS resets it.
  ReadAtomKeywords(std::string(text.substr(pos)), line, row);
  return true;
}

// A known keyword whose number is missing or out of range is ignored without a warning, and the
// atom keeps what it had.
void V3000Body::ReadAtomKeywords(const std::string& text, const std::string& line, AtomRow& row) {
  QZAtomBase& atom = *row.entry.atom;
  ForEachKeyword(text, "atom", line, [&](const std::string& key, const std::string& value) {
    const std::optional<long> number = ValueInt(value);
    if (key == "CHG") {
      if (number && *number >= -15 && *number <= 15) atom.SetFormalCharge(static_cast<int>(*number));
    } else if (key == "CFG") {
      if (number && *number >= 0 && *number <= 3) {
        atom.SetData<unsigned>(QZGetMDLAtomParityTag(), static_cast<unsigned>(*number));
        // Values 0 and 3 are stored on the atom as well, but only 1 and 2 tell the record that it
        // has parities to use.
        if (*number == 1 || *number == 2) record_.parities = true;
      }
    } else if (key == "MASS" && atom.GetAtomicNum() != 0) {
      if (number && *number >= 1 && *number <= 273) atom.SetIsotope(static_cast<unsigned>(*number));
    } else if (key == "VAL") {
      // -1 is stored as 15, a value the range 1 to 14 below cannot produce, so the two cannot be
      // confused.
      if (number && *number == -1) row.entry.valence = 15;
      if (number && *number >= 1 && *number <= 14) row.entry.valence = static_cast<std::uint8_t>(*number);
    } else if (key == "RAD") {
      if (number && *number >= 1 && *number <= 3) row.entry.radical = static_cast<std::uint8_t>(*number);
    } else if (key == "RGROUPS") {
      if (value[0] == '(') ReadRGroups(value, line, row);
    } else if (key != "ATTCHPT" && key != "ATTCHORD" && key != "INVRET" && key != "EXACHG" && key != "CLASS" &&
               key != "SEQID") {
      QZGlobalErrorHandler.Warning("Unrecognized atom property in line: %s", line.c_str());
    }
  });
}

// The list is a count and then the labels, and only the first label is used. "(2 5 7)" makes the
// atom R-group 5 with map index 5 and warns about the rest. This replaces any element or mapping
// read earlier from the line.
void V3000Body::ReadRGroups(const std::string& value, const std::string& line, AtomRow& row) {
  const std::vector<long> labels = ListNumbers(value);
  if (labels.size() < 2) {
    QZGlobalErrorHandler.Warning("Problem parsing Rgroup labels at line: %s", line.c_str());
    return;
  }
  if (labels[0] <= 0 || labels[1] <= 0) return;
  row.entry.atom->SetAtomicNum(0);
  row.entry.atom->SetMapIdx(static_cast<unsigned>(labels[1]));
  row.rgroup = static_cast<int>(labels[1]);
  if (labels[0] > 1) QZGlobalErrorHandler.Warning("Ignored unsupported multiple Rgroup labels at line: %s", line.c_str());
}

bool V3000Body::ReadBond(const std::string& line, unsigned position) {
  const std::string_view text = std::string_view(line).substr(kPrefix.size() - 1);
  // In the order of fields: bond index, type, first atom, second atom. A message must keep the
  // place of its field.
  static constexpr const char* kProblems[] = {
      "Problem parsing bond index field: %s", "Problem parsing bond type field: %s",
      "Problem parsing atom1 endpoint field: %s", "Problem parsing atom2 endpoint field: %s"};
  long fields[4];
  std::size_t pos = 0;
  for (int k = 0; k < 4; ++k) {
    const std::size_t before = pos;
    const auto number = StrictInt(NextWord(text, pos));
    if (!number) {
      QZGlobalErrorHandler.Warning(kProblems[k], std::string(text.substr(before)).c_str());
      QZGlobalErrorHandler.Warning("Invalid V3000 bond block format at line: %s", line.c_str());
      return false;
    }
    fields[k] = *number;
  }
  const long index = fields[0];
  long type = fields[1];
  if (index < 1) {
    QZGlobalErrorHandler.Warning("Invalid V3000 bond index, %ld!", index);
    return false;
  }
  if (!bondIndexes_.Add(index, position)) {
    QZGlobalErrorHandler.Warning("Invalid V3000 duplicate bond index, %ld!", index);
    return false;
  }
  // A negative type is mended to a single bond with a warning and does not refuse the record.
  if (type < 0) {
    QZGlobalErrorHandler.Warning("Invalid V3000 bond type at line: %s", line.c_str());
    type = 1;
  }
  if (fields[2] < 0 || fields[3] < 0) {
    QZGlobalErrorHandler.Warning("Invalid V3000 atom endpoint(s) at line: %s", line.c_str());
    return false;
  }
  // Index 0 and a bond from an atom to itself are refused here, before the lookup, with a message
  // that names the record.
  if (fields[2] == 0 || fields[3] == 0 || fields[2] == fields[3]) {
    QZGlobalErrorHandler.Warning("Illegal bond specification for \"%s\": \"%s\"", Title(mol_), line.c_str());
    return false;
  }
  const auto first = atomIndexes_.Lookup(fields[2]);
  const auto second = atomIndexes_.Lookup(fields[3]);
  static constexpr const char* kCannotCreate = "Invalid V3000 bond block format or unable to create bond!";
  if (!first || !second) {
    QZGlobalErrorHandler.Warning("%s", kCannotCreate);
    return false;
  }
  // The lookup gives a position, not a file index, and that position is the row in record_.atoms.
  QZAtomBase* a = record_.atoms[*first].entry.atom;
  QZAtomBase* b = record_.atoms[*second].entry.atom;
  if (a->GetBond(b) != nullptr) {
    QZGlobalErrorHandler.Warning("Invalid V3000 bond block, duplicate bond endpoints %ld-%ld", fields[2], fields[3]);
    QZGlobalErrorHandler.Warning("%s", kCannotCreate);
    return false;
  }
  // Types 1 to 3 are taken as they are. Type 4 keeps order 1 and is marked aromatic by its integer
  // type and by the flag on the record. Type 0 and types above 4 stay plain single bonds.
  unsigned order = 1;
  int intType = 1;
  if (type >= 1 && type <= 3) {
    order = static_cast<unsigned>(type);
    intType = static_cast<int>(type);
  } else if (type == 4) {
    intType = QZAromaticBondIntType;
    record_.aromatic = true;
  }
  QZBondBase* bond = mol_.NewBond(a, b, order);
  if (bond == nullptr) {
    QZGlobalErrorHandler.Warning("%s", kCannotCreate);
    return false;
  }
  bond->SetIntType(intType);
  // Set before the keywords are read, so that CFG=2 on this bond can take it back in
  // ReadBondConfig.
  if (order == 2) record_.MarkCisTransFromCoords(bond->GetIdx(), true);

  ForEachKeyword(std::string(text.substr(pos)), "bond", line, [&](const std::string& key, const std::string& value) {
    if (key == "CFG")
      ReadBondConfig(*bond, ValueInt(value));
    else if (key == "RXCTR" || key == "ENDPTS" || key == "ATTACH")
      QZGlobalErrorHandler.Warning("The %s bond property is ignored in line %s", key.c_str(), line.c_str());
    else
      QZGlobalErrorHandler.Warning("Unrecognized bond property in line: %s", line.c_str());
  });
  return true;
}

// A missing number and values outside 1 to 3 are ignored. The choice goes by order, so aromatic
// bonds, which have order 1 here, are handled like single bonds.
void V3000Body::ReadBondConfig(QZBondBase& bond, std::optional<long> config) {
  if (!config || *config < 1 || *config > 3) return;
  const unsigned order = bond.GetOrder();
  if (order == 1) {
    if (const auto mark = QZMDLMarkFromV3000Config(1, static_cast<int>(*config))) QZSetMDLBondStereoMark(bond, *mark);
    // The wavy mark, 2, is no wedge, so a record with only such marks does not get the flag.
    if (*config != 2) record_.wedges = true;
  } else if (order == 2 && *config == 2) {
    QZSetMDLBondStereoMark(bond, QZMDLBondMark::DoubleEither);
    // Undoes the mark ReadBond set for double bonds: with "either" the drawn geometry must not
    // decide between cis and trans.
    record_.MarkCisTransFromCoords(bond.GetIdx(), false);
  } else if (order == 2) {
    QZGlobalErrorHandler.Warning("Invalid double bond stereomark ignored on bond number %u of %s", bond.GetIdx() + 1,
                                 Title(mol_));
  } else {
    QZGlobalErrorHandler.Warning("Invalid bond stereomark ignored on bond number %u of %s", bond.GetIdx() + 1,
                                 Title(mol_));
  }
}

bool V3000Body::ReadCollections() {
  std::string line;
  for (;;) {
    if (!ReadLogicalLine(lines_, line, false)) return false;
    if (line == "END COLLECTION") return true;
    const std::vector<std::string> words = SplitTokens(line);
    // ReadCollection uses the first two words without a test, so shorter lines must be stopped
    // here. They are warned about and passed over.
    if (words.size() < 2) {
      QZGlobalErrorHandler.Warning("Invalid collection block format at line: M  V30%s", line.c_str());
      continue;
    }
    // Also accepts an end line with extra blanks or further words, which the exact comparison
    // above misses.
    if (words[0] == "END" && words[1] == "COLLECTION") return true;
    if (!ReadCollection(line)) return false;
  }
}

// "MDLV30/STERAC1 ATOMS=(2 3 4)" arrives as the words MDLV30/STERAC1, ATOMS, =(, 2, 3, 4 and ). So
// words[3] is the count and the atom indexes start at words[4].
bool V3000Body::ReadCollection(const std::string& line) {
  const std::vector<std::string> words = SplitTokens(line);
  const std::string& kindWord = words[0];
  if (!StartsWith(kindWord, "MDLV30/")) {
    QZGlobalErrorHandler.Warning("Skipping unknown collection type, %s", kindWord.c_str());
    return true;
  }
  // "MDLV30/" has seven characters and each kind handled here has six, so the number of the group
  // starts at character 13: STERAC1 gives kind STERAC and number 1.
  const std::string kind = kindWord.substr(7, 6);
  if (kind == "HILITE") return true;
  unsigned type = 0;
  if (kind == "STEABS")
    type = QZGroupType::MDLAbsolute;
  else if (kind == "STERAC")
    type = QZGroupType::MDLAnd;
  else if (kind == "STEREL")
    type = QZGroupType::MDLOr;
  // Other kinds that begin with "MDLV30/" refuse the record, while types without that beginning
  // were passed over above.
  if (type == 0) {
    QZGlobalErrorHandler.Warning("Unknown stereo collection type");
    return false;
  }
  const long number = kindWord.size() > 13 ? QZMDLColumnInt(std::string_view(kindWord).substr(13)) : 0;
  if (words[1] != "ATOMS") {
    QZGlobalErrorHandler.Warning("Unknown stereo collection basis type: %s: %s", kindWord.c_str(), words[1].c_str());
    return false;
  }
  if (words.size() < 4 || words[2] != "=(") {
    QZGlobalErrorHandler.Warning("Malformed stereo collection basis list %s", kindWord.c_str());
    return false;
  }
  const auto count = StrictInt(words[3]);
  if (!count || *count <= 0) {
    QZGlobalErrorHandler.Warning("Cannot initialize an empty stereo collection");
    // A count that is 0 or no number drops only this collection; a negative one refuses the
    // record.
    return !(count && *count < 0);
  }
  if (static_cast<std::size_t>(*count) > words.size() - 4) {
    QZGlobalErrorHandler.Warning("Ignoring invalid stereo collection list");
    return true;
  }
  std::vector<QZAtomBase*> atoms;
  std::vector<unsigned> positions;
  // The loop goes on after a bad atom, so that each one in the list is warned about before the
  // collection is dropped.
  bool rejected = false;
  for (long k = 0; k < *count; ++k) {
    const std::string& word = words[4 + static_cast<std::size_t>(k)];
    const auto index = StrictInt(word);
    const auto position = index && *index >= 1 ? atomIndexes_.Lookup(*index) : std::nullopt;
    if (!position || *position >= record_.atoms.size()) {
      QZGlobalErrorHandler.Warning("Illegal atom index in stereo collection, %ld", index ? *index : 0L);
      rejected = true;
      continue;
    }
    QZAtomBase* atom = record_.atoms[*position].entry.atom;
    bool listed = false;
    for (QZAtomBase* a : atoms) listed = listed || a == atom;
    // An atom named twice in one list is taken once. This comes before the overlap test, which
    // concerns atoms of other collections.
    if (listed) continue;
    if (grouped_[*position]) {
      QZGlobalErrorHandler.Warning("Illegal overlapping stereo collection basis");
      rejected = true;
      continue;
    }
    atoms.push_back(atom);
    positions.push_back(*position);
  }
  // The place of the closing bracket: with a count of 2 it is words[6].
  const std::size_t after = 4 + static_cast<std::size_t>(*count);
  if (after >= words.size()) {
    QZGlobalErrorHandler.Warning("Unable to find collection terminator: %s", kindWord.c_str());
    return false;
  }
  // More atoms than the count says only give a warning; the surplus ones are left out of the
  // group.
  if (words[after] != ")") QZGlobalErrorHandler.Warning("Malformed stereo collection basis list: %s", kindWord.c_str());
  if (rejected) {
    QZGlobalErrorHandler.Warning("Cannot initialize stereo collection");
    return true;
  }
  // Marked only now that the whole list is accepted, so the atoms of a rejected collection stay
  // free for a later one.
  for (unsigned position : positions) grouped_[position] = true;

  QZGroupBase* group = nullptr;
  if (type == QZGroupType::MDLAbsolute) {
    group = absolute_;
  } else if (type == QZGroupType::MDLAnd) {
    const auto found = racemic_.find(number);
    if (found != racemic_.end()) group = found->second;
  } else if (number > 0 && static_cast<std::size_t>(number) <= relative_.size()) {
    const auto found = relative_.find(number);
    if (found != relative_.end()) group = found->second;
  }
  // A collection may be spread over several lines: two STEABS lines, or two STERAC1 lines, fill
  // one group.
  if (group != nullptr) {
    for (QZAtomBase* atom : atoms) group->AddAtom(atom);
    return true;
  }
  group = mol_.NewGroup(type, atoms);
  if (group == nullptr) {
    QZGlobalErrorHandler.Warning("Cannot initialize stereo collection");
    return true;
  }
  // Remembered so that later lines of the same collection can find the group.
  if (type == QZGroupType::MDLAbsolute)
    absolute_ = group;
  else if (number > 0)
    (type == QZGroupType::MDLAnd ? racemic_ : relative_)[number] = group;
  return true;
}

}  // namespace

// A new body for each call, so no indexes or groups carry over from one record to the next.
bool ReadV3000(LineSource& lines, Record& record) { return V3000Body(lines, record).Read(); }

}  // namespace QZChem::QZMDLRead

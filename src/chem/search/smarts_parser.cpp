/*
 * Reads a SMARTS text from left to right in one pass and builds a query molecule as it goes.
 * SmartsParse::Run picks a reader by the next character; a bond expression waits as pending until
 * the next atom or ring closure takes it, and atom and bond expressions come from a recursive
 * descent over four precedence levels. A recursive SMARTS goes back through ParseText with a
 * higher depth and becomes a matcher inside the expression. Once the whole text is read, ParseText
 * sets the title, double-bond stereo, reaction roles and optional constraints. After an error, the
 * atoms and bonds made so far stay in the query.
 */
#include "chem/search/smarts_parser.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"
#include "chem/search/query_source_tag.h"
#include "chem/search/query_strengthen.h"
#include "chem/search/recursive_expr.h"
#include "chem/search/internal/smarts_lexer.h"
#include "chem/search/smarts_stereo.h"
#include "chem/search/sub_search.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using ExprPtr = std::unique_ptr<QZExprBase>;

// Numbers are read as 64-bit values against these limits, so the later casts to 32 bits cannot
// overflow.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUInt32Max = std::numeric_limits<std::uint32_t>::max();

// Expression trees are copied, evaluated and destroyed by recursion over their depth,
// and each nested recursive SMARTS adds a parse, a matcher and a nested match to the
// stack. Patterns beyond these limits are refused as syntax errors rather than risk the
// stack; real patterns stay far below them.
constexpr int kMaxExprDepth = 1000;
constexpr int kMaxRecursionDepth = 32;

bool ParseText(QZQMolBase& query, const char* text, int flags, int depth);

unsigned LeavingGroupTag() {
  static const unsigned tag = QZSystem::QZGetTagId(QZGetLeavingGroupTagName());
  return tag;
}

// The text and a caret line are printed one above the other, with pos spaces putting the caret
// under the character at fault. The text goes through "%s" because SMARTS may itself contain "%",
// as in "%12". A null reason drops that line.
void ReportSyntaxError(const char* input, std::size_t pos, const char* reason) {
  QZSystem::QZGlobalErrorHandler.Warning("Unable to parse SMARTS");
  if (reason != nullptr) QZSystem::QZGlobalErrorHandler.Warning("%s", reason);
  QZSystem::QZGlobalErrorHandler.Warning("%s", input);
  QZSystem::QZGlobalErrorHandler.Warning("%s^", std::string(pos, ' ').c_str());
}

// An expression under construction with the depth of its tree.
struct Expr {
  ExprPtr node;
  // A leaf has depth 1, and 0 goes with an empty node, which is how a failed read is returned.
  int depth = 0;

  explicit operator bool() const noexcept { return node != nullptr; }
};

// Takes ownership of the node.
Expr Leaf(QZExprBase* node) { return Expr{ExprPtr(node), 1}; }

bool IsBondSymbol(char c) {
  switch (c) {
    case '!': case '#': case '$': case '-': case '/': case ':': case '=': case '@': case '\\': case '~':
      return true;
    default:
      return false;
  }
}

// "!" may begin a bond expression but is a prefix, so it does not count as a primitive.
bool IsBondPrimitive(char c) { return c != '!' && IsBondSymbol(c); }

// A bare "H" is stored with both limits at -1. "H1" holds 1 and 1, and "H{2,}" holds 2 and -1, so
// neither is taken for it.
bool IsBareH(const QZExprBase* expr) {
  const auto* count = dynamic_cast<const QZHCountExpr*>(expr);
  return count != nullptr && count->GetMin() < 0 && count->GetMax() < 0;
}

bool IsMass(const QZExprBase* expr) { return dynamic_cast<const QZMassExpr*>(expr) != nullptr; }
bool IsCharge(const QZExprBase* expr) { return dynamic_cast<const QZChargeExpr*>(expr) != nullptr; }
bool IsMassOrCharge(const QZExprBase* expr) { return IsMass(expr) || IsCharge(expr); }

// "H" in brackets counts hydrogens, except in "[H]", "[2H]", "[H+]", "[2H+]" and the
// like, where it is the hydrogen atom.
void ApplyHydrogenAtomRule(ExprPtr& expr) {
  if (IsBareH(expr.get())) {
    expr = std::make_unique<QZElementExpr>(1);
    return;
  }
  // Conjunctions are built leaning left, so "[2H+]" arrives as ((2 and H) and +). The rule
  // therefore looks at the top node and at one more on its left; a longer conjunction has its H,
  // if any, left as a count unless it fits those shapes.
  auto* conj = dynamic_cast<QZAndExpr*>(expr.get());
  if (conj == nullptr) return;
  QZExprBase* left = conj->GetLeft();
  QZExprBase* right = conj->GetRight();
  if (IsBareH(left) && IsMassOrCharge(right)) {
    conj->SetLeft(new QZElementExpr(1));
    return;
  }
  if (IsBareH(right) && IsMassOrCharge(left)) {
    conj->SetRight(new QZElementExpr(1));
    return;
  }
  auto* inner = dynamic_cast<QZAndExpr*>(left);
  if (inner == nullptr) return;
  QZExprBase* a = inner->GetLeft();
  QZExprBase* b = inner->GetRight();
  if (IsBareH(right)) {
    // With H last, one of the other two must be a mass and the other a charge. The branches below
    // accept any two masses or charges.
    if ((IsMass(a) && IsCharge(b)) || (IsCharge(a) && IsMass(b))) conj->SetRight(new QZElementExpr(1));
  } else if (IsBareH(a)) {
    if (IsMassOrCharge(b) && IsMassOrCharge(right)) inner->SetLeft(new QZElementExpr(1));
  } else if (IsBareH(b)) {
    if (IsMassOrCharge(a) && IsMassOrCharge(right)) inner->SetRight(new QZElementExpr(1));
  }
}

// The state of one parse: the text, the atom bonds attach to, open branches and ring
// closures, the pending bond and the reaction and component-group context.
class SmartsParse {
 public:
  // The parse keeps a view of the text and a reference to the query, so both must outlive it.
  SmartsParse(QZQMolBase& query, std::string_view smarts, int flags, int depth)
      : query_(query), cur_(smarts), flags_(flags), depth_(depth) {}

  // Reads the whole SMARTS; false on a syntax error (see ErrorPos, Reason, Reported).
  bool Run();

  std::size_t ErrorPos() const noexcept { return errorPos_; }
  // What is wrong at ErrorPos, as one sentence.
  const char* Reason() const noexcept { return reason_; }
  // Whether a nested parse has already reported the error.
  bool Reported() const noexcept { return reported_; }
  bool SawReaction() const noexcept { return sawReaction_; }

 private:
  // Returns false so that a reader can record the error and leave in one statement.
  bool Fail(std::size_t pos, const char* reason) {
    errorPos_ = pos;
    reason_ = reason;
    return false;
  }
  // The same for expression readers: the empty Expr tests as false, and callers pass it up without
  // touching the recorded error.
  Expr FailExpr(std::size_t pos, const char* reason) {
    Fail(pos, reason);
    return {};
  }

  bool ReadBondToken();
  bool ReadRingClosure();
  bool ReadOpenParen();
  bool ReadCloseParen();
  bool ReadDot();
  bool ReadReactionArrow();
  bool ReadBracketAtom();
  bool ReadOrganicAtom();
  bool Finish();

  bool AddAtom(Expr expr, std::string_view text, unsigned mapIdx, bool leavingGroup);
  void AttachBond(QZBondBase* bond);

  // Expressions: ";" (lowest), ",", "&" or juxtaposition, "!" prefix, primitive.
  Expr ReadExpr(bool bond);
  Expr ReadOrLevel(bool bond);
  Expr ReadAndLevel(bool bond);
  Expr ReadNotLevel(bool bond);
  Expr ReadAtomPrimitive();
  Expr ReadBondPrimitive();
  Expr ReadHydrogenRange(std::size_t start);
  Expr ReadRecursive();
  bool ReadChangeBlock(Expr& expr);
  Expr Combine(Expr left, Expr right, bool conjunction);
  Expr Negate(Expr operand);

  // A number for a field of at most max: None leaves the value alone, TooLarge records
  // the error at the digits.
  QZSmartsNumber ReadNumber(std::int64_t max, std::int64_t& value) {
    const QZSmartsNumber result = QZReadSmartsNumber(cur_, max, value);
    if (result == QZSmartsNumber::TooLarge) Fail(cur_.Pos(), "Number too large.");
    return result;
  }
  // A primitive's required number ("#6", "D2"): missing digits are an error at the
  // primitive (the reason says what the number is), digits out of range an error at the
  // digits.
  bool ReadRequiredNumber(std::size_t start, std::int64_t& value, const char* missing) {
    switch (ReadNumber(kInt32Max, value)) {
      case QZSmartsNumber::Ok: return true;
      case QZSmartsNumber::None: return Fail(start, missing);
      case QZSmartsNumber::TooLarge: return false;
    }
    return false;
  }

  QZQMolBase& query_;
  QZSmartsCursor cur_;
  const int flags_;
  const int depth_;

  // The atom the next one bonds to. It is null at the start and after "." or ">", where the next
  // atom begins without a bond.
  QZAtomBase* current_ = nullptr;
  // The atoms to go back to at each ")", innermost last.
  std::vector<QZAtomBase*> branches_;
  // Open ring closures: a bond that has no end atom yet, with its ring number.
  std::vector<std::pair<QZBondBase*, int>> rings_;
  // The bond expression read but not yet attached. Each place that gives up current_ first refuses
  // a pending bond, so none is silently lost.
  Expr pending_;
  // A view into the text being parsed, copied to the bond when it is attached.
  std::string_view pendingText_;
  // 0 before the first ">", 2 between the two and 3 after the second. The reactants' role 1 is
  // filled in by ParseText, since until a ">" appears the text may be no reaction at all.
  int rxnPart_ = 0;
  bool sawReaction_ = false;
  // The number of the open component group, or 0 outside one. Groups are numbered from 1.
  unsigned openGroup_ = 0;
  unsigned nextGroup_ = 1;

  std::size_t errorPos_ = 0;
  const char* reason_ = nullptr;
  bool reported_ = false;
};

// Every reader that succeeds must move the cursor, or this loop would not end. The first failure
// stops the parse with the error already recorded.
bool SmartsParse::Run() {
  while (!cur_.AtEnd()) {
    const char c = cur_.Peek();
    bool ok;
    if (IsBondSymbol(c)) {
      ok = ReadBondToken();
    } else if (cur_.AtDigit() || c == '%') {
      ok = ReadRingClosure();
    } else {
      switch (c) {
        case '(': ok = ReadOpenParen(); break;
        case ')': ok = ReadCloseParen(); break;
        case '.': ok = ReadDot(); break;
        case '>': ok = ReadReactionArrow(); break;
        case '[': ok = ReadBracketAtom(); break;
        default: ok = ReadOrganicAtom(); break;
      }
    }
    if (!ok) return false;
  }
  return Finish();
}

// Reads a whole bond expression, such as "-,=", as one token. It is only stored here: the bond
// itself needs its other atom, which has not been read.
bool SmartsParse::ReadBondToken() {
  const std::size_t start = cur_.Pos();
  if (current_ == nullptr) return Fail(start, "Bond without a previous atom.");
  if (pending_) return Fail(start, "Bond symbol after another bond.");
  Expr bond = ReadExpr(true);
  if (!bond) return false;
  pending_ = std::move(bond);
  pendingText_ = cur_.Since(start);
  return true;
}

// Gives the bond the pending expression and its source text, then clears both so the next bond
// starts afresh. With nothing pending the bond gets the default expression and no text.
void SmartsParse::AttachBond(QZBondBase* bond) {
  auto* qbond = static_cast<QZQBondBase*>(bond);
  if (pending_) {
    qbond->SetExpr(*pending_.node);
    bond->SetData<std::string>(QZGetSmartsExprTag(), std::string(pendingText_));
    pending_ = {};
    pendingText_ = {};
  } else {
    qbond->SetExpr(QZDefaultEdgeExpr());
  }
}

// The first use of a number opens a ring and the second closes it. A plain digit is a ring number
// by itself, so "C12" opens rings 1 and 2, while "C%12" opens ring 12.
bool SmartsParse::ReadRingClosure() {
  const std::size_t start = cur_.Pos();
  if (current_ == nullptr) return Fail(start, "Ring closure without a previous atom.");
  int number;
  if (cur_.Peek() == '%') {
    if (!cur_.AtDigit(1) || !cur_.AtDigit(2)) return Fail(start + 1, "'%' needs a two-digit ring number.");
    number = (cur_.Peek(1) - '0') * 10 + (cur_.Peek(2) - '0');
    cur_.Advance(3);
  } else {
    number = cur_.Peek() - '0';
    cur_.Advance();
  }

  // Numbers are compared by value, so "1" closes a ring opened as "%01". A closed ring leaves the
  // list, and its number can be used again.
  const auto open = std::find_if(rings_.begin(), rings_.end(), [&](const auto& ring) { return ring.second == number; });
  if (open == rings_.end()) {
    // The bond is made at the opening with no end atom, and takes the bond symbol written there if
    // there is one.
    QZBondBase* bond = query_.NewBond(current_, nullptr, 0);
    AttachBond(bond);
    rings_.emplace_back(bond, number);
    return true;
  }

  QZBondBase* bond = open->first;
  // A ring bond from an atom to itself, or a second bond between two atoms, would make
  // a query graph that no molecule can match as written.
  QZAtomBase* begin = bond->GetBeginAtom();
  if (begin == current_) return Fail(start, "Ring closure to its own atom.");
  // The ring bond still lacks its end atom here, so a bond found is another one. In "C1C1" it is
  // the chain bond between the two atoms.
  if (query_.GetBond(begin, current_) != nullptr) return Fail(start, "Ring closure duplicates a bond.");
  rings_.erase(open);
  bond->SetEndAtom(current_);
  // A symbol at the closing replaces the expression given at the opening; without one that
  // expression stays. "C=1CCCCC1" keeps "=", and "C=1CCCCC-1" ends with "-".
  if (pending_) AttachBond(bond);
  return true;
}

bool SmartsParse::ReadOpenParen() {
  const std::size_t start = cur_.Pos();
  // "(" after an atom opens a branch. At the start, or after "." or ">", there is no such atom and
  // it opens a group.
  if (current_ != nullptr) {
    branches_.push_back(current_);
  } else {
    // Without an atom to branch from, "(" opens a component group.
    if (openGroup_ != 0) return Fail(start, "Component group inside a component group.");
    openGroup_ = nextGroup_++;
  }
  cur_.Advance();
  return true;
}

bool SmartsParse::ReadCloseParen() {
  const std::size_t start = cur_.Pos();
  // A bond symbol right before ")" has no atom to bond to inside the branch.
  if (pending_) return Fail(start, "Bond without end atom.");
  // Branches close before the group: in "(CC(C)C)" the first ")" returns to the second atom and
  // the last one closes the group.
  if (!branches_.empty()) {
    current_ = branches_.back();
    branches_.pop_back();
  } else {
    if (openGroup_ == 0) return Fail(start, "')' without '('.");
    openGroup_ = 0;
  }
  cur_.Advance();
  return true;
}

// Ends the bonded chain but neither the open group nor open rings. "(C.C)" puts both atoms in one
// group, and "C1.C1" still bonds its two atoms through ring 1.
bool SmartsParse::ReadDot() {
  const std::size_t start = cur_.Pos();
  if (!branches_.empty()) return Fail(start, "'.' inside a branch.");
  if (pending_) return Fail(start, "Bond without end atom.");
  current_ = nullptr;
  cur_.Advance();
  return true;
}

// Branches, rings, groups and bonds must all be finished before the arrow, so none of them spans
// two parts of a reaction.
bool SmartsParse::ReadReactionArrow() {
  const std::size_t start = cur_.Pos();
  if (!branches_.empty()) return Fail(start, "'>' inside a branch.");
  if (!rings_.empty()) return Fail(start, "Unclosed ring.");
  if (openGroup_ != 0) return Fail(start, "Unclosed component group.");
  if (pending_) return Fail(start, "Bond without end atom.");
  if (rxnPart_ == 3) return Fail(start, "More than two '>'.");
  current_ = nullptr;
  // In "C>>O" the first ">" moves from 0 to 2 and the second from 2 to 3, so O gets role 3 and the
  // middle part is empty.
  rxnPart_ = rxnPart_ == 0 ? 2 : 3;
  sawReaction_ = true;
  cur_.Advance();
  return true;
}

bool SmartsParse::ReadOrganicAtom() {
  const std::size_t start = cur_.Pos();
  const char c = cur_.Peek();
  Expr expr;
  if (c == '*') {
    expr = Leaf(new QZConstExpr);
    cur_.Advance();
  } else if (c == 'A' || c == 'a') {
    expr = Leaf(new QZAromaticExpr(c == 'a'));
    cur_.Advance();
  } else {
    const QZSmartsElement element = QZPeekOrganicElement(cur_);
    if (element.length == 0) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      return Fail(start, letter ? "Unknown atom symbol outside brackets." : "Unexpected character.");
    }
    // "C" and "c" state the aromaticity along with the element. Symbols such as "Cl", which have
    // no aromatic form in the dialect, test the element alone.
    if (element.aromatic || QZSmartsSymbolIsAliphatic(element.atomicNum)) {
      expr = Leaf(new QZAromElemExpr(element.aromatic, element.atomicNum));
    } else {
      expr = Leaf(new QZElementExpr(element.atomicNum));
    }
    cur_.Advance(element.length);
  }
  return AddAtom(std::move(expr), cur_.Since(start), 0, false);
}

// The parts have a fixed order: expression, "{LG}", change block, map index, "]". A part out of
// place is reported as an unexpected character.
bool SmartsParse::ReadBracketAtom() {
  const std::size_t start = cur_.Pos();
  cur_.Advance();
  Expr expr = ReadExpr(false);
  if (!expr) return false;
  // This runs before a change block adds conjunctions of its own, so the rule sees just the
  // primitives as written.
  ApplyHydrogenAtomRule(expr.node);

  // Tried before the change block, which also begins with "{". Outside the products that block is
  // not read, and a "{" left over becomes an error.
  const bool leavingGroup = cur_.Accept("{LG}");
  if (rxnPart_ == 3 && cur_.Peek() == '{' && !ReadChangeBlock(expr)) return false;

  unsigned mapIdx = 0;
  if (cur_.Accept(':')) {
    std::int64_t value = 0;
    switch (ReadNumber(kUInt32Max, value)) {
      case QZSmartsNumber::None: return Fail(cur_.Pos(), "':' needs a map index.");
      case QZSmartsNumber::TooLarge: return false;
      case QZSmartsNumber::Ok: break;
    }
    // A map index of 0 is accepted with a warning and leaves the atom unmapped.
    if (value == 0) {
      QZSystem::QZGlobalErrorHandler.Warning("invalid map index '0' used");
    } else {
      mapIdx = static_cast<unsigned>(value);
    }
  }
  if (!cur_.Accept(']'))
    return Fail(cur_.Pos(), cur_.AtEnd() ? "Bracket atom without ']'." : "Unexpected character in a bracket atom.");
  return AddAtom(std::move(expr), cur_.Since(start), mapIdx, leavingGroup);
}

// "{" [sign] [digits] ["H" [sign] [digits]] ["@" | "@@"] "}" on a product atom: what the
// reaction changes. A block that is not closed leaves the expression alone and the
// cursor where reading stopped.
bool SmartsParse::ReadChangeBlock(Expr& expr) {
  cur_.Advance();  // "{"
  // A sign without digits counts as 1 and a missing number as 0: "+" gives 1, "-" gives -1, "-2"
  // gives -2 and nothing gives 0.
  auto readSigned = [this](std::int64_t& value) {
    int sign = 0;
    if (cur_.Accept('+')) {
      sign = 1;
    } else if (cur_.Accept('-')) {
      sign = -1;
    }
    std::int64_t magnitude = 0;
    switch (ReadNumber(kInt32Max, magnitude)) {
      case QZSmartsNumber::TooLarge: return false;
      case QZSmartsNumber::None: magnitude = sign != 0 ? 1 : 0; break;
      case QZSmartsNumber::Ok: break;
    }
    value = sign < 0 ? -magnitude : magnitude;
    return true;
  };

  std::int64_t charge = 0;
  std::int64_t hydrogens = 0;
  int parity = 0;
  if (!readSigned(charge)) return false;
  if (cur_.Accept('H') && !readSigned(hydrogens)) return false;
  // The longer mark is tested first, or "@@" would be read as "@" with one left over.
  if (cur_.Accept("@@")) {
    parity = 2;
  } else if (cur_.Accept('@')) {
    parity = 3;
  }
  if (!cur_.Accept('}')) return true;

  // Each change that is not zero becomes one more conjunction. "{+H-}" reads as charge 1 and
  // hydrogens -1 and adds two; "{}" adds none.
  if (charge != 0) {
    expr = Combine(std::move(expr), Leaf(new QZFormalChargeChangeExpr(static_cast<std::int32_t>(charge))), true);
    if (!expr) return false;
  }
  if (hydrogens != 0) {
    expr = Combine(std::move(expr), Leaf(new QZHCountChangeExpr(-1, static_cast<std::int32_t>(hydrogens))), true);
    if (!expr) return false;
  }
  if (parity != 0) {
    expr = Combine(std::move(expr), Leaf(new QZAtomParityChangeExpr(parity)), true);
    if (!expr) return false;
  }
  return true;
}

bool SmartsParse::AddAtom(Expr expr, std::string_view text, unsigned mapIdx, bool leavingGroup) {
  QZAtomBase* atom = query_.NewAtom(0u);
  // Applied to an atom with no atom before it, and ahead of SetExpr, so the query atom receives
  // the adjusted expression.
  if (current_ == nullptr) QZSmartsParser::FixStereoWithHydrogen(*expr.node);
  static_cast<QZQAtomBase*>(atom)->SetExpr(*expr.node);
  atom->SetData<std::string>(QZGetSmartsExprTag(), std::string(text));
  if (mapIdx != 0) atom->SetMapIdx(mapIdx);
  if (rxnPart_ != 0) atom->SetRxnRole(static_cast<unsigned>(rxnPart_));
  if (leavingGroup) atom->SetData<bool>(LeavingGroupTag(), true);
  if (openGroup_ != 0) atom->SetData<unsigned>(QZSystem::QZTagComponentGroup, openGroup_);
  // The bond must be made while current_ is still the previous atom. A pending bond implies
  // current_ is set, so it is always taken up here or by a ring closure.
  if (current_ != nullptr) AttachBond(query_.NewBond(current_, atom, 0));
  current_ = atom;
  return true;
}

// Checks what may still be open at the end of the text, and reports it at the position just past
// the last character.
bool SmartsParse::Finish() {
  const std::size_t end = cur_.Text().size();
  // A bond symbol at the end, or before ">", has nothing to bond to.
  if (pending_) return Fail(end, "Bond without end atom.");
  if (!branches_.empty()) return Fail(end, "Unclosed branch.");
  if (!rings_.empty()) return Fail(end, "Unclosed ring.");
  if (rxnPart_ == 2) return Fail(end, "Reaction without products (a second '>').");
  return true;
}

// Joins two trees under an And or an Or node. The depth is checked before the node is made, and on
// failure both operands are freed with the parameters. Every chain leans left, so "C,N,O" has
// depth 3 and a long list reaches the limit just as deep nesting does.
Expr SmartsParse::Combine(Expr left, Expr right, bool conjunction) {
  const int depth = 1 + std::max(left.depth, right.depth);
  if (depth > kMaxExprDepth) return FailExpr(cur_.Pos(), "Expression nested too deeply.");
  // The cast gives both arms of the conditional one pointer type, as the two node classes are
  // otherwise unrelated to it.
  QZExprBase* node = conjunction ? static_cast<QZExprBase*>(new QZAndExpr(std::move(left.node), std::move(right.node)))
                                 : new QZOrExpr(std::move(left.node), std::move(right.node));
  return Expr{ExprPtr(node), depth};
}

Expr SmartsParse::Negate(Expr operand) {
  const int depth = 1 + operand.depth;
  if (depth > kMaxExprDepth) return FailExpr(cur_.Pos(), "Expression nested too deeply.");
  return Expr{std::make_unique<QZNotExpr>(std::move(operand.node)), depth};
}

// The loosest level, joining with ";". Since "," binds tighter than ";" and looser than "&",
// "C,N;+" reads as (C or N) and +, while "C,N+" reads as C or (N and +).
Expr SmartsParse::ReadExpr(bool bond) {
  Expr expr = ReadOrLevel(bond);
  while (expr && cur_.Accept(';')) {
    Expr right = ReadOrLevel(bond);
    if (!right) return {};
    expr = Combine(std::move(expr), std::move(right), true);
  }
  return expr;
}

Expr SmartsParse::ReadOrLevel(bool bond) {
  Expr expr = ReadAndLevel(bond);
  while (expr && cur_.Accept(',')) {
    Expr right = ReadAndLevel(bond);
    if (!right) return {};
    expr = Combine(std::move(expr), std::move(right), false);
  }
  return expr;
}

// Joins primitives written side by side or with "&". It stops without consuming "," or ";", which
// belong to the levels above.
Expr SmartsParse::ReadAndLevel(bool bond) {
  Expr expr = ReadNotLevel(bond);
  while (expr) {
    const char c = cur_.Peek();
    if (cur_.AtEnd() || c == ',' || c == ';') break;
    if (bond) {
      // A bond ends where no bond primitive can be read; a "&" before such a place is
      // skipped.
      if (c == '&') cur_.Advance();
      const char next = cur_.Peek();
      if (cur_.AtEnd() || !(next == '!' || IsBondPrimitive(next))) break;
    } else {
      // "]" ends the atom, ":" starts the map index and "{" a leaving-group mark or change block.
      // All three are left for ReadBracketAtom.
      if (c == ']' || c == ':' || c == '{') break;
      cur_.Accept('&');
    }
    Expr right = ReadNotLevel(bond);
    if (!right) return {};
    expr = Combine(std::move(expr), std::move(right), true);
  }
  return expr;
}

Expr SmartsParse::ReadNotLevel(bool bond) {
  // The signs are counted in a loop and applied after the primitive, so a long row of "!" does not
  // deepen the call stack. Each becomes a Not node, and Negate enforces the depth limit.
  int negations = 0;
  while (cur_.Accept('!')) ++negations;
  Expr expr = bond ? ReadBondPrimitive() : ReadAtomPrimitive();
  for (; expr && negations > 0; --negations) expr = Negate(std::move(expr));
  return expr;
}

Expr SmartsParse::ReadBondPrimitive() {
  const std::size_t start = cur_.Pos();
  const char c = cur_.Peek();
  if (!IsBondPrimitive(c) || cur_.AtEnd()) return FailExpr(start, "'!' without a bond primitive after it.");
  cur_.Advance();
  switch (c) {
    case '-':
    case '=': {
      // Aromatic bonds also have an order of 1 or 2 in a Kekule form, so "-" and "=" exclude them
      // explicitly. The tree is built by hand here, hence the depth of 2.
      Expr order = Leaf(new QZBondOrderExpr(c == '-' ? 1 : 2));
      return Expr{std::make_unique<QZAndExpr>(std::move(order.node), std::make_unique<QZAromaticExpr>(false)), 2};
    }
    case '#': return Leaf(new QZBondOrderExpr(3));
    case '$': return Leaf(new QZBondOrderExpr(4));
    case ':': return Leaf(new QZAromaticExpr(true));
    case '@': return Leaf(new QZRingExpr(true));
    case '~': return Leaf(new QZConstExpr);
    // The number is the direction mark that ParseText later collects from the bond: "/" is 2 and
    // "\" is 1, with 4 added for a "?" after it.
    case '/': return Leaf(new QZStereoExpr(cur_.Accept('?') ? 6 : 2));
    default:  // '\\', written doubled where the text went through an escaping layer
      cur_.Accept('\\');
      return Leaf(new QZStereoExpr(cur_.Accept('?') ? 5 : 1));
  }
}

// Reads a single test on the atom. The order of the checks matters: element symbols come before
// the letter primitives, so "Ag" is silver and not "A" followed by something else.
Expr SmartsParse::ReadAtomPrimitive() {
  const std::size_t start = cur_.Pos();
  const char c = cur_.Peek();
  if (cur_.AtEnd()) return FailExpr(start, "Bracket atom without ']'.");
  std::int64_t n = 0;

  if (c == '*') {
    cur_.Advance();
    return Leaf(new QZConstExpr);
  }
  if (c == '#') {
    cur_.Advance();
    if (!ReadRequiredNumber(start, n, "'#' needs an atomic number.")) return {};
    return Leaf(new QZElementExpr(static_cast<std::int32_t>(n)));
  }
  // Hydrogen is not among the elements recognised here, so "H" falls through to the hydrogen count
  // below and ApplyHydrogenAtomRule may turn it into the atom later.
  if (const QZSmartsElement element = QZPeekBracketElement(cur_); element.length != 0) {
    cur_.Advance(element.length);
    if (element.aromatic || QZSmartsSymbolIsAliphatic(element.atomicNum))
      return Leaf(new QZAromElemExpr(element.aromatic, element.atomicNum));
    return Leaf(new QZElementExpr(element.atomicNum));
  }
  if (cur_.AtDigit()) {
    if (ReadNumber(kInt32Max, n) != QZSmartsNumber::Ok) return {};
    const bool orUnset = cur_.Accept('?');
    // A number at the start of a primitive is a mass. A "?" after it is kept as a negative value,
    // so "13?" is stored as -13.
    return Leaf(new QZMassExpr(static_cast<std::int32_t>(orUnset ? -n : n)));
  }

  cur_.Advance();
  // Primitives with an optional number: the value without one is given.
  auto optional = [&](std::int64_t absent, std::int64_t& value) {
    // The default is set first because ReadNumber leaves the value alone when no digits follow.
    // False is returned just for a number that is too large.
    value = absent;
    return ReadNumber(kInt32Max, value) != QZSmartsNumber::TooLarge;
  };
  const auto i32 = [](std::int64_t value) { return static_cast<std::int32_t>(value); };
  switch (c) {
    case 'A': return Leaf(new QZAromaticExpr(false));
    case 'a': return Leaf(new QZAromaticExpr(true));
    case 'H':
      if (cur_.Peek() == '{') return ReadHydrogenRange(start);
      switch (ReadNumber(kInt32Max, n)) {
        case QZSmartsNumber::Ok: return Leaf(new QZHCountExpr(i32(n), i32(n)));
        // The pair -1, -1 is the mark of a bare "H" that IsBareH looks for.
        case QZSmartsNumber::None: return Leaf(new QZHCountExpr(-1, -1));
        case QZSmartsNumber::TooLarge: return {};
      }
      return {};
    case 'D':
      if (!ReadRequiredNumber(start, n, "'D' needs a number (the degree).")) return {};
      return Leaf(new QZDegreeExpr(i32(n)));
    case 'X':
      if (!ReadRequiredNumber(start, n, "'X' needs a number (the connectivity).")) return {};
      return Leaf(new QZConnectExpr(i32(n)));
    case 'v':
      if (!ReadRequiredNumber(start, n, "'v' needs a number (the valence).")) return {};
      return Leaf(new QZValenceExpr(i32(n)));
    case 'h':
      if (!optional(1, n)) return {};
      return Leaf(new QZImplicitExpr(i32(n)));
    case 'R':
    case 'x':
      // Both count ring bonds; bare, any ring atom.
      if (!optional(-1, n)) return {};
      if (n < 0) return Leaf(new QZRingExpr(true));
      return Leaf(new QZRingBondCountExpr(i32(n)));
    case 'r':
      if (!optional(-1, n)) return {};
      if (n < 0) return Leaf(new QZRingExpr(true));
      // "r0" means not in a ring, whereas "r" alone means in any ring.
      if (n == 0) return Leaf(new QZRingExpr(false));
      return Leaf(new QZSizeExpr(i32(n), true));
    case '^':
      if (!optional(1, n)) return {};
      return Leaf(new QZHybExpr(i32(n)));
    case '+':
    case '-': {
      switch (ReadNumber(kInt32Max, n)) {
        case QZSmartsNumber::TooLarge: return {};
        case QZSmartsNumber::Ok: break;
        case QZSmartsNumber::None:
          // Repeated signs are counted: for "+++" n starts at 1 for the sign already read and
          // reaches 3. A different sign stops the count, and digits are taken as they stand, so
          // "+2" and "++" give the same charge.
          for (n = 1; cur_.Peek() == c && !cur_.AtEnd(); ++n) {
            if (n == kInt32Max) return FailExpr(cur_.Pos(), "Number too large.");
            cur_.Advance();
          }
          break;
      }
      return Leaf(new QZChargeExpr(i32(c == '+' ? n : -n)));
    }
    case '@':
      // "@" is 3 and "@@" is 2, the same numbering that ReadChangeBlock uses for parity.
      return Leaf(new QZStereoExpr(cur_.Accept('@') ? 2 : 3));
    case '$':
      // ReadRecursive starts at the "$", which was consumed above.
      cur_.SetPos(start);
      return ReadRecursive();
    // These end a primitive or join two, so meeting one here means nothing was written between
    // them, as in "[C,]".
    case ']': case ',': case ';': case '&': case ':': case '{':
      return FailExpr(start, "Atom primitive missing.");
    default:
      return FailExpr(start, "Unknown symbol in a bracket atom.");
  }
}

// "H{n}", "H{n,m}", "H{n,}" and "H{,m}".
Expr SmartsParse::ReadHydrogenRange(std::size_t start) {
  cur_.Advance();  // "{"
  // -1 stands for an open end: "H{2,}" gives 2 and -1, "H{,3}" gives -1 and 3, and "H{1}" gives 1
  // and 1.
  std::int64_t low = -1;
  std::int64_t high = -1;
  const QZSmartsNumber first = ReadNumber(kInt32Max, low);
  if (first == QZSmartsNumber::TooLarge) return {};
  if (cur_.Accept('}')) {
    if (first == QZSmartsNumber::None) return FailExpr(start, "Hydrogen count range without a count.");
    high = low;
  } else if (cur_.Accept(',')) {
    const std::size_t highPos = cur_.Pos();
    const QZSmartsNumber second = ReadNumber(kInt32Max, high);
    if (second == QZSmartsNumber::TooLarge) return {};
    // "H{,}" is refused. With both ends at -1 it could not be told from a bare "H".
    if (first == QZSmartsNumber::None && second == QZSmartsNumber::None)
      return FailExpr(start, "Hydrogen count range without a count.");
    if (first == QZSmartsNumber::Ok && second == QZSmartsNumber::Ok && high < low)
      return FailExpr(highPos, "Hydrogen count range ends below its start.");
    if (!cur_.Accept('}')) return FailExpr(cur_.Pos(), "Hydrogen count range without '}'.");
  } else {
    return FailExpr(cur_.Pos(), "Hydrogen count range without '}'.");
  }
  return Leaf(new QZHCountExpr(static_cast<std::int32_t>(low), static_cast<std::int32_t>(high)));
}

// "$(" text ")": the text, up to the matching parenthesis, is a pattern of its own whose
// matcher tests the atom.
Expr SmartsParse::ReadRecursive() {
  const std::size_t start = cur_.Pos();
  if (cur_.Peek(1) != '(') return FailExpr(start, "'$' needs '(' (a recursive SMARTS).");
  cur_.Advance(2);
  const std::size_t inner = cur_.Pos();
  // Counts parentheses to find the one that closes the pattern. In "$(C(=O)O)" open goes 1, 2, 1,
  // 0, and nested recursive patterns are passed over the same way.
  for (int open = 1;;) {
    if (cur_.AtEnd()) return FailExpr(cur_.Pos(), "Unclosed recursive SMARTS.");
    const char c = cur_.Peek();
    if (c == '(') {
      ++open;
    } else if (c == ')' && --open == 0) {
      break;
    }
    cur_.Advance();
  }
  // Copied because ParseText needs text that ends in a null character, which a view into the
  // middle of the pattern does not have.
  const std::string text(cur_.Since(inner));
  if (text.empty()) return FailExpr(cur_.Pos(), "Empty recursive SMARTS.");
  cur_.Advance();  // ")"
  // The outermost text has depth 0, so 32 nested levels are read and the 33rd is refused before it
  // is parsed.
  if (depth_ >= kMaxRecursionDepth) return FailExpr(start, "Recursive SMARTS nested too deeply.");

  std::unique_ptr<QZQMolBase> sub;
  QZQMolBase::New(sub);
  if (!ParseText(*sub, text.c_str(), flags_, depth_ + 1)) {
    // The nested ParseText has printed its own message. Each enclosing level sets this flag in
    // turn, so the error is printed once, with the caret in the innermost text.
    reported_ = true;
    return FailExpr(start, nullptr);
  }
  // A sub-pattern without atoms ("$(.)") would never match anything.
  if (sub->NumAtoms() == 0) return FailExpr(start, "Recursive SMARTS without atoms.");
  return Leaf(new QZRecursExpr(new QZSubSearch(*sub)));
}

// Parses one text; depth counts the recursive SMARTS around it.
bool ParseText(QZQMolBase& query, const char* text, int flags, int depth) {
  // An empty or null text succeeds at once and leaves the query untouched, without even a title or
  // source tag.
  if (text == nullptr || *text == '\0') return true;
  const std::string_view input(text);
  // The SMARTS ends at the first blank or tab. If there is none the search gives npos, and min
  // turns that into the length of the text.
  const std::size_t smartsEnd = std::min(input.find_first_of(" \t"), input.size());

  SmartsParse parse(query, input.substr(0, smartsEnd), flags, depth);
  bool ok = parse.Run();
  if (!ok) {
    if (!parse.Reported()) ReportSyntaxError(text, parse.ErrorPos(), parse.Reason());
  } else {
    const std::size_t titleStart = std::min(input.find_first_not_of(" \t", smartsEnd), input.size());
    // For "CCO ethanol" the SMARTS ends at 3 and the title starts at 4. When nothing but blanks
    // follows, the whole text becomes the title.
    query.SetTitle(titleStart < input.size() ? text + titleStart : text);

    if (query.NumBonds() != 0) {
      // One mark for each bond index, 0 where the bond has no stereo mark. The size is the highest
      // index bound, not the number of bonds, because the marks are looked up by index.
      std::vector<int> marks(query.GetMaxBondIdx(), 0);
      std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        const unsigned idx = bonds->Target()->GetIdx();
        if (idx < marks.size()) marks[idx] = QZGetStereoExprValue(bonds->Target()->GetExpr());
      }
      // Done after the whole text is read, because a direction mark has meaning only together with
      // the double bond and the marks around it, some of which may come from ring closures.
      QZSmartsParser::ApplyDoubleBondStereo(query, marks);
    }

    if (parse.SawReaction()) {
      query.SetRxn(true);
      // Atoms before the first ">" are the reactants.
      std::unique_ptr<QZAtomIter> atoms(query.GetAtoms());
      // Atoms after the first ">" already carry role 2 or 3, so the loop stops at the first of
      // them. In "CC>>O" the two carbons get role 1.
      for (; atoms->IsValid() && atoms->Target()->GetRxnRole() == 0; atoms->Next()) atoms->Target()->SetRxnRole(1);
    }

    if ((flags & QZSmartsFlags::RingConstraints) != 0) QZAddRingConstraintsFromQueryRings(query, false);
    if ((flags & QZSmartsFlags::Strengthen) != 0) QZStrengthenSmartsQuery(query);
  }
  // Reached after a failed parse as well, so a query left half built still carries the tag.
  query.SetData<unsigned>(QZGetQuerySourceTag(), 3u);
  return ok;
}

}  // namespace

// Starts at depth 0; the flags are handed on to every recursive SMARTS inside the text.
bool QZParseSmarts(QZQMolBase& query, const char* text, int flags) { return ParseText(query, text, flags, 0); }

// The id is looked up at the first call and kept. Query atoms and bonds store their own piece of
// the source text under it.
unsigned QZGetSmartsExprTag() {
  static const unsigned tag = QZSystem::QZGetTagId("SMARTSExpr");
  return tag;
}

const char* QZGetLeavingGroupTagName() { return "LeavingGroup"; }

}  // namespace QZChem

#pragma once
// Query molecules and their expressions in records.
//
//   "QZQMolBase"   a query molecule: its molecule part as a "QZMolBase" record, a
//                  "QZQMolExprs" record, then the records kept unread on it
//   "QZQMolExprs"  one "QZExprBase" record per query atom, then one per query bond, in
//                  the query's order; no count (the molecule part says how many)
//   "QZExprBase"   one expression: its kind byte (1 to 29), then the kind's fields;
//                  And, Or and Not hold their operands as nested "QZExprBase" records
//
// Fields: a one-byte field holds the low 8 bits of the value. Charge (11), the
// hydrogen-count bound (9), ring size (17) and stereo value (22) read back as signed
// bytes, every other byte as unsigned; a byte missing at the end of the payload reads
// as -1. Integer types (27) and symmetry classes (29) are an order flag byte and 4
// bytes; string types (28) a length code and the bytes. What the format keeps of a
// node: a hydrogen-count range keeps its lower bound only, a ring size reads back as
// the smallest-ring test, a heavy degree as a degree.
//
// The writers store only what reads back as a test of the same atoms and bonds: the
// fused leaves (40 to 54), the element set (31) and an isotope-or-none mass are written
// as the equivalent tree of kinds 1 to 29. A query holding a node without such a form
// (recursive SMARTS 21, the reaction changes 55 to 57, an empty string type) or nested
// deeper than the handler reads is not written: warning, false, no bytes.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/search/expr.h"
#include "chem/search/query_mol.h"

namespace QZChem {

class QZBPayloadStream;

// The out-pointer through which expression records are read.
using QZExprHandle = std::unique_ptr<QZExprBase>;

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZExprHandle, "class std::unique_ptr<class QZChem::QZExprBase>");

namespace QZChem {

// An expression record nobody reads is consumed and dropped.
template <>
struct QZBKeepsUnknownRecords<QZExprHandle> : std::false_type {};

// Reads one expression into an empty handle: 0 when an expression was built, 1 when
// none was (no kind byte, an unknown kind, kind 21 after a warning, a missing operand,
// an empty string type), 4 for a field cut short.
class QZExprReadFxn final : public QZReadFxn<QZExprHandle> {
 public:
  const char* GetTag() const override { return "QZExprBase"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZExprReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZExprHandle& expr, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
  // Reads the next record of a payload in memory into an empty handle, as
  // QZBinaryReadObject does with this reader as the known one.
  QZBReturn ReadNext(QZBPayloadStream& in, QZExprHandle& expr, const QZBinaryIOHandler& handler) const;

 private:
  QZBReturn ReadPayload(QZBPayloadStream& payload, QZExprHandle& expr, const QZBinaryIOHandler& handler) const;
};

// Writes one expression record; false, writing nothing, for a tree without a stored
// form (see above).
class QZExprWriteFxn final : public QZWriteFxn<QZExprBase> {
 public:
  const char* GetTag() const override { return "QZExprBase"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZExprWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZExprBase& expr, const QZBinaryIOHandler& handler) const override;
};

// Gives each query atom, then each query bond, the expression of the next record (none
// when no reader builds one): 4 when the records run out first, else the first
// non-zero code of a record (the elements before it keep their new expressions), else 0.
class QZQMolExprReadFxn final : public QZReadFxn<QZQMolBase> {
 public:
  const char* GetTag() const override { return "QZQMolExprs"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZQMolExprReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZQMolBase& query, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Writes the expressions of the query's atoms and bonds; nothing for a query without
// atoms and bonds. False, writing nothing, when an atom or bond has no expression
// ("unable to write QZQMolBase -- missing atom expression", "... mising bond
// expression") or an expression has no stored form.
class QZQMolExprWriteFxn final : public QZWriteFxn<QZQMolBase> {
 public:
  const char* GetTag() const override { return "QZQMolExprs"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZQMolExprWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZQMolBase& query, const QZBinaryIOHandler& handler) const override;
};

// Reads a query's "QZMolBase" record with the handler's graph-molecule reader.
class QZQMolPartReadFxn final : public QZReadFxn<QZQMolBase> {
 public:
  const char* GetTag() const override { return "QZMolBase"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZQMolPartReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZQMolBase& query, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Registers the expression and query readers (readers) and the query and expression
// writers (writers).
void QZBAddQueryFunctions(QZBinaryIOHandler& handler, bool readers, bool writers);

}  // namespace QZChem

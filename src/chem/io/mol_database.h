#pragma once
// QZMolDatabase: indexed access to the molecule records of one file.
//
// Open cuts the file into records with the format's tokenizer (tokenizer.h) and keeps
// where each one starts; GetMolecule(i) then reads exactly the bytes of record i with a
// positional read and parses them in the database's format. Any number of threads may
// call GetMolecule at once: each parses through its own molecule input stream, and
// nothing of the database changes. Open, Clear, SetFormat, MarkDeleted and destruction
// must not overlap with reads.
//
// Molecules added with AddMolecule are kept in a temporary file of the database, made
// on first use in the system's temporary directory under a name nobody can foresee, and
// deleted with the database (also when it is destroyed while an exception unwinds).
//
// A copy reads the same file: the open file and the temporary file are shared, and the
// last database holding one closes it (and deletes a temporary file).
//
// Every failure is a warning through the global error handler and a false result.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "system/base.h"

namespace QZChem {

class QZMolBase;

class QZMolDatabase : public QZSystem::QZBase {
 public:
  static constexpr std::uint64_t TypeId = 0xa59eb1aa0fcc9645ull;

  // No records; format 14 (binary records) with its default flavor.
  QZMolDatabase();
  QZMolDatabase(const QZMolDatabase&) = delete;
  QZMolDatabase& operator=(const QZMolDatabase&) = delete;
  ~QZMolDatabase() override;

  // Drops the generic data, the records and the file (deleting it when asked to by
  // SetDeleteOnClear, and deleting the temporary file once no copy reads it); the format
  // becomes 0 (nothing can be read until SetFormat), the flavor and the CSV column
  // names stay.
  void Clear() override;
  std::uint64_t GetTypeId() const override { return TypeId; }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId; }
  // A new database reading the same records in the same format, owned by the caller.
  QZMolDatabase* CreateCopy() const override;

  // Indexes the file's records in the format (a readable format with a tokenizer) and
  // reads them with the input flavor from now on. What the database held before is
  // dropped, also when the file cannot be indexed (then false). PDB files are cut after
  // every line beginning "END" (END and ENDMDL); a CSV file's header line is not a
  // record. Compressed (.gz) files cannot be indexed.
  bool Open(const std::string& name, unsigned format, std::uint32_t flavor);

  // Whether Clear deletes the file that Open indexed; off for a new database and for a
  // copy (which does not own the file).
  void SetDeleteOnClear(bool on);

  // Appends the molecule as a record in the database's format, written into the
  // temporary file. Not for a database that has indexed a file (false, with a warning);
  // false too when the format cannot be written, its writer refuses the molecule (and
  // says why), or the file cannot be made or written.
  // Must not overlap with reads.
  bool AddMolecule(const QZMolBase& mol);

  // Fills mol from record index and stores the index on it (an unsigned item under
  // QZTagMolDatabaseIdx). False for an index out of range, a deleted record (without a
  // message), bytes that can no longer be read, or a record the format's reader refuses.
  bool GetMolecule(QZMolBase& mol, std::uint32_t index) const;

  // The format and input flavor that GetMolecule parses with.
  void SetFormat(unsigned format, std::uint32_t flavor);
  unsigned GetFormat() const;
  std::uint32_t GetFlavor() const;

  // Records indexed, deleted ones included.
  std::size_t NumRecords() const;
  // Marks a record deleted: GetMolecule gives false for it from now on. False for an
  // index out of range.
  bool MarkDeleted(std::uint32_t index);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZMolDatabase, "class QZChem::QZMolDatabase");

// Databases carry a fixed type id that predates the naming rule.
template <>
inline constexpr std::uint64_t QZSystem::QZTypeId<QZChem::QZMolDatabase> = QZChem::QZMolDatabase::TypeId;

/*
 * Adds, merges, compacts and clears display styles, keeping the indices on the atoms in step with
 * the molecule's list. A merge puts every source entry through QZAddStyle, gives the mapped atoms
 * the resulting indices, and leaves QZCompactStyles to drop what no atom refers to. List changes
 * are made on a copy that is written back whole, and an index obtained before a merge or
 * compaction may mean another entry afterwards. Conversion to and from text is handed to two
 * function pointers shared by the whole process.
 */
#include "chem/model/style_data.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "chem/model/mol_style.h"
#include "system/tags.h"
#include "system/type_id.h"

namespace QZChem {

namespace {

std::vector<QZAtomBase*> AtomsOf(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

// A key that is not in the map gives 0, so an atom with an unknown index falls back to the default
// style.
unsigned Lookup(const std::map<unsigned, unsigned>& map, unsigned key) {
  const auto found = map.find(key);
  return found != map.end() ? found->second : 0;
}

// Atomic because one thread may load a pointer while another stores it; null means nothing has
// been registered.
std::atomic<QZStylesJSONWriteFunction> gWriteStyles{nullptr};
std::atomic<QZStylesJSONParseFunction> gParseStyles{nullptr};

}  // namespace

const char* QZGetStyleListTagName() { return "QZStyleList2"; }

unsigned QZGetStyleListTag() {
  static const unsigned tag = QZSystem::QZGetTagId(QZGetStyleListTagName());
  return tag;
}

unsigned QZGetStyleAtomIDTag() {
  static const unsigned tag = QZSystem::QZGetTagId("QZStyleAtomID");
  return tag;
}

bool QZHasStyles(const QZSystem::QZBase& object) { return object.HasData(QZGetStyleListTag()); }

unsigned QZGetStyleAtomID(const QZSystem::QZBase& object) {
  return object.GetData<unsigned>(QZGetStyleAtomIDTag());
}

bool QZSetStyleAtomID(QZSystem::QZBase& object, unsigned id) {
  return object.SetData<unsigned>(QZGetStyleAtomIDTag(), id);
}

void QZDeleteStyleList(QZSystem::QZBase& object) { object.DeleteData(QZGetStyleListTag()); }

void QZClearStyles(QZSystem::QZBase& object) {
  if (object.IsOfType(QZSystem::QZTypeId<QZConfBase>)) {
    object.DeleteData(QZGetStyleAtomIDTag());
    return;
  }
  QZDeleteStyleList(object);
  // The static_casts here are valid only behind their type checks. A multi-conformer molecule goes
  // on from this block to have its atoms cleared as well.
  if (object.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) {
    std::unique_ptr<QZConfIter> confs(static_cast<const QZMCMolBase&>(object).GetConfs());
    for (; confs->IsValid(); confs->Next()) confs->Target()->DeleteData(QZGetStyleAtomIDTag());
  }
  if (!object.IsOfType(QZSystem::QZTypeId<QZMolBase>)) return;
  const QZMolBase& mol = static_cast<const QZMolBase&>(object);
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) atoms->Target()->DeleteData(QZGetStyleAtomIDTag());
}

unsigned QZAddStyle(QZMolBase& mol, const QZ3DMolStyle& style) {
  std::vector<QZ3DMolStyle> list = QZGetStyleList(mol);
  // Puts a default entry in front, so the first style added to a molecule without a list gets
  // index 1. This is still a copy: a return of 0 below leaves the molecule without a list.
  if (list.empty()) list.emplace_back();
  QZ3DMolStyle added;
  added.CopySetFields(style);
  // Only what differs from the default is kept, so that equal looks compare equal below. With a
  // list of the default and A, a style made of A's fields plus fields equal to the default is
  // reduced to A and gives 1.
  added.RemoveMatchingFields(list.front(), false);
  if (!added.HasAnyField()) return 0;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i] == added) return static_cast<unsigned>(i);
  list.push_back(added);
  QZSetStyleList(mol, list);
  return static_cast<unsigned>(list.size() - 1);
}

void QZMergeStyles(QZMolBase& destination, const QZMolBase& source, QZAtomBase* const* atomMap) {
  if (!QZHasStyles(source)) return;
  // Indices left on atoms of a destination without a list would start to refer to the entries
  // added below, so they are removed first.
  if (QZGetStyleList(destination).empty()) QZClearStyles(destination);

  std::vector<QZ3DMolStyle> styles = QZGetStyleList(source);
  std::map<unsigned, unsigned> toDestination;
  if (!styles.empty()) {
    // A copy, because the first round of the loop merges into styles.front() itself.
    const QZ3DMolStyle sourceDefault = styles.front();
    for (std::size_t i = 0; i < styles.size(); ++i) {
      styles[i].MergeFrom(sourceDefault);
      toDestination[static_cast<unsigned>(i)] = QZAddStyle(destination, styles[i]);
    }
  }

  const unsigned mapped = source.GetMaxAtomIdx();
  const unsigned tag = QZGetStyleAtomIDTag();
  std::unique_ptr<QZAtomIter> atoms(source.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    const unsigned idx = atom->GetIdx();
    // Atoms without an image are skipped; with a null map no atom is changed.
    QZAtomBase* image = idx < mapped && atomMap != nullptr ? atomMap[idx] : nullptr;
    if (image == nullptr) continue;
    if (atom->HasData(tag)) {
      QZSetStyleAtomID(*image, Lookup(toDestination, QZGetStyleAtomID(*atom)));
    } else if (const unsigned byDefault = Lookup(toDestination, 0); byDefault != 0) {
      // An atom without an index shows the source's default. If that default became a separate
      // entry here, say 3, the image must name it explicitly.
      QZSetStyleAtomID(*image, byDefault);
    }
  }
  QZCompactStyles(destination);
}

void QZCompactStyles(QZMolBase& mol) {
  const std::vector<QZ3DMolStyle> old = QZGetStyleList(mol);
  if (old.empty()) return;
  const unsigned tag = QZGetStyleAtomIDTag();
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  std::set<unsigned> used;
  for (const QZAtomBase* atom : atoms)
    if (atom->HasData(tag)) used.insert(QZGetStyleAtomID(*atom));

  // Entry 0 stays even when no atom names it. With four entries and atoms using only 3, kept holds
  // the old entries 0 and 3, and renumber maps 0 to 0 and 3 to 1.
  std::vector<QZ3DMolStyle> kept{old.front()};
  std::map<unsigned, unsigned> renumber{{0u, 0u}};
  for (std::size_t i = 1; i < old.size(); ++i) {
    if (used.count(static_cast<unsigned>(i)) == 0) continue;
    renumber[static_cast<unsigned>(i)] = static_cast<unsigned>(kept.size());
    kept.push_back(old[i]);
  }
  QZSetStyleList(mol, kept);
  // An index beyond the old list, such as 7 with four entries, has no place in renumber and
  // becomes 0. Atoms without an index stay without one.
  for (QZAtomBase* atom : atoms)
    if (atom->HasData(tag)) QZSetStyleAtomID(*atom, Lookup(renumber, QZGetStyleAtomID(*atom)));
}

void QZSetStylesJSONFunctions(QZStylesJSONWriteFunction write, QZStylesJSONParseFunction parse) {
  gWriteStyles.store(write);
  gParseStyles.store(parse);
}

std::string QZStylesJSONString(const QZMolBase& mol) {
  // Loaded once, so that the pointer tested is the pointer called.
  const QZStylesJSONWriteFunction write = gWriteStyles.load();
  return write != nullptr ? write(mol) : std::string();
}

bool QZParseStylesJSON(QZMolBase& mol, std::string_view text, bool clearFirst) {
  // The old styles go before the text is looked at, so a false result does not bring them back.
  if (clearFirst) QZClearStyles(mol);
  const QZStylesJSONParseFunction parse = gParseStyles.load();
  return parse != nullptr && parse(mol, text);
}

}  // namespace QZChem

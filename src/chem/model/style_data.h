#pragma once
// Where display styles live on the model: a molecule's style list (generic data under
// "QZStyleList2", entry 0 the molecule's default style) and, on atoms and conformers,
// the index of their entry (an int under "QZStyleAtomID"; absent means 0, the default).
// The style value itself is QZ3DMolStyle (chem/model/mol_style.h).

#include <string>
#include <string_view>

namespace QZSystem {
class QZBase;
}

namespace QZChem {

class QZ3DMolStyle;
class QZAtomBase;
class QZMolBase;

// "QZStyleList2" and its tag id; the id of "QZStyleAtomID". Each id is looked up once.
const char* QZGetStyleListTagName();
unsigned QZGetStyleListTag();
unsigned QZGetStyleAtomIDTag();

// True when the object holds an item under "QZStyleList2", of any type.
bool QZHasStyles(const QZSystem::QZBase& object);
// The style index of an atom or conformer; 0 when it has none (or, after the type
// mismatch warning, one of another type).
unsigned QZGetStyleAtomID(const QZSystem::QZBase& object);
bool QZSetStyleAtomID(QZSystem::QZBase& object, unsigned id);
// Deletes every "QZStyleList2" item; atoms and conformers keep their indices.
void QZDeleteStyleList(QZSystem::QZBase& object);
// Returns a molecule to having no style data: its list and its atoms' indices go, and on
// a multi-conformer molecule its conformers' indices too. On a conformer, only the
// conformer's own index goes.
void QZClearStyles(QZSystem::QZBase& object);

// The index of the list entry that displays the style, measured against the molecule's
// default style: 0 when the style adds nothing to the default, an equal existing entry,
// or a new entry appended to the list.
unsigned QZAddStyle(QZMolBase& mol, const QZ3DMolStyle& style);

// Carries the source's styles over to the destination after the source's atoms were
// appended to it: each source entry, completed with the source's default style, is added
// to the destination's list, the destination atoms take the indices of their source
// atoms' styles, and unused entries are dropped. The atom map holds the destination atom
// of each source atom by source index (GetMaxAtomIdx entries of the source), or null.
void QZMergeStyles(QZMolBase& destination, const QZMolBase& source, QZAtomBase* const* atomMap);

// Drops the list entries no atom uses and renumbers the atoms' indices to match. Only
// atoms count as users; conformer indices are left as they are.
void QZCompactStyles(QZMolBase& mol);

// The styles as text: the styles object of the JSON documents, which is also what the
// binary style record carries. The JSON layer provides both directions when the library
// loads (QZSetStylesJSONFunctions); without it there is no text and nothing parses.
//
// The molecule's styles object; empty when the molecule has no styles.
std::string QZStylesJSONString(const QZMolBase& mol);
// Reads a styles object into the molecule, after clearing its styles (QZClearStyles)
// when clearFirst is set. Text that is not JSON gives the warning "JSON parse error
// offset %d: %s" and false, with the styles untouched; a JSON text that is not a valid
// styles object gives false after removing the molecule's styles.
bool QZParseStylesJSON(QZMolBase& mol, std::string_view text, bool clearFirst);

using QZStylesJSONWriteFunction = std::string (*)(const QZMolBase&);
using QZStylesJSONParseFunction = bool (*)(QZMolBase&, std::string_view);
void QZSetStylesJSONFunctions(QZStylesJSONWriteFunction write, QZStylesJSONParseFunction parse);

}  // namespace QZChem

/*
 * Keeps comments as string items through two shared helpers, so molecules and atoms differ only in
 * the tag. The public functions settle null pointers before a helper runs.
 */
#include "chem/model/comment_data.h"

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "system/tags.h"

namespace QZChem {

namespace {

const char* Comment(const QZSystem::QZBase& object, unsigned tag) {
  if (!object.HasData(tag)) return "";
  // The pointer outlives this call because GetData refers to the stored string; one taken from a
  // temporary would dangle.
  return object.GetData<std::string>(tag).c_str();
}

void SetComment(QZSystem::QZBase& object, unsigned tag, const std::string& comment) {
  // Empty text is represented by the absence of an item, so setting "" after "abc" makes HasData
  // false again.
  if (comment.empty())
    object.DeleteData(tag);
  else
    object.SetData<std::string>(tag, comment);
}

}  // namespace

unsigned QZGetMolCommentTag() {
  static const unsigned tag = QZSystem::QZGetTagId("QZMolComment");
  return tag;
}

unsigned QZGetAtomCommentTag() {
  static const unsigned tag = QZSystem::QZGetTagId("QZAtomComment");
  return tag;
}

const char* QZGetCommentData(const QZMolBase& mol) { return Comment(mol, QZGetMolCommentTag()); }

void QZSetCommentData(QZMolBase& mol, const std::string& comment) { SetComment(mol, QZGetMolCommentTag(), comment); }

void QZSetCommentData(QZMolBase& mol, const char* comment) {
  // A std::string must not be built from a null pointer, so null becomes the empty text, which
  // SetComment treats as a deletion.
  SetComment(mol, QZGetMolCommentTag(), comment != nullptr ? comment : "");
}

const char* QZGetAtomCommentData(const QZAtomBase* atom) {
  return atom != nullptr ? Comment(*atom, QZGetAtomCommentTag()) : "";
}

void QZSetAtomCommentData(QZAtomBase* atom, const std::string& comment) {
  if (atom != nullptr) SetComment(*atom, QZGetAtomCommentTag(), comment);
}

void QZSetAtomCommentData(QZAtomBase* atom, const char* comment) {
  if (atom != nullptr) SetComment(*atom, QZGetAtomCommentTag(), comment != nullptr ? comment : "");
}

}  // namespace QZChem

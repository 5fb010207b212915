#pragma once
// Free comments on molecules ("QZMolComment") and atoms ("QZAtomComment"), string items
// in their own generic data. The C strings handed out point into the stored item (or
// to a static empty text) and stay valid until the comment is changed.

#include <string>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

unsigned QZGetMolCommentTag();
unsigned QZGetAtomCommentTag();

// The comment; the empty text when there is none.
const char* QZGetCommentData(const QZMolBase& mol);
// An empty text (or a null pointer) deletes the comment.
void QZSetCommentData(QZMolBase& mol, const std::string& comment);
void QZSetCommentData(QZMolBase& mol, const char* comment);

// The same on atoms; a null atom reads as the empty text and is never changed.
const char* QZGetAtomCommentData(const QZAtomBase* atom);
void QZSetAtomCommentData(QZAtomBase* atom, const std::string& comment);
void QZSetAtomCommentData(QZAtomBase* atom, const char* comment);

}  // namespace QZChem

#pragma once
// What the creators whose screen computation is not built yet answer when asked for a
// screen.

namespace QZChem {

class QZSubSearchScreen;
class QZSubSearchScreenType;

// Gives the screen the type, all bits clear, warns "<type name> : screens of this type
// are not computed yet" and answers false.
bool QZScreenNotComputed(QZSubSearchScreen& screen, const QZSubSearchScreenType& type);

}  // namespace QZChem

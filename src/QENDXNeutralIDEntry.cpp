// QENDXNeutralIDEntry: the entity and lists a mapping keeps for one neutral ID.
#include "QENDXNeutralIDEntry.h"

QEN_IMPLEMENT_CLASS(QENDXNeutralIDEntry, QENBaseUnknown)

QENDXNeutralIDEntry::QENDXNeutralIDEntry(const QENUnicodeString& neutralID)
    : _neutralID(neutralID), _key(_neutralID.View())
{}

QENDXNeutralIDEntry::~QENDXNeutralIDEntry() = default;

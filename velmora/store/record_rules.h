#pragma once
// The rules a goods, partner or staff record must pass before it is stored,
// without a window: the setup windows and the import ask the same question.
#include "database.h"

namespace store {

struct RecordRule {
    QString table, idColumn, nameColumn;
    QString noId, noName, idTaken; // the refusals, in the windows' words
};

const RecordRule &goodsRule();
const RecordRule &partnerRule();
const RecordRule &staffRule();

// Why the record cannot be stored, or empty. `oldId` is the stored key of a
// record being changed, empty for a new one.
QString recordRefusal(Database &db, const RecordRule &rule, const QString &id, const QString &name, const QString &oldId = {});

} // namespace store

#pragma once

// What waits: the records a pull could not store (held in "sync_meta", see SyncMetaDao), and the
// changes of this machine whose push the server refused (SyncService::pushRefusals), told the way
// the header's list shows them, in the user's language.

#include "data/dao/sync_dao.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace quelmo {

class AppLocalizations;

struct HeldRecordItem
{
    QString collection; // "rooms"
    QString id;
    QString kind;   // the kind of record: "Chambre", "Room"
    QString label;  // what a person knows it by: a room number, a client's name, a reference
    QString reason; // why it waits, in plain words
    QString action; // what to do about it
    QString detail; // the reason as the log gives it
    bool setAside = false;
    // Whether the user may set it aside: a held record may; the refused changes of a collection,
    // which are this machine's own, are sent again at every run and may not.
    bool canSetAside = true;
};

// How many records are held, and how many of them the user set aside.
struct HeldRecordCounts
{
    int waiting = 0; // held and counted, and collections whose push was refused
    int setAside = 0;
    int total() const { return waiting + setAside; }
};

// One held record told for a person: the label is read from the record's content (a record
// without one is named by the start of its id).
HeldRecordItem describeHeldRecord(const HeldEntry &entry, const AppLocalizations &loc);

// The entry of a collection whose push the server refused, `rows` of its rows waiting.
HeldRecordItem describePushRefusal(const QString &collection, int status, const QString &code, qint64 rows,
                                   const AppLocalizations &loc);

// Every held record, in collection order then by id, then the collections whose push was
// refused, told in the active language.
QCoro::Task<QList<HeldRecordItem>> heldRecordItems();
QCoro::Task<HeldRecordCounts> heldRecordCounts();

// Sets the record aside: it stays held and tried at each pull, but no longer counts as waiting
// (the next run no longer fails for it). False when it is no longer held.
QCoro::Task<bool> setHeldRecordAside(QString collection, QString id);

} // namespace quelmo

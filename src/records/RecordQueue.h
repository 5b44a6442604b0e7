#pragma once

#include "records/UnitEvent.h"

#include <QList>
#include <QSet>
#include <QString>

// The events that wait for the database, on disk: one JSON line per event, appended in the
// order the events happened. Every program on the bench shares the file under a lock file;
// an event leaves it only once the database holds it. A line cut short by a crash is passed
// over.
class RecordQueue {
public:
    explicit RecordQueue(const QString& file);

    QString file() const { return m_file; }
    // Adds the event at the end; false with *error when the file cannot take it.
    bool append(const UnitEvent& event, QString* error);
    // The waiting events, oldest first, each id once; false with *error on a fault.
    bool pending(QList<UnitEvent>* events, QString* error) const;
    // Takes the events with these ids out; the others keep their order.
    bool remove(const QSet<QString>& ids, QString* error);

private:
    QString m_file;
};

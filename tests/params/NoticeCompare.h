#pragma once

#include "core/Notice.h"

#include <QByteArray>
#include <QString>

// A notice spelt out, so that a failed QCOMPARE shows what was recorded.
inline char* toString(const Notice& n) {
    const QString text = n.kind == Notice::Kind::Error
                             ? QStringLiteral("error %1 \"%2\" from \"%3\"")
                                   .arg(n.number)
                                   .arg(n.description, n.source)
                             : QStringLiteral("message \"%1\" / \"%2\" icon %3")
                                   .arg(n.title, n.text)
                                   .arg(int(n.icon));
    return qstrdup(text.toUtf8().constData());
}

// The report of an index outside a flag or value array.
inline Notice SubscriptNotice(const QString& source) {
    return Notice::error(9, QStringLiteral("Subscript out of range"), source);
}

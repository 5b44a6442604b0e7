#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>

// A JSON document read with the place of each value in the text, so that a refusal can name the
// line and column of what it refuses. QJsonDocument tells only a byte offset, and only for a
// document that is not JSON at all.

struct TextPosition {
    int line = 0;   // 1-based; 0 when unknown
    int column = 0; // 1-based, in characters
};

struct JsonRead {
    QJsonValue value;
    // Where each value starts, by its path: "" for the document, "/general" for a member of
    // the top object, "/general/tat", "/steps/0/kind" for an array's entry.
    QHash<QString, TextPosition> positions;
    // Why the text is not JSON (empty when it is), and where.
    QString error;
    TextPosition errorAt;

    bool ok() const { return error.isEmpty(); }
    TextPosition At(const QString& path) const { return positions.value(path); }
};

namespace JsonPositions {
// Strict JSON (RFC 8259) in UTF-8, a byte-order mark allowed before it. A key given twice in
// one object, nesting deeper than maxDepth and text after the document are refused.
JsonRead Parse(const QByteArray& text, int maxDepth = 32);
// "line 4, column 12"
QString Describe(TextPosition at);
} // namespace JsonPositions

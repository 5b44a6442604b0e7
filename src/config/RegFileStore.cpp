/*
 * Keeps registry-style keys in one JSON file, read whole on every call and written whole after
 * each change. load turns the file into a list of keys in stored order and skips malformed
 * entries. save writes the list back through SafeFile with owner-only access, so each public
 * operation is a load, an edit in memory and a save. Key paths and value names are matched
 * ignoring case. Sub-keys are found by path prefix, not by stored links, so createKey adds every
 * missing ancestor as an entry of its own.
 */
#include "config/RegFileStore.h"

#include "core/OutsideFile.h"
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cmath>
#include <optional>

namespace {
// This is shared by the whole process. It stays empty until setDefaultDirectory is called, and
// while empty the per-user configuration folder is used.
QString& defaultDirectoryOverride() {
    static QString dir;
    return dir;
}

bool samePath(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A usable key path has no empty component.
bool validPath(const QString& path) {
    if (path.isEmpty())
        return false;
    for (const QString& part : path.split(QLatin1Char('\\')))
        if (part.isEmpty())
            return false;
    return true;
}

// True when path lies anywhere below parent, with "\" right after the parent's text and at least
// one more character. For parent "A\B", both "A\B\C" and "a\b\C\D" qualify, while "A\BC" and "A\B"
// do not.
bool isChildOf(const QString& path, const QString& parent) {
    return path.size() > parent.size() + 1 && path.at(parent.size()) == QLatin1Char('\\') &&
           samePath(path.left(parent.size()), parent);
}

// Checks for exactly one level below. "A\B\C" is a direct child of "A\B", but "A\B\C\D" is not.
bool isDirectChildOf(const QString& path, const QString& parent) {
    return isChildOf(path, parent) && !path.mid(parent.size() + 1).contains(QLatin1Char('\\'));
}
} // namespace

RegFileStore::RegFileStore(const QString& filePath) : m_path(filePath) {}

QString RegFileStore::defaultFilePath() {
    QString dir = defaultDirectoryOverride();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir + QStringLiteral("/registry.json");
}

void RegFileStore::setDefaultDirectory(const QString& dir) {
    defaultDirectoryOverride() = dir;
}

namespace {
// A whole number that fits 32 unsigned bits, or nothing: the store is outside input, and a
// number out of range must not become an integer by an undefined conversion.
std::optional<uint32_t> storedUInt32(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The negated range test also rejects NaN, since every comparison with NaN is false. A
    // fraction such as 3.5 fails the floor check.
    if (!(d >= 0.0 && d <= 4294967295.0) || d != std::floor(d))
        return std::nullopt;
    return static_cast<uint32_t>(d);
}
} // namespace

QList<RegFileStore::Key> RegFileStore::load(bool* usable) const {
    QList<Key> keys;
    if (usable)
        *usable = true;
    // A dangling symlink still counts as present. It is passed to the read, whose verdict sets
    // usable, instead of being taken as a missing store that may be created.
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return keys;
    QByteArray bytes;
    const FileOutcome read = OutsideFile::Read(m_path, MaxFileBytes, &bytes);
    if (!read.ok()) {
        // A store that is no regular file, or far too large, is not ours to replace.
        if (usable)
            *usable = !read.refused;
        return keys;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // usable stays true here, so the next change overwrites the unreadable file with the keys it
    // builds.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return keys; // a corrupt store reads as empty
    for (const QJsonValue& k : doc.object().value(QStringLiteral("keys")).toArray()) {
        const QJsonObject ko = k.toObject();
        Key key;
        const std::optional<uint32_t> root = storedUInt32(ko.value(QStringLiteral("root")));
        key.path = ko.value(QStringLiteral("path")).toString();
        // A corrupt entry is skipped; the rest of the store still reads.
        if (!root || !validPath(key.path))
            continue;
        key.root = *root;
        for (const QJsonValue& v : ko.value(QStringLiteral("values")).toArray()) {
            const QJsonObject vo = v.toObject();
            const std::optional<uint32_t> type = storedUInt32(vo.value(QStringLiteral("type")));
            // A value with a bad type is dropped, but its key is kept. A missing name reads as
            // empty text.
            if (!type)
                continue;
            RegRawValue value;
            value.name = vo.value(QStringLiteral("name")).toString();
            value.type = *type;
            value.data =
                QByteArray::fromBase64(vo.value(QStringLiteral("data")).toString().toLatin1());
            key.values.append(value);
        }
        keys.append(key);
    }
    return keys;
}

// Root and type go out as JSON doubles, which hold every 32-bit value exactly, so storedUInt32
// accepts them when read back. Data is stored as base64 text.
bool RegFileStore::save(const QList<Key>& keys) const {
    QJsonArray array;
    for (const Key& key : keys) {
        QJsonArray values;
        for (const RegRawValue& v : key.values)
            values.append(
                QJsonObject{{QStringLiteral("name"), v.name},
                            {QStringLiteral("type"), double(v.type)},
                            {QStringLiteral("data"), QString::fromLatin1(v.data.toBase64())}});
        array.append(QJsonObject{{QStringLiteral("root"), double(key.root)},
                                 {QStringLiteral("path"), key.path},
                                 {QStringLiteral("values"), values}});
    }
    // The folder may not exist on first use. The result of mkpath is not checked; only the write's
    // outcome is returned.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("keys"), array}}).toJson(QJsonDocument::Indented);
    return SafeFile::Write(m_path, bytes, SafeFile::Access::OwnerOnly).ok();
}

// Opening a key means creating it when missing. An existing key is left as it is and the file is
// not rewritten. Returns false for an empty path component, a refused store or a failed save.
bool RegFileStore::createKey(RegRoot root, const QString& path, RegKeyInfo* info) {
    if (!validPath(path))
        return false;
    bool usable = true;
    QList<Key> keys = load(&usable);
    if (!usable)
        return false;
    const auto find = [&](const QString& p) {
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].root == root && samePath(keys[i].path, p))
                return i;
        return -1;
    };
    int index = find(path);
    if (index < 0) {
        // Create the key and any missing parent, as the registry does.
        const QStringList parts = path.split(QLatin1Char('\\'));
        QString partial;
        for (const QString& part : parts) {
            partial = partial.isEmpty() ? part : partial + QLatin1Char('\\') + part;
            if (find(partial) < 0)
                keys.append(Key{root, partial, {}});
        }
        if (!save(keys))
            return false;
        // This now succeeds, because the full path was the last prefix appended.
        index = find(path);
    }
    if (info) {
        *info = RegKeyInfo{};
        const Key& key = keys[index];
        for (const Key& other : keys) {
            if (other.root == root && isDirectChildOf(other.path, key.path)) {
                ++info->subKeys;
                // Only the child's own name is counted. "Soft\App\Sub" under "Soft\App" gives 12 -
                // 8 - 1 = 3.
                const int len = int(other.path.size() - key.path.size() - 1);
                info->maxSubKeyLen = std::max(info->maxSubKeyLen, len);
            }
        }
        info->values = int(key.values.size());
        for (const RegRawValue& v : key.values) {
            info->maxValueNameLen = std::max(info->maxValueNameLen, int(v.name.size()));
            info->maxValueLen = std::max(info->maxValueLen, int(v.data.size()));
        }
    }
    return true;
}

// Reads the file afresh each time. A missing key and a refused or corrupt store all give an empty
// list.
QList<RegRawValue> RegFileStore::values(RegRoot root, const QString& path) {
    for (const Key& key : load())
        if (key.root == root && samePath(key.path, path))
            return key.values;
    return {};
}

// Names come in stored order, which is creation order, with the parent prefix and its separator
// cut off.
QStringList RegFileStore::subKeys(RegRoot root, const QString& path) {
    QStringList names;
    for (const Key& key : load())
        if (key.root == root && isDirectChildOf(key.path, path))
            names.append(key.path.mid(path.size() + 1));
    return names;
}

std::optional<uint32_t> RegFileStore::valueType(RegRoot root, const QString& path,
                                                const QString& name) {
    for (const RegRawValue& v : values(root, path))
        if (samePath(v.name, name))
            return v.type;
    return std::nullopt;
}

// Only a key that already exists takes a value. When the key is absent nothing is created and
// false is returned.
bool RegFileStore::setValue(RegRoot root, const QString& path, const RegRawValue& value) {
    bool usable = true;
    QList<Key> keys = load(&usable);
    if (!usable)
        return false;
    for (Key& key : keys) {
        if (key.root != root || !samePath(key.path, path))
            continue;
        for (RegRawValue& v : key.values) {
            if (samePath(v.name, value.name)) {
                // An existing value keeps its name as first written.
                v.type = value.type;
                v.data = value.data;
                return save(keys);
            }
        }
        key.values.append(value);
        return save(keys);
    }
    return false;
}

// Returns false when the key or the name is absent, and in both cases the file is not rewritten.
bool RegFileStore::deleteValue(RegRoot root, const QString& path, const QString& name) {
    bool usable = true;
    QList<Key> keys = load(&usable);
    if (!usable)
        return false;
    for (Key& key : keys) {
        if (key.root != root || !samePath(key.path, path))
            continue;
        for (int i = 0; i < key.values.size(); ++i) {
            if (samePath(key.values[i].name, name)) {
                key.values.removeAt(i);
                return save(keys);
            }
        }
        return false;
    }
    return false;
}

bool RegFileStore::deleteKey(RegRoot root, const QString& parent, const QString& child,
                             bool recursive) {
    // child must be a single component. It is joined to parent, so parent "A" and child "B" delete
    // "A\B".
    if (child.isEmpty() || child.contains(QLatin1Char('\\')))
        return false;
    const QString target = parent + QLatin1Char('\\') + child;
    bool usable = true;
    QList<Key> keys = load(&usable);
    if (!usable)
        return false;
    // One pass over keys of this root. found is set when the target itself is stored, and
    // hasChildren when any key lies below it at any depth.
    bool found = false, hasChildren = false;
    for (const Key& key : keys) {
        if (key.root != root)
            continue;
        found = found || samePath(key.path, target);
        hasChildren = hasChildren || isChildOf(key.path, target);
    }
    if (!found || (hasChildren && !recursive))
        return false;
    // Removes the target and every descendant under this root; keys of other roots are untouched.
    keys.removeIf([&](const Key& key) {
        return key.root == root && (samePath(key.path, target) || isChildOf(key.path, target));
    });
    return save(keys);
}

QString RegFileStore::expandEnvironment(const QString& text) {
    // %NAME% is replaced by the variable's value (names compared ignoring case); an
    // unknown name is left as written.
    QHash<QString, QString> env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // Names are upper-cased so that lookup ignores case. When two names differ only in case, the
    // one listed later wins.
    for (const QString& name : system.keys())
        env.insert(name.toUpper(), system.value(name));
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = int(text.indexOf(QLatin1Char('%'), i));
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const int close = int(text.indexOf(QLatin1Char('%'), open + 1));
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1).toUpper();
        if (!name.isEmpty() && env.contains(name)) {
            out += env.value(name);
            i = close + 1;
        } else {
            // The closing % is not consumed, because it may open the next reference. With X
            // unknown, "a%x%PATH%" keeps "a%x" and then expands %PATH% starting from that same
            // sign. "50%", with no second sign, is copied unchanged.
            out += text.mid(open, close - open);
            i = close;
        }
    }
    return out;
}

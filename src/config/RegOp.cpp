/*
 * Reads and writes named values of one key through a RegBackend, converting between raw typed
 * bytes and RegValue. setRoot and setKey choose the key, and a root of 0 means CurrentUser.
 * EnsureKeyOpen opens the key on demand through createKey, which also supplies its sub-key and
 * value counts. Reads use a cache of decoded values filled on first use. Each write or delete
 * calls Refresh, which re-reads the counts and empties the cache so the next read reloads. Option
 * bits govern error messages, environment expansion, list decoding and storing numbers as text.
 */
#include "config/RegOp.h"

#include "config/RegFileStore.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"

#include <QProcessEnvironment>
#include <cmath>
#include <limits>

#ifdef Q_OS_WIN
std::shared_ptr<RegBackend> MakeWindowsRegBackend(); // RegWinBackend.cpp
#endif

std::shared_ptr<RegBackend> DefaultRegBackend() {
#ifdef Q_OS_WIN
    return MakeWindowsRegBackend();
#else
    return std::make_shared<RegFileStore>(RegFileStore::defaultFilePath());
#endif
}

namespace {
const QString kUnsupported = QStringLiteral("(unsupported data format)");

// Pairs bytes as little-endian UTF-16 units, and an odd trailing byte is ignored, so 5 bytes give
// 2 characters.
QString textFromUtf16(const QByteArray& data) {
    QString out;
    out.reserve(int(data.size() / 2));
    for (int i = 0; i + 1 < data.size(); i += 2)
        out.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                               (static_cast<unsigned char>(data[i + 1]) << 8))));
    return out;
}

// Each unit is written as its low byte and then its high byte. No terminator is added; callers
// append their own NULs.
QByteArray utf16FromText(const QString& text) {
    QByteArray out;
    out.reserve(int(text.size() * 2));
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Stored texts may carry their terminator and anything after it, so everything from the first NUL
// on is dropped.
QString upToFirstNul(const QString& text) {
    const int nul = int(text.indexOf(QChar(0)));
    return nul < 0 ? text : text.left(nul);
}

// Produces the signed 32-bit number stored in a DWORD, with Boolean true stored as -1. Real values
// and numeric text are rounded by RoundHalfEven before the range check. A result beyond the int32
// range, such as 3e9, fails, and so does non-numeric text.
bool toDword(const RegValue& v, int32_t* out) {
    double d = 0.0;
    switch (v.kind()) {
    case RegValue::Kind::Number:
        *out = v.toNumber();
        return true;
    case RegValue::Kind::Boolean:
        *out = v.toBool() ? -1 : 0;
        return true;
    case RegValue::Kind::Real:
        d = v.toReal();
        break;
    case RegValue::Kind::Text:
        if (!IsNumericText(v.toText()))
            return false;
        d = LeadingNumericValue(v.toText());
        break;
    default:
        return false;
    }
    d = RoundHalfEven(d);
    // The isfinite test keeps NaN and infinities away from the cast, whose result for them would
    // be undefined.
    if (!std::isfinite(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return false;
    *out = static_cast<int32_t>(d);
    return true;
}
} // namespace

RegOp::RegOp() : RegOp(DefaultRegBackend()) {}

RegOp::RegOp(std::shared_ptr<RegBackend> backend) : m_backend(std::move(backend)) {
    if (m_ntFamily)
        m_neededAccess = KeyRead;
}

RegOp::~RegOp() {
    CloseKey();
}

// Changing the root reopens the key at once when a path is set. Setting the same root again does
// nothing.
void RegOp::setRoot(RegRoot root) {
    const bool changed = root != m_root;
    m_root = root;
    if (changed && !m_path.isEmpty())
        OpenKey();
}

// The first path is only stored and opened on first use. A later path that differs ignoring case
// reopens at once, and an empty path is ignored.
void RegOp::setKey(const QString& path) {
    if (path.isEmpty())
        return;
    if (m_path.isEmpty()) {
        m_path = path;
        return;
    }
    if (m_path.compare(path, Qt::CaseInsensitive) != 0) {
        m_path = path;
        OpenKey();
    }
}

// Values outside 0..15 are ignored, and the current options stay as they were.
void RegOp::setOptions(int bits) {
    if (bits >= 0 && bits <= 15)
        m_options = bits;
}

// Opening goes through createKey, so a missing key is created. On failure m_open stays false from
// CloseKey and the counts are zeroed. m_openAccess records the access the key was opened with, so
// EnsureKeyOpen can tell when an operation needs a reopen.
bool RegOp::OpenKey() {
    CloseKey();
    const RegRoot root = m_root == 0 ? RegRootKey::CurrentUser : m_root;
    RegKeyInfo info;
    if (m_backend && m_backend->createKey(root, m_path, &info)) {
        m_open = true;
        m_info = info;
        m_cache.clear();
        m_openAccess = m_neededAccess;
    } else {
        m_info = RegKeyInfo{};
    }
    return m_open;
}

// Only clears the flag; no backend call is made.
void RegOp::CloseKey() {
    m_open = false;
}

bool RegOp::EnsureKeyOpen() {
    if (m_path.isEmpty()) {
        ReportRegistryError(QStringLiteral("No Key name specified!"));
        return false;
    }
    // An open key whose access differs from what the next operation needs is closed here and
    // reopened below.
    if (m_open && m_openAccess != m_neededAccess)
        CloseKey();
    if (!m_open)
        OpenKey();
    if (!m_open) {
        ReportRegistryError(QStringLiteral("Could not open Registry Key!"));
        return false;
    }
    return true;
}

// Unlike OpenKey, this keeps the old counts when createKey fails. The cache is always emptied, so
// the next Value call reloads.
void RegOp::Refresh() {
    const RegRoot root = m_root == 0 ? RegRootKey::CurrentUser : m_root;
    RegKeyInfo info;
    if (m_backend->createKey(root, m_path, &info))
        m_info = info;
    m_cache.clear();
}

// A message appears only when the ShowErrors bit is set and a prompter exists. Otherwise the
// caller sees only the return values.
void RegOp::ReportRegistryError(const QString& text) {
    if ((m_options & ShowErrors) && services().prompter)
        services().prompter->message(QStringLiteral("Registry Error"), text, MsgButtons::Ok,
                                     MsgIcon::Warning);
}

RegValue RegOp::decode(const RegRawValue& raw) {
    switch (raw.type) {
    case RegType::Sz:
        return RegValue(upToFirstNul(textFromUtf16(raw.data)));
    case RegType::ExpandSz: {
        const QString text = upToFirstNul(textFromUtf16(raw.data));
        if (m_options & ExpandEnvironment)
            return RegValue(m_backend->expandEnvironment(text).left(1024));
        return RegValue(text);
    }
    case RegType::Dword: {
        // Shorter data is padded with zero bytes, so two bytes 01 00 read as 1. Longer data uses
        // only its first 4 bytes.
        QByteArray bytes = raw.data.left(4);
        bytes.append(QByteArray(4 - bytes.size(), '\0'));
        const uint32_t u = static_cast<unsigned char>(bytes[0]) |
                           (static_cast<unsigned char>(bytes[1]) << 8) |
                           (static_cast<unsigned char>(bytes[2]) << 16) |
                           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[3])) << 24);
        // The value is reinterpreted as signed, so 0xFFFFFFFF reads as -1.
        return RegValue(static_cast<int32_t>(u));
    }
    case RegType::MultiSz: {
        QString text = textFromUtf16(raw.data);
        // The list ends at the first double NUL, so "a\0b\0\0" becomes "a\0b". With ListsAsArrays
        // that splits into two entries; otherwise it stays one text with an embedded NUL.
        const int end = int(text.indexOf(QString(2, QChar(0))));
        if (end >= 0)
            text.truncate(end);
        if (m_options & ListsAsArrays)
            return RegValue(text.isEmpty() ? QStringList() : text.split(QChar(0)));
        return RegValue(text);
    }
    default:
        return RegValue(kUnsupported);
    }
}

bool RegOp::LoadValueCache() {
    if (m_ntFamily)
        m_neededAccess = KeyRead;
    if (!EnsureKeyOpen())
        return false;
    // With a count of zero the cache is not filled. Value then finds it empty and comes back here
    // on every read.
    if (m_info.values > 0) {
        m_cache.clear();
        const QList<RegRawValue> raws =
            m_backend->values(m_root == 0 ? RegRootKey::CurrentUser : m_root, m_path);
        for (const RegRawValue& raw : raws)
            m_cache.append({upToFirstNul(raw.name), decode(raw)});
    }
    return true;
}

// Returns the first match ignoring case, so a later duplicate name in the cache is never returned.
int RegOp::cacheIndex(const QString& name) const {
    for (int i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A missing name and a key that fails to open both give an empty RegValue.
RegValue RegOp::Value(const QString& name) {
    if (m_cache.isEmpty())
        LoadValueCache();
    const int i = cacheIndex(name);
    return i < 0 ? RegValue() : m_cache[i].second;
}

// Only the names of the first 100 environment entries are tried, and an empty entry ends the scan.
// "x %PATH%" matches when PATH is among them.
bool RegOp::HasEnvironmentReference(const QString& text) const {
    if (text.count(QLatin1Char('%')) < 2)
        return false;
    const QStringList entries = QProcessEnvironment::systemEnvironment().toStringList();
    for (int i = 0; i < entries.size() && i < 100; ++i) {
        if (entries[i].isEmpty())
            break;
        const QString name = entries[i].section(QLatin1Char('='), 0, 0);
        if (text.contains(QLatin1Char('%') + name + QLatin1Char('%'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void RegOp::setValue(const QString& name, const RegValue& value) {
    // An empty value writes nothing at all.
    if (value.isEmpty())
        return;
    RegValue pending = value;
    if (m_ntFamily)
        m_neededAccess = KeyReadWrite;
    if (!EnsureKeyOpen())
        return;
    const RegRoot root = m_root == 0 ? RegRootKey::CurrentUser : m_root;

    // An existing value keeps its stored type. A text target takes the text form, and a DWORD
    // target takes the converted number or nothing. A multi-string target keeps the value as
    // given, and any other type is refused.
    if (const auto existing = m_backend->valueType(root, m_path, name)) {
        switch (*existing) {
        case RegType::Sz:
        case RegType::ExpandSz:
            if (pending.kind() == RegValue::Kind::List)
                return; // a list has no text form to store in a text value
            pending = RegValue(pending.toText());
            break;
        case RegType::Dword: {
            int32_t number = 0;
            if (!toDword(pending, &number))
                return; // not convertible to a number: nothing is written
            pending = RegValue(number);
            break;
        }
        case RegType::MultiSz:
            break;
        default:
            ReportRegistryError(
                QStringLiteral("Existing value has unsupported data type and will not be "
                               "overwritten"));
            return;
        }
    }
    const bool numeric =
        pending.kind() == RegValue::Kind::Number || pending.kind() == RegValue::Kind::Real;
    // A value with an empty name is always written as text.
    if (((m_options & NumbersAsText) && numeric) || name.isEmpty())
        pending = RegValue(pending.toText());

    RegRawValue raw;
    raw.name = name;
    switch (pending.kind()) {
    case RegValue::Kind::List:
        raw.type = RegType::MultiSz;
        // Entries are joined by NUL and followed by two more NULs. ["a","b"] is stored as
        // "a\0b\0\0", which decode reads back as the same two entries.
        raw.data = utf16FromText(pending.toList().join(QChar(0)) + QString(2, QChar(0)));
        break;
    case RegValue::Kind::Number: {
        // Negative numbers keep their bit pattern, so -1 is stored as four 0xFF bytes.
        const uint32_t u = static_cast<uint32_t>(pending.toNumber());
        raw.type = RegType::Dword;
        raw.data = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            raw.data[i] = char((u >> (8 * i)) & 0xFF);
        break;
    }
    case RegValue::Kind::Text:
        // Text that names a known environment variable between % signs is stored as an expandable
        // string. It then reads back expanded when ExpandEnvironment is set.
        raw.type = HasEnvironmentReference(pending.toText()) ? RegType::ExpandSz : RegType::Sz;
        raw.data = utf16FromText(pending.toText() + QChar(0));
        break;
    default:
        raw.type = RegType::Sz;
        raw.data = utf16FromText(pending.toText() + QChar(0));
        break;
    }
    // Refresh runs whether or not the write succeeded, so the next read shows what the backend
    // actually holds.
    m_backend->setValue(root, m_path, raw);
    Refresh();
}

RegOp::ValueTable RegOp::AllValues() {
    ValueTable table;
    if (!LoadValueCache())
        return table;
    for (const auto& entry : m_cache) {
        table.names.append(entry.first);
        table.values.append(entry.second);
    }
    return table;
}

QStringList RegOp::AllKeys() {
    if (m_ntFamily)
        m_neededAccess = KeyRead;
    if (!EnsureKeyOpen())
        return {};
    const QStringList found =
        m_backend->subKeys(m_root == 0 ? RegRootKey::CurrentUser : m_root, m_path);
    QStringList names;
    // The list length follows the count taken at opening. Missing names are padded with empty
    // text, and names beyond the count are dropped.
    for (int i = 0; i < m_info.subKeys; ++i)
        names.append(i < found.size() ? upToFirstNul(found[i]) : QString());
    return names;
}

bool RegOp::DeleteValue(const QString& name) {
    if (m_ntFamily)
        m_neededAccess = KeyAllAccess;
    if (!EnsureKeyOpen())
        return false;
    const bool ok =
        m_backend->deleteValue(m_root == 0 ? RegRootKey::CurrentUser : m_root, m_path, name);
    Refresh();
    return ok;
}

bool RegOp::DeleteKey() {
    // The last component is the key to delete and the rest is its parent, so "Soft\App\Old"
    // deletes "Old" under "Soft\App". A path with no "\", or one ending in "\", is refused.
    const int slash = int(m_path.lastIndexOf(QLatin1Char('\\')));
    if (slash < 0 || slash == m_path.size() - 1)
        return false;
    const QString parent = m_path.left(slash);
    const QString child = m_path.mid(slash + 1);
    if (m_ntFamily)
        m_neededAccess = KeyAllAccess;
    CloseKey();
    // From here on the object addresses the parent, whether or not the delete succeeds.
    m_path = parent;
    if (!EnsureKeyOpen())
        return false;
    const RegRoot root = m_root == 0 ? RegRootKey::CurrentUser : m_root;
    // The delete is recursive only when the backend supports it. Otherwise a key that has sub-keys
    // is not deleted.
    const bool ok = m_backend->deleteKey(root, parent, child, m_backend->canDeleteTree());
    Refresh();
    return ok;
}

#include "ui/EngineeringMode.h"

EngineeringMode::EngineeringMode(AccessCheck isAccessWord)
    : m_isAccessWord(std::move(isAccessWord)) {}

void EngineeringMode::setEngineering(bool on) {
    m_engineering = on;
    m_typed.clear();
}

EngineeringMode::Change EngineeringMode::keyTyped(QChar key) {
    if (key == QChar(10) || key == QChar(13))
        return Change::None;
    m_typed.append(key);
    if (m_typed.size() > MaxTypedKeys)
        m_typed.remove(0, m_typed.size() - MaxTypedKeys);
    return check();
}

EngineeringMode::Change EngineeringMode::textTyped(const QString& text) {
    m_typed.append(text);
    if (m_typed.size() > MaxTypedKeys)
        m_typed.remove(0, m_typed.size() - MaxTypedKeys);
    return check();
}

EngineeringMode::Change EngineeringMode::check() {
    // The access word may follow stray keys, so every trailing run is a candidate. Runs that
    // differ only in leading spaces trim to the same text and are checked once.
    QString previous;
    for (int start = 0; start < m_typed.size(); ++start) {
        const QString candidate = m_typed.mid(start).toUpper().trimmed();
        if (candidate.isEmpty() || candidate == previous)
            continue;
        previous = candidate;
        if (m_isAccessWord && m_isAccessWord(candidate)) {
            const bool was = m_engineering;
            setEngineering(true);
            return was ? Change::None : Change::Entered;
        }
    }
    // Keys that trim to nothing (spaces) are still on the way to the word.
    if (!m_engineering || m_typed.trimmed().isEmpty())
        return Change::None;
    setEngineering(false);
    return Change::Left;
}

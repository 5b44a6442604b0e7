#include "tasks/EngineeringMode.h"

EngineeringMode::EngineeringMode(AccessCheck isAccessWord, WordLength wordLength)
    : m_isAccessWord(std::move(isAccessWord)), m_wordLength(std::move(wordLength)) {}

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
    // The access word may follow stray keys, so trailing runs are the candidates: the one run
    // of the word's length when it is known (each check is a deliberately slow hash), else
    // every run up to MaxCheckedRun. Runs that differ only in leading spaces trim to the same
    // text and are checked once.
    QString typed = m_typed;
    while (typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    const int length = m_wordLength ? m_wordLength() : 0;
    const int first =
        length > 0 ? int(typed.size()) - length : qMax(0, int(typed.size()) - MaxCheckedRun);
    QString previous;
    for (int start = qMax(0, first); start < typed.size(); ++start) {
        if (length > 0 && start != first)
            break;
        const QString candidate = typed.mid(start).toUpper().trimmed();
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
